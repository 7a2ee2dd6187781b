/*
 * Checks the process-wide user services table. From program start, the error, information and
 * question boxes and the amount-in-words function are expected to point at the components layer's
 * versions. A TScopedUserServices replaces entries only for its scope, and the older global names
 * (MsgErroProc, ShowExceptionProc and the rest) read and write the same entries.
 * installComponentServices fills emptied entries again, and reportError reaches whatever
 * showException holds at the moment.
 */
#include "components/boxerro.h"
#include "components/boxinformacao.h"
#include "components/boxpergunta.h"
#include "components/componentservices.h"
#include "components/extensos.h"
#include "components/extensovalorproc.h"
#include "platform/base/errors.h"
#include "platform/base/errorsink.h"
#include "platform/controls/showexception.h"
#include "platform/controls/userservices.h"

#include <gtest/gtest.h>

namespace {

using BoxFunction = void (*)(const QString&, const QString&, bool);

TEST(UserServicesTest, TheProgramsBoxesAreInPlaceAndAScopePutsEveryServiceBack)
{
    // The components layer's boxes and words replace the plain ones from program start.
    EXPECT_EQ(*userServices().errorBox.target<BoxFunction>(), &ShowBoxErro);
    EXPECT_EQ(*userServices().informationBox.target<BoxFunction>(), &ShowBoxInformacao);
    EXPECT_EQ(*userServices().questionBox.target<quint16 (*)(const QString&, const QString&, bool)>(),
              &ShowBoxPergunta);
    EXPECT_EQ(userServices().amountInWords(2.0), ExtensoValor(2.0));

    // Only the type is kept, because the plain exception box may be a lambda whose type cannot be
    // named here. Comparing types after the scope shows that the original came back.
    const std::type_info& plainException = userServices().showException.target_type();
    QStringList calls;
    {
        TScopedUserServices services;
        // Every replacement appends its caption or message to calls, so the order of all four
        // calls can be checked once the scope is gone.
        services->questionBox = [&](const QString& caption, const QString&, bool) -> quint16 {
            calls << caption;
            return TBoxPergunta::kYes;
        };
        // The old names are the services: assigning one replaces the service for every layer.
        MsgErroProc = [&](const QString& caption, const QString&, bool) { calls << caption; };
        ShowExceptionProc = [&](const QString& message) { calls << message; };
        EXPECT_EQ(MsgPergunta(QStringLiteral("Q"), QString(), false), TBoxPergunta::kYes);
        MsgErro(QStringLiteral("E"), QString(), false);
        userServices().errorBox(QStringLiteral("E2"), QString(), false);
        // HandleException is expected to pass the exception's message to ShowExceptionProc, which
        // adds "X".
        HandleException(std::make_exception_ptr(EInvalidOperation(QStringLiteral("X"))));
    }
    // This check runs after the closing brace, when the scope has restored the services and the
    // lambdas that capture calls are no longer installed.
    EXPECT_EQ(calls, (QStringList{"Q", "E", "E2", "X"}));
    EXPECT_EQ(*MsgErroProc.target<BoxFunction>(), &ShowBoxErro);
    EXPECT_EQ(*MsgPerguntaProc.target<quint16 (*)(const QString&, const QString&, bool)>(), &ShowBoxPergunta);
    EXPECT_EQ(ShowExceptionProc.target_type(), plainException) << "the plain box is back, not the test's";
}

TEST(UserServicesTest, TheProgramsStartPutsTheRealBoxesBackInPlace)
{
    TScopedUserServices services;
    // Emptying three entries inside a scope keeps the change from reaching other tests.
    services->errorBox = nullptr;
    services->questionBox = nullptr;
    services->amountInWords = nullptr;
    installComponentServices();
    EXPECT_EQ(*userServices().errorBox.target<BoxFunction>(), &ShowBoxErro);
    EXPECT_EQ(*userServices().questionBox.target<quint16 (*)(const QString&, const QString&, bool)>(),
              &ShowBoxPergunta);
    // ExtensoValorProc reads the same amountInWords entry, so this shows that
    // installComponentServices refilled it.
    EXPECT_EQ(ExtensoValorProc(1.0), ExtensoValor(1.0));
}

TEST(UserServicesTest, ErrorsNoCallerCanReceiveReachTheErrorBoxOfTheMoment)
{
    QStringList shown;
    TScopedUserServices services;
    services->showException = [&](const QString& message) { shown << message; };
    // reportError has no caller to hand the error to. Its text is expected to reach the current
    // showException unchanged.
    reportError(QStringLiteral("Usuarios: the changes could not be saved"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Usuarios: the changes could not be saved")});
}

} // namespace
