#pragma once

#include "platform/base/stringlist.h"
#include "platform/report/rldatalink.h"
#include "platform/report/rlcustomcontrol.h"

// Formatted text held as rich-text (RTF) lines. The design view shows the words without the
// formatting codes.
class TRLRichText : public TRLCustomControl
{
    Q_OBJECT
    Q_PROPERTY(RL::TRLControlAlign Align READ ControlAlign WRITE SetControlAlign)
    Q_PROPERTY(RL::TRLTextAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(TStrings* Lines READ Lines WRITE SetLines)

public:
    Q_INVOKABLE explicit TRLRichText(TComponent* AOwner = nullptr);

    TStrings* Lines() const { return m_lines; }
    void SetLines(TStrings* lines) { m_lines->Assign(lines); }

    QString designText() const override;

    // The words of rich text with its control words, groups and braces taken out; plain text
    // comes back unchanged.
    static QString plainTextOf(const QString& rtf);

private:
    TStringList* m_lines;
};

// A rich-text field of the current record.
class TRLDBRichText : public TRLCustomControl
{
    Q_OBJECT
    Q_PROPERTY(RL::TRLControlAlign Align READ ControlAlign WRITE SetControlAlign)
    Q_PROPERTY(RL::TRLTextAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)

public:
    Q_INVOKABLE explicit TRLDBRichText(TComponent* AOwner = nullptr);

    TDataSource* DataSource() const { return m_dataLink.dataSource(); }
    void SetDataSource(TDataSource* source);
    QString DataField() const { return m_dataLink.dataField(); }
    void SetDataField(const QString& field);

    QString designText() const override;

private:
    RLDataLink m_dataLink;
};
