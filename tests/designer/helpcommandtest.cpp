/*
 * Checks the main window's help command with the user services replaced by recorders: each URL
 * open is collected and answers with `desktopOpens`, and each message box is kept as
 * "caption|text|kind". With no manual beside the program, the product's page opens and nothing
 * else happens. Once an empty manual file exists, its local URL is opened. When the desktop
 * refuses that open, exactly one error box follows.
 */
#include "document/programfiles.h"
#include "mainwindowfixture.h"

#include "platform/controls/menus.h"
#include "platform/controls/showexception.h"
#include "platform/controls/userservices.h"

#include <QFile>
#include <QUrl>

// The help command opens the manual beside the program, or the product's page without it.
TEST_F(FormProjetoTest, HelpOpensTheManualBesideTheProgramOrTheProductPage)
{
    TScopedUserServices services;
    QList<QUrl> opened;
    bool desktopOpens = true;
    QStringList boxes;
    services->openUrl = [&](const QUrl& url) {
        opened << url;
        return desktopOpens;
    };
    services->messageBox = [&](const QString& text, const QString& caption, int kind) {
        boxes << QStringLiteral("%1|%2|%3").arg(caption, text).arg(kind);
    };
    createMainWindow();
    const QString manual = programFolder() + QStringLiteral("tessary.pdf");
    // The manual is removed first so the first branch runs whatever a previous run left behind.
    QFile::remove(manual);

    // Without the manual: the product's page, and the command ends silently.
    QStringList errors;
    services->showException = [&](const QString& message) { errors << message; };
    // runGuarded routes any exception to showException, so an empty `errors` proves the command
    // ended without throwing.
    runGuarded([] { FormProjeto()->Usurios1->Click(); });
    EXPECT_TRUE(errors.isEmpty());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).toString(), QStringLiteral("https://www.tessary.org/param"));
    EXPECT_TRUE(boxes.isEmpty());

    QFile file(manual);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case {
        bool desktopOpens;
        QStringList boxes;
    };
    // The same click is tried with the desktop accepting the open and then refusing it; only the
    // refusal adds the box.
    for (const Case& c : {Case{true, {}}, Case{false, {QStringLiteral("Erro|Ops!!'No run File|0")}}}) {
        opened.clear();
        boxes.clear();
        desktopOpens = c.desktopOpens;
        FormProjeto()->Usurios1->Click();
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened.at(0), QUrl::fromLocalFile(manual));
        EXPECT_EQ(boxes, c.boxes);
    }
    QFile::remove(manual);
}
