#include "platform/dbcontrols/dblists.h"

#include "platform/controls/showexception.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"

#include <QComboBox>
#include <QEvent>
#include <QListWidget>

// ---- TDBListBox --------------------------------------------------------------------------

TDBListBox::TDBListBox(TComponent* AOwner) : TCustomListBox(AOwner)
{
    m_link = new TFieldDataLink(this);
    m_link->onDataChange = [this] { showField(); };
    m_link->onUpdateData = [this] {
        if (TField* f = m_link->field(); f && ItemIndex() >= 0)
            f->SetAsString(Items()->Strings(ItemIndex()));
    };
    connect(Items(), &TStrings::Changed, this, [this] { showField(); });
}

void TDBListBox::showField()
{
    m_showing = true;
    TField* f = m_link->field();
    SetItemIndex(f ? Items()->IndexOf(f->Text()) : -1);
    m_showing = false;
}

void TDBListBox::selectionChanged()
{
    if (!m_showing && !m_readOnly && m_link->field()) {
        runGuarded([this] {
            if (m_link->edit()) {
                m_link->setModified();
                m_link->updateRecord();
            } else {
                showField(); // a field that cannot change keeps its line
            }
        });
    }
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
    if (!m_showing && !m_readOnly && m_link->field()) {
        if (m_link->edit())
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
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_listSource = source;
    if (source) {
        auto changed = [this] { reload(); };
        m_connections.append(connect(source, &TDataSource::StateChange, this, changed));
        m_connections.append(connect(source, &TDataSource::DataChange, this, [this](TField* field) {
            // Moving through the list dataset changes nothing shown; new or changed rows do.
            if (field)
                reload();
        }));
    }
    reload();
}

void TLookupList::reload()
{
    texts.clear();
    keys.clear();
    TDataSet* ds = m_listSource ? m_listSource->DataSet() : nullptr;
    if (ds && ds->Active()) {
        TField* key = ds->FindField(keyField);
        TField* list = ds->FindField(listField.isEmpty() ? keyField : listField.section(QLatin1Char(';'), 0, 0));
        if (key && list) {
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
    if (!field || field->IsNull())
        return -1;
    const QString value = field->AsString();
    for (int i = 0; i < keys.size(); ++i) {
        if (keys.at(i).toString() == value)
            return i;
    }
    return -1;
}

TDBLookupListBox::TDBLookupListBox(TComponent* AOwner) : TCustomListBox(AOwner)
{
    m_link = new TFieldDataLink(this);
    m_list = new TLookupList(this);
    m_link->onDataChange = [this] { showField(); };
    m_link->onUpdateData = [this] {
        if (TField* f = m_link->field(); f && ItemIndex() >= 0)
            f->SetValue(m_list->keys.value(ItemIndex()));
    };
    m_list->onChanged = [this] {
        m_showing = true;
        Items()->setStringList(m_list->texts);
        m_showing = false;
        showField();
    };
}

void TDBLookupListBox::SetKeyField(const QString& f)
{
    m_list->keyField = f;
    m_list->reload();
}

void TDBLookupListBox::SetListField(const QString& f)
{
    m_list->listField = f;
    m_list->reload();
}

QVariant TDBLookupListBox::KeyValue() const
{
    return m_list->keys.value(ItemIndex());
}

void TDBLookupListBox::showField()
{
    m_showing = true;
    SetItemIndex(m_list->indexOfValue(m_link->field()));
    m_showing = false;
}

void TDBLookupListBox::selectionChanged()
{
    if (!m_showing && !m_readOnly && m_link->field()) {
        runGuarded([this] {
            if (m_link->edit()) {
                m_link->setModified();
                m_link->updateRecord();
            } else {
                showField();
            }
        });
    }
    TCustomListBox::selectionChanged();
}

TDBLookupComboBox::TDBLookupComboBox(TComponent* AOwner) : TCustomComboBox(AOwner)
{
    m_link = new TFieldDataLink(this);
    m_list = new TLookupList(this);
    SetStyle(Controls::csDropDownList);
    m_link->onDataChange = [this] { showField(); };
    m_link->onUpdateData = [this] {
        if (TField* f = m_link->field(); f && ItemIndex() >= 0)
            f->SetValue(m_list->keys.value(ItemIndex()));
    };
    m_list->onChanged = [this] {
        m_showing = true;
        Items()->setStringList(m_list->texts);
        m_showing = false;
        showField();
    };
}

void TDBLookupComboBox::SetKeyField(const QString& f)
{
    m_list->keyField = f;
    m_list->reload();
}

void TDBLookupComboBox::SetListField(const QString& f)
{
    m_list->listField = f;
    m_list->reload();
}

QVariant TDBLookupComboBox::KeyValue() const
{
    return m_list->keys.value(ItemIndex());
}

void TDBLookupComboBox::showField()
{
    m_showing = true;
    SetItemIndex(m_list->indexOfValue(m_link->field()));
    m_showing = false;
}

void TDBLookupComboBox::Select()
{
    if (!m_showing && !m_readOnly && m_link->field()) {
        runGuarded([this] {
            if (m_link->edit()) {
                m_link->setModified();
                m_link->updateRecord();
            } else {
                showField();
            }
        });
    }
    TCustomComboBox::Select();
}
