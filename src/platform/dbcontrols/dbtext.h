#pragma once

#include "platform/controls/label.h"
#include "platform/dbcontrols/fielddatalink.h"

class TDataSource;

// A label showing the value of a field of the current record. Without an open dataset it shows
// its DataField name (or its own name when that is empty), so a report being designed shows
// what each label is bound to.
class TDBText : public TCustomLabel
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/db/datasource.h")
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(Controls::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnDblClick READ OnDblClick WRITE SetOnDblClick)

public:
    Q_INVOKABLE explicit TDBText(TComponent* AOwner = nullptr);

    QString DataField() const { return m_link->fieldName(); }
    void SetDataField(const QString& name) { m_link->setFieldName(name); }
    TDataSource* DataSource() const { return m_link->dataSource(); }
    void SetDataSource(TDataSource* source) { m_link->setDataSource(source); }
    TField* Field() const { return m_link->field(); }

    void SetName(const QString& newName) override;

protected:
    QString displayText() const override;

private:
    TFieldDataLink* m_link;
};
