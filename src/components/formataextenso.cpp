#include "components/formataextenso.h"

#include "components/extensovalorproc.h"
#include "platform/base/formatsettings.h"

#include <array>

namespace {

constexpr qint32 kDefaultWidth = 65;
// The fill is doubled until it holds at least this many characters; a line never holds more fill
// than that doubled text, even when Width is larger.
constexpr int kMinimumFillLength = 256;

} // namespace

void FormataExtenso(qint32 Width, double Value, QString Fill, bool WithFigure, QString& Line1, QString& Line2,
                    QString& Line3, QString& Line4)
{
    if (Width <= 0)
        Width = kDefaultWidth;
    // Doubling an empty fill would never end.
    if (Fill.isEmpty())
        Fill = QStringLiteral(" ");
    while (Fill.size() < kMinimumFillLength)
        Fill += Fill;

    const std::array<QString*, 4> lines = {&Line1, &Line2, &Line3, &Line4};
    for (QString* line : lines)
        *line = Fill.left(Width);

    QString text;
    if (WithFigure)
        text = FormatFloat(QStringLiteral("R$ #,##0.00"), Value) + QStringLiteral(" (");
    if (ExtensoValorProc)
        text += ExtensoValorProc(Value);
    if (WithFigure)
        text += QLatin1Char(')');

    *lines[0] = QString(text + Fill).left(Width);
    for (std::size_t i = 1; i < lines.size() && text.size() > Width; ++i) {
        text.remove(0, Width);
        *lines[i] = QString(text + Fill).left(Width);
    }
}
