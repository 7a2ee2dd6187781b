/*
 * Binds list and combo controls to a field of a data source. Plain lists show the field's text as
 * the chosen line and write a line's text back. Lookup controls fill their lines from another
 * dataset through TLookupList and store the chosen line's key. Each control sets m_showing while
 * it moves its own selection to match the field, so that move is not taken as the user's choice
 * and written back.
 */
#include "platform/dbcontrols/dblists.h"

#include "platform/controls/showexception.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"

#include <QComboBox>
#include <QEvent>
#include <QListWidget>

namespace {
// The user chose a line of a list bound to a field: the field takes it when its dataset can edit;
// a field that cannot change gets its own line shown again.
void writeChosenLine(TFieldDataLink* link, const std::function<void()>& showField)
{
    // Without a field there is nothing to write and no line to restore.
    if (!link->field())
        return;
    runGuarded([&] {
        // When edit() fails, the selection would disagree with the field, so showField selects the
        // field's line again.
        if (link->edit()) {
            link->setModified();
            link->updateRecord();
        } else {
            showField();
        }
    });
}
} // namespace

// ---- TDBListBox --------------------------------------------------------------------------

TDBListBox::TDBListBox(TComponent* AOwner) : TCustomListBox(AOwner)
{
    m_link = new TFieldDataLink(this);
    m_link->onDataChange = [this] { showField(); };
    // With no line chosen (index -1), the field keeps its value.
    m_link->onUpdateData = [this] {
        if (TField* f = m_link->field(); f && ItemIndex() >= 0)
            f->SetAsString(Items()->Strings(ItemIndex()));
    };
    // Changed items can move the field's line, so its index is looked up again.
    connect(Items(), &TStrings::Changed, this, [this] { showField(); });
}

void TDBListBox::showField()
{
    m_showing = true;
    TField* f = m_link->field();
    // IndexOf gives -1 when the text is not among the items, so no line is selected.
    SetItemIndex(f ? Items()->IndexOf(f->Text()) : -1);
    m_showing = false;
}

void TDBListBox::selectionChanged()
{
    // Lines set by showField, and any choice in a read-only box, are not written.
    if (!m_showing && !m_readOnly)
        writeChosenLine(m_link, [this] { showField(); });
    TCustomListBox::selectionChanged();
}

// ---- TDBComboBox -------------------------------------------------------------------------

TDBComboBox::TDBComboBox(TComponent* AOwner) : TCustomComboBox(AOwner)
{
    m_link = new TFieldDataLink(this);
    m_link->onDataChange = [this] { showField(); };
    m_link->onActiveChange = [this] { showField(); };
    m_link->onUpdateData = [this] {
        if (TField* f = m_link->field())
            f->SetAsString(Text());
    };
    // Shown at once, so an unbound box shows its DataField name.
    showField();
}

void TDBComboBox::showField()
{
    m_showing = true;
    TField* f = m_link->field();
    SetText(f ? f->Text() : DataField());
    m_showing = false;
}

void TDBComboBox::Change()
{
    // Only marks the record modified; the text reaches the field through updateRecord when focus
    // leaves.
    if (!m_showing && !m_readOnly && m_link->field()) {
        // Typed or chosen text that the dataset cannot take is refused, as in TDBEdit.
        if (!m_link->edit()) {
            showField();
            return;
        }
        m_link->setModified();
    }
    TCustomComboBox::Change();
}

bool TDBComboBox::widgetEvent(QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        runGuarded([this] { m_link->updateRecord(); });
    return TCustomComboBox::widgetEvent(event);
}

// ---- Lookup lists ------------------------------------------------------------------------

TLookupList::TLookupList(QObject* parent) : QObject(parent) {}

void TLookupList::setListSource(TDataSource* source)
{
    // The previous source's connections are dropped, so it no longer triggers reloads.
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_listSource = source;
    if (source) {
        auto changed = [this] { reload(); };
        m_connections.append(connect(source, &TDataSource::StateChange, this, changed));
        // A null field means the list dataset only moved to another record.
        m_connections.append(connect(source, &TDataSource::DataChange, this, [this](TField* field) {
            // Moving through the list dataset changes nothing shown; new or changed rows do.
            if (field)
                reload();
        }));
    }
    // Reloads even for a null source, which leaves both lists empty.
    reload();
}

