#pragma once

#include <QString>

// The viewer program: a prepared report (".rpf", or a file of the self-printing layout) shown in
// the preview window with printing, every export of the data module's filters and the send
// action, with no database and no designer. The data module is made for its filters and preview
// setup only; it never connects.
namespace ReportViewer {

// Shows `file` modally until the user closes the window: 0 then. A file that is no prepared
// report goes to the error box and answers 1.
int show(const QString& file);

// The window's caption for `file`.
QString caption(const QString& file);

} // namespace ReportViewer
