#pragma once

#include "components/boxinformacao.h"
#include "data/formdados.h"
#include "designer/formforma.h"
#include "designer/formprojeto.h"
#include "designer/frmmodelosrelatorios.h"
#include "document/reportfile.h"
#include "platform/base/classregistry.h"
#include "platform/base/errors.h"
#include "platform/controls/application.h"
#include "platform/controls/showexception.h"
#include "platform/controls/userservices.h"
#include "platform/report/rlband.h"
#include "platform/report/rlreport.h"
#include "shippedlanguages.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The main window over an in-memory users file, with the message boxes answered by the test.
class MainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterClasses({&TRLReport::staticMetaObject, &TRLBand::staticMetaObject});
        // A models folder of the test's own, empty unless the test puts models there: tests run
        // side by side and must not share the one beside the program.
        TFrmModelosRelatorios::setModelsFolder(modelsDir.filePath(QStringLiteral("Modelos")));
        savedUsersFile = designerHub()->services().usersFile;
        savedInformacao = MsgInformacaoProc;
        savedShowMessage = ShowMessageProc;
        designerHub()->services().usersFile = {
            [this](const QString& usersPath, const QString& passwordPath) {
                opened << usersPath << passwordPath;
                if (usersMissing)
                    throw EInvalidOperation(QStringLiteral("Missing data provider or data packet"));
            },
            [this] { return users; },
            [this](const QString& user) { users << user; },
        };

        mainWindowServices->userName = [] { return QStringLiteral("maria"); };
        MsgInformacaoProc = [this](const QString& caption, const QString& message, bool beep) {
            boxes << caption + QLatin1Char('|') + message + (beep ? QStringLiteral("|beep") : QString());
        };
        ShowMessageProc = [this](const QString& message) { messages << message; };
    }

    void TearDown() override
    {
        delete FormForma();
        delete FormProjeto();
        designerHub()->services().usersFile = savedUsersFile;
        MsgInformacaoProc = savedInformacao;
        ShowMessageProc = savedShowMessage;
        TFrmModelosRelatorios::setModelsFolder(QString());
    }

    TFormProjeto* createMainWindow()
    {
        setFormProjeto(new TFormProjeto(Application()));
        Application()->SetMainForm(FormProjeto());
        runGuarded([] { FormProjeto()->DoCreate(); });
        return FormProjeto();
    }

    // The data module and the main window in English, with the default model open for design and
    // shown. The test frees the report form and the data module when it ends.
    void openReportForDesign()
    {
        setFormDados(new TFormDados(nullptr));
        findDataModuleReferences();
        createMainWindow()->setInterfaceTexts(1033);
        FormProjeto()->AbreModelo();
        ASSERT_TRUE(FormForma());
        FormForma()->Show();
    }

    // Texts set in code in English come from the shipped English file.
    ShippedLanguages languages;
    QTemporaryDir modelsDir;
    QStringList users;
    bool usersMissing = false;
    QStringList opened;
    QStringList boxes;
    QStringList messages;
    ShellServices::UsersFile savedUsersFile;
    // The user name the window asks for; put back after each test.
    TScopedUserServices mainWindowServices;
    TMsgInformacaoProc savedInformacao;
    std::function<void(const QString&)> savedShowMessage;
};

using FormProjetoTest = MainWindowFixture;
