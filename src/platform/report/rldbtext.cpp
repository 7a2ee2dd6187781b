/*
 * Builds the design text of the data text and result controls: the prefix Text, then the source in
 * brackets. Each setter that changes what is shown calls contentChanged, which refits the control
 * when AutoSize is on.
 */
#include "platform/report/rldbtext.h"

#include <QMetaEnum>

namespace {
constexpr int kDefaultWidth = 65;
constexpr int kDefaultHeight = 16;
}

TRLDBText::TRLDBText(TComponent* AOwner) : TRLCustomControl(AOwner, false)
{
    SetBounds(0, 0, kDefaultWidth, kDefaultHeight);
    // With AutoSize on, every later content change resizes the control through adjustSize.
    SetAutoSize(true);
}

void TRLDBText::SetDataSource(TDataSource* source)
{
    m_dataLink.setDataSource(source);
    contentChanged();
}

void TRLDBText::SetDataField(const QString& field)
{
    m_dataLink.setDataField(field);
    contentChanged();
}

QString TRLDBText::designSource() const
{
    return DataField().isEmpty() ? Name() : DataField();
}

QString TRLDBText::designText() const
{
    return Text() + QLatin1Char('[') + designSource() + QLatin1Char(']');
}

void TRLDBText::adjustSize()
{
    // The current width is passed so a wrapped text keeps its width; without word wrap the size is
    // one line. Text "Total: " and field VALOR give "Total: [VALOR]".
    const QSize size = textExtent(designText(), Width());
    SetBounds(Left(), Top(), size.width(), size.height());
}

TRLDBResult::TRLDBResult(TComponent* AOwner) : TRLDBText(AOwner) {}

void TRLDBResult::SetDataFormula(const QString& formula)
{
    m_dataFormula = formula;
    contentChanged();
}

void TRLDBResult::SetInfo(RL::TRLResultInfo info)
{
    m_info = info;
    contentChanged();
}

QString TRLDBResult::designSource() const
{
    const QString source = m_dataFormula.isEmpty() ? TRLDBText::designSource() : m_dataFormula;
    if (m_info == RL::riSimple)
        return source;
    // The enum key's own name is used, so formula "A+B" with Info riSum gives "riSum(A+B)".
    const QMetaEnum infos = QMetaEnum::fromType<RL::TRLResultInfo>();
    return QString::fromLatin1(infos.valueToKey(m_info)) + QLatin1Char('(') + source + QLatin1Char(')');
}
