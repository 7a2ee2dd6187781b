/*
 * Implements the fixed-text memo, which relays every change of its owned string list through
 * contentChanged, and the field-bound memo, which at design time shows only its field name in
 * brackets and refreshes when its source or field changes.
 */
#include "platform/report/rlmemo.h"

namespace {
constexpr int kDefaultWidth = 185;
constexpr int kDefaultHeight = 16;
}

TRLMemo::TRLMemo(TComponent* AOwner) : TRLCustomControl(AOwner, false), m_lines(new TStringList(this))
{
    SetBounds(0, 0, kDefaultWidth, kDefaultHeight);
    SetWordWrap(true);
    connect(m_lines, &TStrings::Changed, this, &TRLMemo::contentChanged);
}

QString TRLMemo::designText() const
{
    if (m_lines->Count() == 0)
        return Name();
    QString text = m_lines->Text();
    // A trailing line break is dropped so AutoSize does not measure an extra empty line.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

void TRLMemo::adjustSize()
{
    // The width is the designer's; only the height follows the text.
    SetBounds(Left(), Top(), Width(), textExtent(designText(), Width()).height());
}

TRLDBMemo::TRLDBMemo(TComponent* AOwner) : TRLCustomControl(AOwner, false)
{
    SetBounds(0, 0, kDefaultWidth, kDefaultHeight);
    SetWordWrap(true);
}

void TRLDBMemo::SetDataSource(TDataSource* source)
{
    m_dataLink.setDataSource(source);
    contentChanged();
}

void TRLDBMemo::SetDataField(const QString& field)
{
    m_dataLink.setDataField(field);
    contentChanged();
}

QString TRLDBMemo::designText() const
{
    // A field named Total shows as [Total].
    return QLatin1Char('[') + (DataField().isEmpty() ? Name() : DataField()) + QLatin1Char(']');
}
