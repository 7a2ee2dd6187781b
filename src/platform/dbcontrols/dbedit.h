/*
 * Declares the data-aware text controls: an edit box, a memo and a rich-text memo, each holding a
 * TFieldDataLink to one field. The link's data and active changes redraw the control from the
 * field under a showing flag. Each user change asks the link to edit; when the edit is refused,
 * the field's text is drawn again and the change is dropped. Losing the focus calls updateRecord,
 * whose update callback writes the control's text into the field. TDBRichEdit changes only how a
 * value is shown, through the memo's showValue hook.
 */
#pragma once

#include "platform/controls/edit.h"
#include "platform/controls/memo.h"
#include "platform/dbcontrols/fielddatalink.h"

class TDataSource;

// An edit box showing a field of the current record; typing puts the dataset into edit state
// and the text reaches the field when the box loses the focus or the record is posted. Without
// an open dataset it shows its DataField name and cannot be typed in.
class TDBEdit : public TCustomEdit
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/db/datasource.h")
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool AutoSelect READ AutoSelect WRITE SetAutoSelect)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(Controls::TBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(Controls::TEditCharCase CharCase READ CharCase WRITE SetCharCase)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(qint32 MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(QString PasswordChar READ PasswordChar WRITE SetPasswordChar)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnChange READ OnChange WRITE SetOnChange)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnDblClick READ OnDblClick WRITE SetOnDblClick)
    Q_PROPERTY(TMethod OnEnter READ OnEnter WRITE SetOnEnter)
    Q_PROPERTY(TMethod OnExit READ OnExit WRITE SetOnExit)
    Q_PROPERTY(TMethod OnKeyDown READ OnKeyDown WRITE SetOnKeyDown)
    Q_PROPERTY(TMethod OnKeyPress READ OnKeyPress WRITE SetOnKeyPress)

public:
    Q_INVOKABLE explicit TDBEdit(TComponent* AOwner = nullptr);

    QString DataField() const { return m_link->fieldName(); }
    void SetDataField(const QString& name) { m_link->setFieldName(name); }
    TDataSource* DataSource() const { return m_link->dataSource(); }
    void SetDataSource(TDataSource* source) { m_link->setDataSource(source); }
    // Null while the source is closed or DataField names no field of it. The box then shows the
    // DataField name, or its own Name when the source is inactive and DataField is empty, and it
    // takes no typing.
    TField* Field() const { return m_link->field(); }
    // Public so TDBDateEdit can call edit and setModified through the same link.
    TFieldDataLink* dataLink() const { return m_link; }

protected:
    // Each change that does not come from showField asks the link to edit; a refused edit redraws
    // the field and skips the inherited Change.
    void Change() override;
    // Watches for focus loss to write the text into the field, then passes every event on to the
    // base class. A value the field refuses is reported through runGuarded, and the text stays.
    bool widgetEvent(QEvent* event) override;

private:
    // While the dataset is editing, the box shows the field's Text for typing; otherwise it shows
    // DisplayText. It also makes the box read-only when ReadOnly is set or the link cannot modify.
    void showField();

    TFieldDataLink* m_link;
    // Set while showField writes text, so Change does not take it for typing.
    bool m_showing = false;
};

// A memo showing a text field of the current record, edited like TDBEdit.
class TDBMemo : public TCustomMemo
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/db/datasource.h")
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(Controls::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(Controls::TBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(qint32 MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(Controls::TScrollStyle ScrollBars READ ScrollBars WRITE SetScrollBars)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool WantReturns READ WantReturns WRITE SetWantReturns)
    Q_PROPERTY(bool WantTabs READ WantTabs WRITE SetWantTabs)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(TMethod OnChange READ OnChange WRITE SetOnChange)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnDblClick READ OnDblClick WRITE SetOnDblClick)
    Q_PROPERTY(TMethod OnEnter READ OnEnter WRITE SetOnEnter)
    Q_PROPERTY(TMethod OnExit READ OnExit WRITE SetOnExit)
    Q_PROPERTY(TMethod OnKeyDown READ OnKeyDown WRITE SetOnKeyDown)

public:
    Q_INVOKABLE explicit TDBMemo(TComponent* AOwner = nullptr);

    QString DataField() const { return m_link->fieldName(); }
    void SetDataField(const QString& name) { m_link->setFieldName(name); }
    TDataSource* DataSource() const { return m_link->dataSource(); }
    void SetDataSource(TDataSource* source) { m_link->setDataSource(source); }
    TField* Field() const { return m_link->field(); }
    TFieldDataLink* dataLink() const { return m_link; }
    // Without a field and a DataField the memo shows its own name.
    void SetName(const QString& newName) override;

protected:
    // Refuses a change the same way as TDBEdit when the dataset will not go into edit.
    void Change() override;
    bool widgetEvent(QEvent* event) override;
    // Shows the field's value; a rich-text memo overrides it.
    virtual void showValue(const QString& value);
    // The text written into the field by the update callback; TDBMemo gives its text().
    virtual QString valueToStore() const;

private:
    // Shows the field's AsString, not its DisplayText as TDBEdit does, through the overridable
    // showValue.
    void showField();

    TFieldDataLink* m_link;
    // Set while showField fills the memo, so Change ignores that fill.
    bool m_showing = false;
};

// A memo for formatted text fields. The field's text is shown as rich text when it is one.
class TDBRichEdit : public TDBMemo
{
    Q_OBJECT

public:
    // Adds no state of its own; only showValue differs from TDBMemo.
    Q_INVOKABLE explicit TDBRichEdit(TComponent* AOwner = nullptr);

protected:
    // Text that Qt::mightBeRichText takes for rich text is loaded as HTML; any other text is shown
    // as in TDBMemo.
    void showValue(const QString& value) override;
};