void TLookupList::reload()
{
    // Cleared first, so an inactive source or a missing field gives empty lists, and onChanged
    // still runs.
    texts.clear();
    keys.clear();
    TDataSet* ds = m_listSource ? m_listSource->DataSet() : nullptr;
    if (ds && ds->Active()) {
        TField* key = ds->FindField(keyField);
        // Only the first of several ';'-separated names is shown: "Name;City" shows Name. An empty
        // ListField shows the key itself.
        TField* list = ds->FindField(listField.isEmpty() ? keyField : listField.section(QLatin1Char(';'), 0, 0));
        if (key && list) {
            // texts and keys are filled in step, so line i of one matches line i of the other.
            for (int row = 0; row < ds->RecordCount(); ++row) {
                texts.append(ds->textAt(row, list));
                keys.append(ds->valueAt(row, key));
            }
        }
    }
    if (onChanged)
        onChanged();
}

int TLookupList::indexOfValue(const TField* field) const
{
    // A missing field or a NULL value matches no line.
    if (!field || field->IsNull())
        return -1;
    const QString value = field->AsString();
    for (int i = 0; i < keys.size(); ++i) {
        // Compared as strings, so a key stored as 5 matches a field whose AsString is "5".
        if (keys.at(i).toString() == value)
            return i;
    }
    return -1;
}

// ---- What the lookup controls share ----------------------------------------------------

TLookupControl::TLookupControl(TComponent* control, TStrings* items, std::function<int()> itemIndex,
                               std::function<void(int)> setItemIndex)
    : QObject(control), m_link(new TFieldDataLink(control)), m_list(new TLookupList(this)), m_items(items),
      m_itemIndex(std::move(itemIndex)), m_setItemIndex(std::move(setItemIndex))
{
    m_link->onDataChange = [this] { showField(); };
    m_link->onUpdateData = [this] {
        // keys.value gives an empty QVariant for an index past the end.
        if (TField* f = m_link->field(); f && m_itemIndex() >= 0)
            f->SetValue(m_list->keys.value(m_itemIndex()));
    };
    m_list->onChanged = [this] {
        // Replacing the strings can move the selection; m_showing keeps that move from being
        // written.
        m_showing = true;
        m_items->setStringList(m_list->texts);
        m_showing = false;
        showField();
    };
}

void TLookupControl::setKeyField(const QString& f)
{
    m_list->keyField = f;
    // Each change of either field name refills the lines at once.
    m_list->reload();
}

void TLookupControl::setListField(const QString& f)
{
    m_list->listField = f;
    m_list->reload();
}

QVariant TLookupControl::keyValue() const
{
    // With no line chosen (-1), this returns an empty QVariant.
    return m_list->keys.value(m_itemIndex());
}

void TLookupControl::showField()
{
    m_showing = true;
    // A key not found gives -1, which clears the selection.
    m_setItemIndex(m_list->indexOfValue(m_link->field()));
    m_showing = false;
}

void TLookupControl::lineChosen()
{
    if (!m_showing && !readOnly)
        writeChosenLine(m_link, [this] { showField(); });
}

// ---- TDBLookupListBox, TDBLookupComboBox ---------------------------------------------------

TDBLookupListBox::TDBLookupListBox(TComponent* AOwner) : TCustomListBox(AOwner)
{
    // The control hands in its own items and index accessors, so one TLookupControl serves both
    // the list box and the combo.
    m_lookup = new TLookupControl(
        this, Items(), [this] { return ItemIndex(); }, [this](int i) { SetItemIndex(i); });
}

void TDBLookupListBox::selectionChanged()
{
    m_lookup->lineChosen();
    TCustomListBox::selectionChanged();
}

TDBLookupComboBox::TDBLookupComboBox(TComponent* AOwner) : TCustomComboBox(AOwner)
{
    // The drop-down list style limits the choice to existing lines, each with a key.
    SetStyle(Controls::csDropDownList);
    m_lookup = new TLookupControl(
        this, Items(), [this] { return ItemIndex(); }, [this](int i) { SetItemIndex(i); });
}

void TDBLookupComboBox::Select()
{
    m_lookup->lineChosen();
    TCustomComboBox::Select();
}
