// tessary-preview: shows a prepared report with printing and every export, with no database and no
// designer.
//
//   tessary-preview FILE
//
// FILE is a prepared report (".rpf", as the designer and the report agent write it, and as the
// e-mail's self-printing format sends it zipped) or a file of the self-printing layout (a viewer's
// bytes, the pages, the 10-byte "@SELF" trailer). The exit status is 0 once the window is closed,
// 1 for a file that is no prepared report (after the error box), 2 for a wrong command line.

#include "components/componentservices.h"
#include "designer/reportviewer.h"
#include "platform/base/language.h"
#include "platform/translations/languagemanager.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tessary-preview FILE\n");
        return 2;
    }
    // The program's own boxes, and the e-mail sender behind the preview's send action.
    installComponentServices();
    // Qt's own dialogs (save, print) speak the language the viewer is built in.
    LangManager().SetLanguageID(interfaceLanguage());
    return ReportViewer::show(args[1]);
}
