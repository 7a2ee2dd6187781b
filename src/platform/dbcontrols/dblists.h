#pragma once

#include "platform/controls/combobox.h"
#include "platform/controls/listbox.h"
#include "platform/dbcontrols/fielddatalink.h"

#include <QVariantList>

#include <functional>

class TDataSource;

// A list box of fixed choices (Items) for a field: the line equal to the field's text is chosen,
// and choosing a line writes it to the field.
class TDBListBox : public TCustomListBox
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/db/datasource.h")
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(qint32 ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(TStrings* Items READ Items WRITE SetItems)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnDblClick READ OnDblClick WRITE SetOnDblClick)
    Q_PROPERTY(TMethod OnEnter READ OnEnter WRITE SetOnEnter)
    Q_PROPERTY(TMethod OnExit READ OnExit WRITE SetOnExit)

public:
    Q_INVOKABLE explicit TDBListBox(TComponent* AOwner = nullptr);

    QString DataField() const { return m_link->fieldName(); }
    void SetDataField(const QString& name) { m_link->setFieldName(name); }
    TDataSource* DataSource() const { return m_link->dataSource(); }
    void SetDataSource(TDataSource* source) { m_link->setDataSource(source); }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }

protected:
    void selectionChanged() override;

private:
    void showField();

    TFieldDataLink* m_link;
    bool m_readOnly = false;
    bool m_showing = false;
};

// A combo box for a field: its text is the field's text; Items offers choices.
class TDBComboBox : public TCustomComboBox
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/db/datasource.h")
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(Controls::TEditCharCase CharCase READ CharCase WRITE SetCharCase)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(qint32 DropDownCount READ DropDownCount WRITE SetDropDownCount)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(TStrings* Items READ Items WRITE SetItems)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)
    Q_PROPERTY(Controls::TComboBoxStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnChange READ OnChange WRITE SetOnChange)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnDropDown READ OnDropDown WRITE SetOnDropDown)
    Q_PROPERTY(TMethod OnEnter READ OnEnter WRITE SetOnEnter)
    Q_PROPERTY(TMethod OnExit READ OnExit WRITE SetOnExit)

public:
    Q_INVOKABLE explicit TDBComboBox(TComponent* AOwner = nullptr);

    QString DataField() const { return m_link->fieldName(); }
    void SetDataField(const QString& name) { m_link->setFieldName(name); }
    TDataSource* DataSource() const { return m_link->dataSource(); }
    void SetDataSource(TDataSource* source) { m_link->setDataSource(source); }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }

protected:
    void Change() override;
    bool widgetEvent(QEvent* event) override;

private:
    void showField();

    TFieldDataLink* m_link;
    bool m_readOnly = false;
    bool m_showing = false;
};

// The choices of a lookup control: the records of ListSource, shown by ListField and
// identified by KeyField.
class TLookupList : public QObject
{
    Q_OBJECT

public:
    explicit TLookupList(QObject* parent);

    TDataSource* listSource() const { return m_listSource; }
    void setListSource(TDataSource* source);
    QString keyField;
    QString listField;

    // Reads the records again; the texts shown and their keys, in record order.
    void reload();
    // The line whose key equals the field's value, -1 for none or a null field.
    int indexOfValue(const TField* field) const;
    QStringList texts;
    QVariantList keys;
    std::function<void()> onChanged;

private:
    QPointer<TDataSource> m_listSource;
    QList<QMetaObject::Connection> m_connections;
};

// What the lookup list box and the lookup combo box share: the field they edit, their choices, and
// keeping the control's chosen line in step with both. The control hands over how to read and set
// its line and its items.
class TLookupControl : public QObject
{
    Q_OBJECT

public:
    TLookupControl(TComponent* control, TStrings* items, std::function<int()> itemIndex,
                   std::function<void(int)> setItemIndex);

    TFieldDataLink* link() const { return m_link; }
    TLookupList* list() const { return m_list; }
    void setKeyField(const QString& f);
    void setListField(const QString& f);
    // The key of the chosen line.
    QVariant keyValue() const;
    bool readOnly = false;

