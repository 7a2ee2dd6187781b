#include "platform/controls/userservices.h"

#include "platform/base/errorsink.h"
#include "platform/controls/programhost.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QUrl>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <QtDebug>

#include <memory>
#include <type_traits>

#include <pwd.h>
#include <unistd.h>

namespace {

// A box answers the window the user was working in: it opens over that window, and that window has
// the focus again when the box closes. Left to the window manager, the focus went to the main
// window instead of the property editor (a tool window), so the next key meant for the editor's
// text (Delete, Esc) acted on the report's selected components.
template <class Show> auto overActiveWindow(Show show)
{
    const QPointer<QWidget> owner = QApplication::activeWindow();
    const auto giveBack = [&owner] {
        if (owner && owner->isVisible() && QApplication::activeWindow() != owner)
            owner->activateWindow();
    };
    if constexpr (std::is_void_v<decltype(show(owner.data()))>) {
        show(owner.data());
        giveBack();
    } else {
        auto result = show(owner.data());
        giveBack();
        return result;
    }
}

// The title of the plain boxes: the program's, none while no application runs.
QString programTitle()
{
    const TProgramHost* program = TProgramHost::current();
    return program ? program->Title() : QString();
}

int plainMessageDialog(const QString& message, int kind, quint32 buttons)
{
    static const QMessageBox::StandardButton map[] = {
        QMessageBox::Yes,     QMessageBox::No,       QMessageBox::Ok,     QMessageBox::Cancel,
        QMessageBox::Abort,   QMessageBox::Retry,    QMessageBox::Ignore, QMessageBox::YesToAll,
        QMessageBox::NoToAll, QMessageBox::YesToAll, QMessageBox::Help};
    static const int results[] = {6, 7, 1, 2, 3, 4, 5, 8, 9, 10, 0};
    QMessageBox::StandardButtons shown;
    for (int i = 0; i < 11; ++i) {
        if (buttons & (1u << i))
            shown |= map[i];
    }
    if (!shown)
        shown = QMessageBox::Ok;
    static const QMessageBox::Icon icons[] = {QMessageBox::Warning, QMessageBox::Critical, QMessageBox::Information,
                                              QMessageBox::Question, QMessageBox::NoIcon};
    const int answer = overActiveWindow([&](QWidget* owner) {
        QMessageBox box(icons[qBound(0, kind, 4)], programTitle(), message, shown, owner);
        return box.exec();
    });
    for (int i = 0; i < 11; ++i) {
        if (answer == map[i])
            return results[i];
    }
    return 2;
}

bool plainInputQuery(const QString& caption, const QString& prompt, QString& value)
{
    bool ok = false;
    const QString text = overActiveWindow(
        [&](QWidget* owner) { return QInputDialog::getText(owner, caption, prompt, QLineEdit::Normal, value, &ok); });
    if (ok)
        value = text;
    return ok;
}

QString boxTitle(const QString& caption)
{
    return caption.isEmpty() ? programTitle() : caption;
}

// A modal progress dialog, drawn a few times a second rather than on every step: drawing costs far
// more than a step of the work. It lets pending events (its Cancel button) run while it is drawn.
TUserServices::TProgressStep plainProgressWindow(const QString& caption, const QString& text)
{
    constexpr int kDrawIntervalMs = 100;
    auto window = std::make_shared<QProgressDialog>();
    window->setWindowTitle(caption);
    window->setWindowModality(Qt::ApplicationModal);
    window->setMinimumDuration(0);
    window->setAutoClose(false);
    window->setAutoReset(false);
    auto sinceDrawn = std::make_shared<QElapsedTimer>();
    return [window, sinceDrawn, text](int done, int total) {
        if (done > 0 && done < total && sinceDrawn->isValid() && sinceDrawn->elapsed() < kDrawIntervalMs)
            return !window->wasCanceled();
        sinceDrawn->start();
        window->setMaximum(qMax(total, 1));
        window->setLabelText(text.arg(done).arg(total));
        window->setValue(qMin(done, window->maximum()));
        return !window->wasCanceled();
    };
}

TUserServices plainServices()
{
    TUserServices s;
    s.showException = [](const QString& message) {
        overActiveWindow([&](QWidget* owner) { QMessageBox::critical(owner, programTitle(), message); });
    };
    s.showMessage = [](const QString& message) {
        overActiveWindow([&](QWidget* owner) { QMessageBox::information(owner, programTitle(), message); });
    };
    s.errorBox = [](const QString& caption, const QString& message, bool beep) {
        if (beep)
            userServices().beep(0);
        overActiveWindow([&](QWidget* owner) { QMessageBox::critical(owner, boxTitle(caption), message); });
    };
    s.informationBox = [](const QString& caption, const QString& message, bool beep) {
        if (beep)
            userServices().beep(0);
        overActiveWindow([&](QWidget* owner) { QMessageBox::information(owner, boxTitle(caption), message); });
    };
    s.questionBox = [](const QString& caption, const QString& message, bool beep) -> quint16 {
        if (beep)
            userServices().beep(0);
        return overActiveWindow([&](QWidget* owner) {
                   return QMessageBox::question(owner, boxTitle(caption), message);
               }) == QMessageBox::Yes
                   ? 6
                   : 7;
    };
    s.beep = [](unsigned) { QApplication::beep(); };
    s.messageBox = [](const QString& text, const QString& caption, int kind) {
        static const QMessageBox::Icon icons[] = {QMessageBox::Warning, QMessageBox::Critical,
                                                  QMessageBox::Information};
        overActiveWindow([&](QWidget* owner) {
            QMessageBox box(icons[qBound(0, kind, 2)], boxTitle(caption), text, QMessageBox::Ok, owner);
            box.exec();
        });
    };
    s.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    s.progressWindow = plainProgressWindow;
    s.messageDialog = plainMessageDialog;
    s.inputQuery = plainInputQuery;
    s.confirmDelete = [](const QString& question) {
        return overActiveWindow([&](QWidget* owner) {
                   return QMessageBox::question(owner, QApplication::applicationName(), question);
               })
               == QMessageBox::Yes;
    };
    // The login name of the account running the program (the classic network user of the session).
    s.userName = [] {
        if (const passwd* pw = getpwuid(geteuid()))
            return QString::fromLocal8Bit(pw->pw_name);
        return qEnvironmentVariable("USER");
    };
    // Login, the browser and the amount in words have no plain form: they do nothing until the
    // layer that has them installs them. Sending by e-mail says so, as the user asked for it.
    s.login = [] {};
    s.sendByMail = [](TRLGraphicStorage&) {
        userServices().informationBox(QStringLiteral("!!!"),
                                      QStringLiteral("O envio por e-mail não está disponível nesta versão."), false);
    };
    s.amountInWords = [](double) { return QString(); };
    return s;
}

} // namespace

TUserServices& userServices()
{
    static TUserServices services = plainServices();
    return services;
}

namespace {
// Errors no caller can receive (work a destructor could not finish) reach the user as the error
// box of uncaught errors, through the service of the moment, so a test's replacement hears them.
// Without an application (a destructor running after it) they go to the log.
const bool kErrorSinkFed = [] {
    setErrorSink([](const QString& message) {
        if (QCoreApplication::instance() && userServices().showException)
            userServices().showException(message);
        else
            qWarning("%s", qPrintable(message));
    });
    return true;
}();
} // namespace
