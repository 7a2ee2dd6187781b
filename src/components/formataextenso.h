#pragma once

#include <QString>

// Lays an amount in words out on four fixed-width lines, as cheque and receipt forms print it: the
// text is cut every Width characters (also inside a word), text beyond four lines is dropped, and
// each line is padded with the start of Fill repeated. Lines without text are pure fill.
//
// Width 0 or less means 65. WithFigure puts the amount in figures ("R$ 1.234,56", the application's
// separators) before the words, which then stand in parentheses. An empty Fill pads with blanks.
// The words come through ExtensoValorProc.
void FormataExtenso(qint32 Width, double Value, QString Fill, bool WithFigure, QString& Line1, QString& Line2,
                    QString& Line3, QString& Line4);
