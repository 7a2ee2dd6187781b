/*
 * Ties a check box and a radio group to one field each through a TFieldDataLink. The link's data
 * change redraws the control from the field, and its update callback writes the control's state
 * back into the field. A user change goes through stateChanged or itemChosen: these put the
 * dataset into edit, mark the link modified and write the record. A showing flag, raised while the
 * control is redrawn, keeps that redraw from counting as a user change and being written back.
 */
#include "platform/dbcontrols/dbcheckbox.h"

#include "platform/controls/showexception.h"
#include "platform/db/field.h"

using namespace Controls;

TDBCheckBox::TDBCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner)
{
    m_link = new TFieldDataLink(this);
    m_link->onDataChange = [this] { showField(); };
    // A Boolean field takes the tick directly; any other field gets the ValueChecked or
    // ValueUnchecked text, and a grey box writes the unchecked text because only cbChecked counts
    // as ticked.
    m_link->onUpdateData = [this] {
        TField* f = m_link->field();
        if (!f)
            return;
        if (f->DataType() == Db::ftBoolean)
            f->SetAsBoolean(State() == cbChecked);
        else
            f->SetAsString(State() == cbChecked ? m_valueChecked : m_valueUnchecked);
    };
}

void TDBCheckBox::SetValueChecked(const QString& v)
{
    // The box is redrawn at once, so a field whose text now matches the new value shows ticked.
    m_valueChecked = v;
    showField();
}

void TDBCheckBox::SetValueUnchecked(const QString& v)
{
    m_valueUnchecked = v;
    showField();
}

void TDBCheckBox::showField()
{
    TField* f = m_link->field();
    if (!f)
        return;
    m_showing = true;
    // Grey has to be allowed while the state is set, because a null or unmatched field shows grey;
    // the caller's setting is put back afterwards.
    const bool wasGrayed = AllowGrayed();
    SetAllowGrayed(true);
    TCheckBoxState state = cbGrayed;
    // Text is matched without regard to case: with ValueChecked "True", a field reading "TRUE"
    // shows ticked, while "Yes" matches neither value and shows grey.
    if (f->IsNull())
        state = cbGrayed;
    else if (f->DataType() == Db::ftBoolean)
        state = f->AsBoolean() ? cbChecked : cbUnchecked;
    else if (f->Text().compare(m_valueChecked, Qt::CaseInsensitive) == 0)
        state = cbChecked;
    else if (f->Text().compare(m_valueUnchecked, Qt::CaseInsensitive) == 0)
        state = cbUnchecked;
    SetState(state);
    SetAllowGrayed(wasGrayed);
    m_showing = false;
}

void TDBCheckBox::stateChanged()
{
    // When the box is read-only or the dataset refuses edit, the field is drawn again, which
    // undoes the click.
    if (!m_showing && m_link->field()) {
        runGuarded([this] {
            if (!m_readOnly && m_link->edit()) {
                m_link->setModified();
                m_link->updateRecord();
            } else {
                showField();
            }
        });
    }
    // The inherited handler runs only for changes the user made.
    if (!m_showing)
        TCustomCheckBox::stateChanged();
}

// ---- TDBRadioGroup -----------------------------------------------------------------------

TDBRadioGroup::TDBRadioGroup(TComponent* AOwner) : TCustomRadioGroup(AOwner)
{
    m_values = new TStringList(this);
    m_link = new TFieldDataLink(this);
    m_link->onDataChange = [this] { showField(); };
    m_link->onUpdateData = [this] {
        if (TField* f = m_link->field())
            f->SetAsString(Value());
    };
    // Changing the lines can change which line matches the field, so the choice is worked out
    // again.
    connect(Items(), &TStrings::Changed, this, [this] { showField(); });
}

QString TDBRadioGroup::valueOf(int index) const
{
    if (index < 0 || index >= Items()->Count())
        return {};
    return index < m_values->Count() ? m_values->Strings(index) : Items()->Strings(index);
}

QString TDBRadioGroup::Value() const
{
    return valueOf(ItemIndex());
}

void TDBRadioGroup::showField()
{
    TField* f = m_link->field();
    if (!f)
        return;
    m_showing = true;
    int index = -1;
    // The first matching line wins; when no line matches, the index stays -1.
    for (int i = 0; i < Items()->Count(); ++i) {
        if (valueOf(i) == f->Text()) {
            index = i;
            break;
        }
    }
    SetItemIndex(index);
    m_showing = false;
}

void TDBRadioGroup::itemChosen()
{
    if (!m_showing && m_link->field()) {
        runGuarded([this] {
            if (!m_readOnly && m_link->edit()) {
                m_link->setModified();
                m_link->updateRecord();
                // OnChange fires only after the value has been written, and never at design time.
                if (!isDesigning())
                    fire(m_onChange);
            } else {
                showField();
            }
        });
    }
    // Unlike the check box, the group always passes the choice on to the inherited handler, even
    // while it is being redrawn.
    TCustomRadioGroup::itemChosen();
}
