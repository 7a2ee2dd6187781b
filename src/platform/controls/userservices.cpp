#include "platform/controls/userservices.h"

#include "platform/controls/application.h"

#include <QApplication>
#include <QMessageBox>

#include <pwd.h>
#include <unistd.h>

namespace {

QString boxTitle(const QString& caption)
{
    return caption.isEmpty() ? Application()->Title() : caption;
}

TUserServices plainServices()
{
    TUserServices s;
    s.showException = [](const QString& message) { QMessageBox::critical(nullptr, Application()->Title(), message); };
    s.showMessage = [](const QString& message) { QMessageBox::information(nullptr, Application()->Title(), message); };
    s.errorBox = [](const QString& caption, const QString& message, bool beep) {
        if (beep)
            userServices().beep(0);
        QMessageBox::critical(nullptr, boxTitle(caption), message);
    };
    s.informationBox = [](const QString& caption, const QString& message, bool beep) {
        if (beep)
            userServices().beep(0);
        QMessageBox::information(nullptr, boxTitle(caption), message);
    };
    s.questionBox = [](const QString& caption, const QString& message, bool beep) -> quint16 {
        if (beep)
            userServices().beep(0);
        return QMessageBox::question(nullptr, boxTitle(caption), message) == QMessageBox::Yes ? 6 : 7;
    };
    s.beep = [](unsigned) { QApplication::beep(); };
    s.confirmDelete = [](const QString& question) {
        return QMessageBox::question(nullptr, QApplication::applicationName(), question) == QMessageBox::Yes;
    };
    // The login name of the account running the program (the classic network user of the session).
    s.userName = [] {
        if (const passwd* pw = getpwuid(geteuid()))
            return QString::fromLocal8Bit(pw->pw_name);
        return qEnvironmentVariable("USER");
    };
    // Login, mail, the browser and the amount in words have no plain form: they do nothing until
    // the layer that has them installs them.
    s.login = [] {};
    s.sendByMail = [](QObject*) {};
    s.browserClose = [] {};
    s.browserFolder = [] { return QString(); };
    s.amountInWords = [](double) { return QString(); };
    return s;
}

} // namespace

TUserServices& userServices()
{
    static TUserServices services = plainServices();
    return services;
}
