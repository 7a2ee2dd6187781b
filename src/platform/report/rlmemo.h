#pragma once

#include "platform/base/stringlist.h"
#include "platform/report/rldatalink.h"
#include "platform/report/rlcustomcontrol.h"

// Several lines of fixed text, wrapped at the control's width when WordWrap is on. With AutoSize
// on, the memo grows or shrinks to the height of its text.
class TRLMemo : public TRLCustomControl
{
    Q_OBJECT
    Q_PROPERTY(RL::TRLControlAlign Align READ ControlAlign WRITE SetControlAlign)
    Q_PROPERTY(RL::TRLTextAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(RL::TRLTextLayout Layout READ Layout WRITE SetLayout)
    Q_PROPERTY(TStrings* Lines READ Lines WRITE SetLines)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)

public:
    Q_INVOKABLE explicit TRLMemo(TComponent* AOwner = nullptr);

    TStrings* Lines() const { return m_lines; }
    void SetLines(TStrings* lines) { m_lines->Assign(lines); }

    // The lines, or the name when there are none.
    QString designText() const override;

protected:
    void adjustSize() override;

private:
    TStringList* m_lines;
};

// A text field of the current record, wrapped like a memo's lines.
class TRLDBMemo : public TRLCustomControl
{
    Q_OBJECT
    Q_PROPERTY(RL::TRLControlAlign Align READ ControlAlign WRITE SetControlAlign)
    Q_PROPERTY(RL::TRLTextAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(RL::TRLTextLayout Layout READ Layout WRITE SetLayout)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)

public:
    Q_INVOKABLE explicit TRLDBMemo(TComponent* AOwner = nullptr);

    TDataSource* DataSource() const { return m_dataLink.dataSource(); }
    void SetDataSource(TDataSource* source);
    QString DataField() const { return m_dataLink.dataField(); }
    void SetDataField(const QString& field);

    // The field name in brackets, or the name when no field is bound.
    QString designText() const override;

private:
    RLDataLink m_dataLink;
};
