/*
 * Design-time side of a report group: it stores the break fields and formula, splits DataFields
 * into names, and paints a labelled frame. Each setter calls contentChanged so the view repaints.
 */
#include "platform/report/rlgroup.h"

#include <QPainter>

namespace {
const QColor kGroupFrameColor(0, 96, 160);
constexpr int kDefaultGroupHeight = 64;
constexpr int kDefaultGroupWidth = 200;
}

TRLGroup::TRLGroup(TComponent* AOwner) : TRLCustomSite(AOwner, true)
{
    // Starts at 200 by 64 at the origin until it is placed.
    SetBounds(0, 0, kDefaultGroupWidth, kDefaultGroupHeight);
}

void TRLGroup::SetDataFields(const QString& fields)
{
    m_dataFields = fields;
    contentChanged();
}

QStringList TRLGroup::dataFieldList() const
{
    QStringList list;
    // Splits on ";" and drops blank parts, so "A; ;B" gives ["A", "B"] and an empty DataFields
    // gives an empty list.
    for (const QString& part : m_dataFields.split(QLatin1Char(';'))) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            list.append(name);
    }
    return list;
}

void TRLGroup::SetDataFormula(const QString& formula)
{
    m_dataFormula = formula;
    contentChanged();
}

void TRLGroup::paintContent(QPainter& painter, const QRect& rect)
{
    // The frame title shows DataFields when it is set, otherwise DataFormula, e.g. "Group
    // [CLIENT;DATE]".
    QString title = QStringLiteral("Group");
    if (!m_dataFields.isEmpty())
        title += QStringLiteral(" [") + m_dataFields + QLatin1Char(']');
    else if (!m_dataFormula.isEmpty())
        title += QStringLiteral(" [") + m_dataFormula + QLatin1Char(']');
    paintDesignFrame(painter, rect, title, kGroupFrameColor);
}
