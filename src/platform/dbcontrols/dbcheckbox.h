/*
 * Declares a check box and a radio group that each keep a TFieldDataLink to one field of a data
 * source. Both follow the same cycle: the link's data change redraws the control from the field
 * under a showing flag. A user change edits the dataset, marks the link modified and writes the
 * record back. ReadOnly only blocks that writing path: the control still changes on a click until
 * the field redraws it.
 */
#pragma once

#include "platform/controls/checkbox.h"
#include "platform/controls/radiogroup.h"
#include "platform/dbcontrols/fielddatalink.h"

class TDataSource;

// A check box for a field: ticked when the field's text is ValueChecked (or a Boolean field is
// true), clear when it is ValueUnchecked, grey otherwise; ticking writes the matching value.
class TDBCheckBox : public TCustomCheckBox
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/db/datasource.h")
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(Controls::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(QString ValueChecked READ ValueChecked WRITE SetValueChecked)
    Q_PROPERTY(QString ValueUnchecked READ ValueUnchecked WRITE SetValueUnchecked)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnEnter READ OnEnter WRITE SetOnEnter)
    Q_PROPERTY(TMethod OnExit READ OnExit WRITE SetOnExit)

public:
    Q_INVOKABLE explicit TDBCheckBox(TComponent* AOwner = nullptr);

    // DataField and DataSource are held by the link, not by the control.
    QString DataField() const { return m_link->fieldName(); }
    void SetDataField(const QString& name) { m_link->setFieldName(name); }
    TDataSource* DataSource() const { return m_link->dataSource(); }
    void SetDataSource(TDataSource* source) { m_link->setDataSource(source); }
    // ReadOnly does not disable the box: a click still toggles it, and stateChanged then redraws
    // it from the field.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }
    QString ValueChecked() const { return m_valueChecked; }
    // Setting either value redraws the box from the field straight away.
    void SetValueChecked(const QString& v);
    QString ValueUnchecked() const { return m_valueUnchecked; }
    void SetValueUnchecked(const QString& v);

protected:
    // Runs on every state change; it writes user changes into the field and hands only those on to
    // the base class.
    void stateChanged() override;

private:
    void showField();

    // Created with the box as its owner; the constructor sets its callbacks to showField and to
    // the write-back.
    TFieldDataLink* m_link;
    // These defaults apply to fields that are not Boolean: a text field reading "true" in any case
    // shows ticked.
    QString m_valueChecked = QStringLiteral("True");
    QString m_valueUnchecked = QStringLiteral("False");
    bool m_readOnly = false;
    // True while showField sets the state, so that change is not taken for a click and written
    // back.
    bool m_showing = false;
};

// A radio group for a field: the line whose value (Values, or the line's text when Values has
// no such line) equals the field's text is checked; checking a line writes its value.
class TDBRadioGroup : public TCustomRadioGroup
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/db/datasource.h")
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(qint32 Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(TStrings* Items READ Items WRITE SetItems)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(TStrings* Values READ Values WRITE SetValues)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnChange READ OnChange WRITE SetOnChange)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnEnter READ OnEnter WRITE SetOnEnter)
    Q_PROPERTY(TMethod OnExit READ OnExit WRITE SetOnExit)

public:
    Q_INVOKABLE explicit TDBRadioGroup(TComponent* AOwner = nullptr);

    QString DataField() const { return m_link->fieldName(); }
    void SetDataField(const QString& name) { m_link->setFieldName(name); }
    TDataSource* DataSource() const { return m_link->dataSource(); }
    void SetDataSource(TDataSource* source) { m_link->setDataSource(source); }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }
    TStrings* Values() const { return m_values; }
    // The given lines are assigned into the group's own list rather than the pointer being kept.
    void SetValues(TStrings* v) { m_values->Assign(v); }
    // The value of the checked line; empty when none.
    QString Value() const;

    // Fires after a chosen line has been written into the field, never when the field redraws the
    // group.
    TMethod OnChange() const { return m_onChange; }
    void SetOnChange(const TMethod& m) { m_onChange = m; }

protected:
    // Runs when a line is picked; it writes the line's value and then always passes the choice on
    // to the base class.
    void itemChosen() override;

private:
    void showField();
    // Gives line i of Values when Values has that line, otherwise the line's own text; an index
    // outside Items gives an empty string.
    QString valueOf(int index) const;

    TFieldDataLink* m_link;
    // May be shorter than Items; a line past its end falls back to the Items text.
    TStringList* m_values;
    bool m_readOnly = false;
    // Guards showField's SetItemIndex from being written back as a user choice.
    bool m_showing = false;
    TMethod m_onChange;
};
