/*
 * Sizes the system-info control and builds its design text from the prefix and the name of its
 * info kind. AutoSize is on from construction.
 */
#include "platform/report/rlsysteminfo.h"

#include <QMetaEnum>

namespace {
constexpr int kDefaultWidth = 65;
constexpr int kDefaultHeight = 16;
}

TRLSystemInfo::TRLSystemInfo(TComponent* AOwner) : TRLCustomControl(AOwner, false)
{
    SetBounds(0, 0, kDefaultWidth, kDefaultHeight);
    SetAutoSize(true);
}

void TRLSystemInfo::SetInfo(RL::TRLInfoType info)
{
    m_info = info;
    contentChanged();
}

QString TRLSystemInfo::designText() const
{
    // "itPageNumber" shows as "PageNumber".
    const QString key = QString::fromLatin1(QMetaEnum::fromType<RL::TRLInfoType>().valueToKey(m_info));
    return Text() + QLatin1Char('[') + key.mid(2) + QLatin1Char(']');
}

void TRLSystemInfo::adjustSize()
{
    // Measures the design text within the current width and keeps the top-left corner, so only the
    // size follows the text.
    const QSize size = textExtent(designText(), Width());
    SetBounds(Left(), Top(), size.width(), size.height());
}
