// tessary-script: runs a report script headless, the way a report form runs it, so that a script
// can be checked outside the designer.
//
//   tessary-script FILE.pas
//
// The script runs on an empty report form ("Form") with the libraries every form script gets.
// WriteLn and ShowMessage print to standard output; MessageDlg prints its text and answers with
// its first button; InputBox and InputQuery keep the value they were given; the input boxes
// (AceitaNumero ...) answer Cancel with the argument emptied, the date as given. A syntax or run-time
// error is printed as "line:column: message" on standard error and ends the run with a non-zero
// status; Halt(n) ends it with status n.

#include "components/inputboxes.h"
#include "document/classregistration.h"
#include "designer/formforma.h"
#include "platform/base/wholefile.h"
#include "platform/controls/showexception.h"
#include "platform/script/pascalscripter.h"
#include "platform/script/scriptdialogs.h"

#include <QApplication>

#include <cstdio>

namespace {

constexpr int kExitRunTimeError = 1;
constexpr int kExitCompileError = 2;
constexpr int kExitUsage = 3;

void print(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// The modal result of the first button a message dialog shows (mrOk when it names none).
int firstButtonResult(quint32 buttons)
{
    static const int results[] = {6, 7, 1, 2, 3, 4, 5, 8, 9, 10, 0};
    for (int i = 0; i < 11; ++i) {
        if (buttons & (1u << i))
            return results[i];
    }
    return 1;
}
}

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tessary-script FILE.pas\n");
        return kExitUsage;
    }
    QString error;
    const std::optional<QByteArray> bytes = readWholeFile(args[1], &error);
    if (!bytes) {
        std::fprintf(stderr, "tessary-script: %s: %s\n", qPrintable(args[1]), qPrintable(error));
        return kExitUsage;
    }
    const QString source = QString::fromUtf8(*bytes);

    registerAllClasses();
    TatCustomScripter::OutputProc() = print;
    ShowMessageProc = [](const QString& text) { print(text + u'\n'); };
    MessageDlgProc = [](const QString& text, int, quint32 buttons) {
        print(text + u'\n');
        return firstButtonResult(buttons);
    };
    InputQueryProc = [](const QString&, const QString&, QString&) { return false; };
    // Nobody can type into a box or work a window here: each is cancelled at once instead of waiting.
    cancelEveryInputBox();
    userServices().runModal = [](TCustomForm&) { return 2; };

    TFormForma form;
    form.SetName(QStringLiteral("FormForma"));
    auto* scripter = new TatPascalFormScripter(&form);
    scripter->SetName(QStringLiteral("atPascalFormScripter1"));
    scripter->setQuietErrors(true);
    scripter->SourceCode()->SetText(source);
    if (!scripter->Compile()) {
        for (const Script::Diagnostic& d : scripter->diagnostics())
            std::fprintf(stderr, "%s\n", qPrintable(d.text()));
        return kExitCompileError;
    }
    if (!scripter->Execute()) {
        std::fprintf(stderr, "%s\n", qPrintable(scripter->lastErrorText()));
        return kExitRunTimeError;
    }
    return scripter->haltCode().value_or(0); // Halt(n) ends the run with status n
}
