/*
 * Keeps the paper choice as a size kind, an orientation and a portrait width and height in
 * millimetres. A standard size copies its dimensions from RL::paperSizeMM; a custom size keeps
 * whatever was set, each side checked to lie above zero and at most kMaxPaperMM. Orientation never
 * changes the stored values; orientedSizeMM swaps them on demand.
 */
#include "platform/report/rlpagesetup.h"

#include "platform/base/errors.h"

#include <cmath>

TRLPageSetup::TRLPageSetup(QObject* parent) : TPersistent(parent) {}

void TRLPageSetup::SetPaperSize(RL::TRLPaperSize size)
{
    m_paperSize = size;
    // Switching to fpCustom keeps the previous dimensions, so A4 turned custom starts at 210 by
    // 297.
    if (size != RL::fpCustom) {
        const QSizeF mm = RL::paperSizeMM(size);
        m_paperWidth = mm.width();
        m_paperHeight = mm.height();
    }
    Q_EMIT Changed();
}

void TRLPageSetup::SetOrientation(RL::TRLPageOrientation orientation)
{
    m_orientation = orientation;
    Q_EMIT Changed();
}

double TRLPageSetup::checkedLength(double mm)
{
    if (!std::isfinite(mm) || mm <= 0 || mm > kMaxPaperMM)
        throw EConvertError(QStringLiteral("Invalid paper measure: %1 mm").arg(mm));
    return mm;
}

void TRLPageSetup::SetPaperWidth(double mm)
{
    m_paperWidth = checkedLength(mm);
    Q_EMIT Changed();
}

void TRLPageSetup::SetPaperHeight(double mm)
{
    m_paperHeight = checkedLength(mm);
    Q_EMIT Changed();
}

QSizeF TRLPageSetup::orientedSizeMM() const
{
    const QSizeF portrait(m_paperWidth, m_paperHeight);
    // Landscape A4 gives 297 by 210.
    return m_orientation == RL::poLandscape ? portrait.transposed() : portrait;
}

void TRLPageSetup::Assign(const TPersistent* source)
{
    if (auto* other = qobject_cast<const TRLPageSetup*>(source)) {
        m_paperSize = other->m_paperSize;
        m_orientation = other->m_orientation;
        m_paperWidth = other->m_paperWidth;
        m_paperHeight = other->m_paperHeight;
        m_forceEmulation = other->m_forceEmulation;
        Q_EMIT Changed();
        return;
    }
    TPersistent::Assign(source);
}

TPersistent* TRLPageSetup::GetOwner() const
{
    return qobject_cast<TPersistent*>(parent());
}

bool TRLPageSetup::IsPropertyStored(const char* name) const
{
    // A standard size restores these from PaperSize, so they are written out only for a custom
    // one.
    if (qstrcmp(name, "PaperWidth") == 0 || qstrcmp(name, "PaperHeight") == 0)
        return isCustom();
    return TPersistent::IsPropertyStored(name);
}
