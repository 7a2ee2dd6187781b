#include "platform/dbcontrols/dbedit.h"

#include "platform/controls/showexception.h"
#include "platform/db/field.h"

#include <QEvent>
#include <QLineEdit>
#include <QTextEdit>

namespace {
// The edit boxes hand their text to the field when they lose the focus; a value the field
// refuses is shown to the user and the text stays for correction.
bool handleFocusOut(QEvent* event, TFieldDataLink* link)
{
    if (event->type() == QEvent::FocusOut)
        runGuarded([link] { link->updateRecord(); });
    return false;
}
}

TDBEdit::TDBEdit(TComponent* AOwner) : TCustomEdit(AOwner)
{
    m_link = new TFieldDataLink(this);
    m_link->onDataChange = [this] { showField(); };
    m_link->onActiveChange = [this] { showField(); };
    m_link->onUpdateData = [this] {
        if (TField* f = m_link->field())
            f->SetAsString(Text());
    };
    showField();
}

void TDBEdit::showField()
{
    m_showing = true;
    TField* f = m_link->field();
    if (f) {
        SetText(m_link->editing() ? f->Text() : f->DisplayText());
        lineEdit()->setReadOnly(ReadOnly() || !m_link->canModify());
    } else {
        SetText(m_link->active() || !DataField().isEmpty() ? DataField() : Name());
        lineEdit()->setReadOnly(true);
    }
    m_showing = false;
}

void TDBEdit::Change()
{
    if (!m_showing && m_link->field()) {
        // The first key puts the dataset into edit state; a dataset that cannot take it (its data
        // source does not edit by itself) refuses the key, so nothing typed is silently dropped.
        if (!m_link->edit()) {
            showField();
            return;
        }
        m_link->setModified();
    }
    TCustomEdit::Change();
}

bool TDBEdit::widgetEvent(QEvent* event)
{
    handleFocusOut(event, m_link);
    return TCustomEdit::widgetEvent(event);
}

// ---- TDBMemo -----------------------------------------------------------------------------

TDBMemo::TDBMemo(TComponent* AOwner) : TCustomMemo(AOwner)
{
    m_link = new TFieldDataLink(this);
    m_link->onDataChange = [this] { showField(); };
    m_link->onActiveChange = [this] { showField(); };
    m_link->onUpdateData = [this] {
        if (TField* f = m_link->field())
            f->SetAsString(valueToStore());
    };
    showField();
}

void TDBMemo::showField()
{
    m_showing = true;
    TField* f = m_link->field();
    if (f) {
        showValue(f->AsString());
        textEdit()->setReadOnly(ReadOnly() || !m_link->canModify());
    } else {
        showValue(DataField().isEmpty() ? Name() : DataField());
        textEdit()->setReadOnly(true);
    }
    m_showing = false;
}

void TDBMemo::SetName(const QString& newName)
{
    TCustomMemo::SetName(newName);
    if (!m_link->field())
        showField();
}

void TDBMemo::showValue(const QString& value)
{
    setText(value);
}

QString TDBMemo::valueToStore() const
{
    return text();
}

void TDBMemo::Change()
{
    if (!m_showing && m_link->field()) {
        // Refused as in TDBEdit when the dataset cannot go into edit state.
        if (!m_link->edit()) {
            showField();
            return;
        }
        m_link->setModified();
    }
    TCustomMemo::Change();
}

bool TDBMemo::widgetEvent(QEvent* event)
{
    handleFocusOut(event, m_link);
    return TCustomMemo::widgetEvent(event);
}

TDBRichEdit::TDBRichEdit(TComponent* AOwner) : TDBMemo(AOwner) {}

void TDBRichEdit::showValue(const QString& value)
{
    if (Qt::mightBeRichText(value)) {
        textEdit()->setHtml(value);
        return;
    }
    TDBMemo::showValue(value);
}
