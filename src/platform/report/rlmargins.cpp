/*
 * Holds four margins in millimetres, checks each write through one shared setter and emits Changed
 * after every accepted write or assignment; toPixels converts each side separately with
 * RL::mmToPixels.
 */
#include "platform/report/rlmargins.h"

#include "platform/base/errors.h"
#include "platform/report/rltypes.h"

#include <cmath>

TRLMargins::TRLMargins(QObject* parent) : TPersistent(parent) {}

TRLMargins::TRLMargins(double mm, QObject* parent)
    : TPersistent(parent), m_left(mm), m_top(mm), m_right(mm), m_bottom(mm)
{
}

void TRLMargins::set(double& field, double mm)
{
    // A negative or non-finite margin would place the bands outside the page.
    if (!std::isfinite(mm) || mm < 0)
        throw EConvertError(QStringLiteral("Invalid margin: %1 mm").arg(mm));
    // The check throws before the field changes, so a rejected value keeps the old margin and
    // emits nothing.
    field = mm;
    Q_EMIT Changed();
}

QMargins TRLMargins::toPixels() const
{
    return QMargins(RL::mmToPixels(m_left), RL::mmToPixels(m_top), RL::mmToPixels(m_right), RL::mmToPixels(m_bottom));
}

void TRLMargins::Assign(const TPersistent* source)
{
    // Another TRLMargins has all four sides copied and Changed emitted once.
    if (auto* other = qobject_cast<const TRLMargins*>(source)) {
        m_left = other->m_left;
        m_top = other->m_top;
        m_right = other->m_right;
        m_bottom = other->m_bottom;
        Q_EMIT Changed();
        return;
    }
    TPersistent::Assign(source);
}

TPersistent* TRLMargins::GetOwner() const
{
    return qobject_cast<TPersistent*>(parent());
}
