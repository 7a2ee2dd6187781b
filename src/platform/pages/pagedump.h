#pragma once

#include <QString>

class TRLGraphicStorage;

// A readable listing of prepared pages, one line per drawn item, for golden tests and for
// looking at what a report drew without a viewer:
//   page 1 794x1123
//     text 38,38 300x16 f0 left "Vendas por cliente"
//     rect 38,60 718x1 pen0 brush0
QString dumpPages(const TRLGraphicStorage& storage);
QString dumpPage(const TRLGraphicStorage& storage, int index);
// Only the texts of a page, top to bottom in drawing order, the last-page mark filled in.
QStringList pageTexts(const TRLGraphicStorage& storage, int index);