    // The user chose a line: its key goes to the field, or the field's line comes back when the
    // field cannot change.
    void lineChosen();

private:
    void showField();

    TFieldDataLink* m_link;
    TLookupList* m_list;
    TStrings* m_items;
    std::function<int()> m_itemIndex;
    std::function<void(int)> m_setItemIndex;
    bool m_showing = false;
};

// A list box whose lines are the records of another dataset (ListSource); the line whose
// KeyField equals the field's value is chosen, and choosing a line writes its key to the field.
class TDBLookupListBox : public TCustomListBox
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/db/datasource.h")
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(QString KeyField READ KeyField WRITE SetKeyField)
    Q_PROPERTY(QString ListField READ ListField WRITE SetListField)
    Q_PROPERTY(TDataSource* ListSource READ ListSource WRITE SetListSource)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnEnter READ OnEnter WRITE SetOnEnter)
    Q_PROPERTY(TMethod OnExit READ OnExit WRITE SetOnExit)

public:
    Q_INVOKABLE explicit TDBLookupListBox(TComponent* AOwner = nullptr);

    QString DataField() const { return m_lookup->link()->fieldName(); }
    void SetDataField(const QString& name) { m_lookup->link()->setFieldName(name); }
    TDataSource* DataSource() const { return m_lookup->link()->dataSource(); }
    void SetDataSource(TDataSource* source) { m_lookup->link()->setDataSource(source); }
    QString KeyField() const { return m_lookup->list()->keyField; }
    void SetKeyField(const QString& f) { m_lookup->setKeyField(f); }
    QString ListField() const { return m_lookup->list()->listField; }
    void SetListField(const QString& f) { m_lookup->setListField(f); }
    TDataSource* ListSource() const { return m_lookup->list()->listSource(); }
    void SetListSource(TDataSource* source) { m_lookup->list()->setListSource(source); }
    bool ReadOnly() const { return m_lookup->readOnly; }
    void SetReadOnly(bool on) { m_lookup->readOnly = on; }
    // The key of the chosen line.
    QVariant KeyValue() const { return m_lookup->keyValue(); }

protected:
    void selectionChanged() override;

private:
    TLookupControl* m_lookup;
};

// A drop-down list of the records of another dataset; works like TDBLookupListBox.
class TDBLookupComboBox : public TCustomComboBox
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/db/datasource.h")
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(qint32 DropDownRows READ DropDownCount WRITE SetDropDownCount)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(QString KeyField READ KeyField WRITE SetKeyField)
    Q_PROPERTY(QString ListField READ ListField WRITE SetListField)
    Q_PROPERTY(TDataSource* ListSource READ ListSource WRITE SetListSource)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnEnter READ OnEnter WRITE SetOnEnter)
    Q_PROPERTY(TMethod OnExit READ OnExit WRITE SetOnExit)

public:
    Q_INVOKABLE explicit TDBLookupComboBox(TComponent* AOwner = nullptr);

    QString DataField() const { return m_lookup->link()->fieldName(); }
    void SetDataField(const QString& name) { m_lookup->link()->setFieldName(name); }
    TDataSource* DataSource() const { return m_lookup->link()->dataSource(); }
    void SetDataSource(TDataSource* source) { m_lookup->link()->setDataSource(source); }
    QString KeyField() const { return m_lookup->list()->keyField; }
    void SetKeyField(const QString& f) { m_lookup->setKeyField(f); }
    QString ListField() const { return m_lookup->list()->listField; }
    void SetListField(const QString& f) { m_lookup->setListField(f); }
    TDataSource* ListSource() const { return m_lookup->list()->listSource(); }
    void SetListSource(TDataSource* source) { m_lookup->list()->setListSource(source); }
    bool ReadOnly() const { return m_lookup->readOnly; }
    void SetReadOnly(bool on) { m_lookup->readOnly = on; }
    QVariant KeyValue() const { return m_lookup->keyValue(); }

protected:
    void Select() override;

private:
    TLookupControl* m_lookup;
};
