#pragma once

#include "data/formdados.h"

#include <QString>

// The product's names and its web address as window titles, captions, the splash and the About box
// use them.
namespace Product {
// The product word that starts the short titles.
inline QString word()
{
    return QStringLiteral("Tessary");
}
// The full product title.
inline QString title()
{
    return QStringLiteral("Tessary Report Tool");
}
// The product's web address, kept beside the data module that prints it in the PDF document
// information and the preview.
inline QString webAddress()
{
    return QString::fromUtf16(productAddress);
}

// "Tessary - <address>": the application title set at start-up.
inline QString applicationTitle()
{
    return word() + QStringLiteral(" - ") + webAddress();
}
// "Tessary Report Tool - <address>": the main window's caption in its design.
inline QString designCaption()
{
    return title() + QStringLiteral(" - ") + webAddress();
}
// "Tessary Report Tool - [<address>]": the main window's caption after the close command.
inline QString closedReportCaption()
{
    return title() + QStringLiteral(" - [") + webAddress() + QLatin1Char(']');
}
// "Tessary - [<address>]": the main window's caption after a report form closed.
inline QString idleCaption()
{
    return word() + QStringLiteral(" - [") + webAddress() + QLatin1Char(']');
}
}
