// TessaryReportAgente: runs one report with nobody at the screen, as a scheduled task starts it.
//
//   TessaryReportAgente FOLDER REPORT-FILE [VALUE...]
//
// The values are the report's parameter values in the order of its definitions, one argument
// each. The settings ("tessary.ini", "tessary.dat") are the ones beside the program. The prepared
// report goes into the generated-reports folder, the run's lines into its log; the exit status is
// 0 only when the report was written (ReportAgent::ExitCode lists the others).

#include "document/classregistration.h"
#include "app/reportagent.h"

#include <QApplication>
#include <QFile>

int main(int argc, char** argv)
{
    // Every argument is the report's: Qt is given the program's name alone, so a value such as
    // "-platform xcb", "-reverse" or "-stylesheet FILE" stays a value instead of a Qt option.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    // Never a window, whatever display the session that started the task has.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(qtArgc, qtArgv);
    registerAllClasses();
    ReportAgent agent(ReportAgent::thisProgram());
    return agent.run(arguments);
}
