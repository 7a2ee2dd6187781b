/*
 * Tests the data module that sets up the report tool's connection and report filters from the
 * command-line arguments, the program folder's tessary.ini (section BANCO) and tessary.dat. The
 * fixture builds a program folder, and a SQLite file inside a folder whose name has a blank. It
 * hooks ShowExceptionProc and the login service so that errors and login requests are collected
 * and counted instead of shown. Each test calls DataModuleCreate with an argument list and checks
 * the connection, the folder fields and the errors. The hooks are global, so TearDown destroys the
 * module first and only then restores them.
 */
#include "data/formdados.h"

#include "data/crypt.h"
#include "data/datasethelpers.h"
#include "platform/base/inifile.h"
#include "platform/base/stringlist.h"
#include "platform/controls/form.h"
#include "platform/controls/imagelist.h"
#include "platform/controls/showexception.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"
#include "platform/db/ztable.h"
#include "platform/report/rldraftfilter.h"
#include "platform/report/rlhtmlfilter.h"
#include "platform/report/rlpdffilter.h"
#include "platform/report/rlpreviewsetup.h"
#include "platform/report/rlrichfilter.h"
#include "platform/report/rlxlsfilter.h"
#include "platform/controls/userservices.h"
#include "platform/pages/graphicstorage.h"
#include "platform/reportengine/previewwindow.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A program folder with "tessary.ini" and "tessary.dat", and a real SQLite database in a folder
// whose name has a blank. Errors the data module reports are kept instead of shown.
class FormDadosTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // exeFolder ends in a slash and is handed to the module as its program folder, so file
        // names are appended to it directly.
        exeFolder = dir.path() + QStringLiteral("/programa/");
        QDir().mkpath(exeFolder);
        QDir().mkpath(dir.path() + QStringLiteral("/meus dados"));
        database = dir.path() + QStringLiteral("/meus dados/vendas.db");
        {
            // Qt's SQLite driver creates the table under a private connection name. The handle
            // lives only inside this block so it is gone before removeDatabase, which Qt needs in
            // order to drop the connection cleanly.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("formdados-setup"));
            db.setDatabaseName(database);
            ASSERT_TRUE(db.open());
            QSqlQuery(db).exec(QStringLiteral("CREATE TABLE CLIENTES (CODIGO INTEGER, NOME VARCHAR(40))"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("formdados-setup"));
        // tessary.dat holds the connection properties; its text is exactly what Properties() is
        // expected to contain after a successful create.
        writeDat("codepage=UTF8\n");
        // RELATORIOS is the fallback reports folder and CAMINHO the data folder. The /ini paths
        // let each test tell whether the ini's value or an argument won.
        ini().WriteString(QStringLiteral("BANCO"), QStringLiteral("RELATORIOS"), QStringLiteral("/ini/relatorios"));
        ini().WriteString(QStringLiteral("BANCO"), QStringLiteral("CAMINHO"), QStringLiteral("/ini/dados"));

        savedShow = ShowExceptionProc;
        ShowExceptionProc = [this](const QString& message) { errors.append(message); };
        savedLogin = userServices().login;
        userServices().login = [this] { ++logins; };
        dados = std::make_unique<TFormDados>();
    }

    void TearDown() override
    {
        // The module goes first, so anything it reports while being destroyed still lands in
        // errors.
        dados.reset();
        ShowExceptionProc = savedShow;
        userServices().login = savedLogin;
    }

    // A fresh TIniFile on each call, so every write goes straight to tessary.ini in the program
    // folder.
    TIniFile ini() const { return TIniFile(exeFolder + QStringLiteral("tessary.ini")); }

    void writeDat(const QByteArray& text)
    {
        QFile f(exeFolder + QStringLiteral("tessary.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // The database argument: blanks written as "@".
    QString databaseArgument() const { return QString(database).replace(QLatin1Char(' '), QLatin1Char('@')); }

    // Every test passes exeFolder, so the module reads the ini and the dat written in SetUp.
    void create(const QStringList& arguments) { dados->DataModuleCreate(arguments, exeFolder); }

    TZConnection* connection() const { return dados->VConnection(); }

    QTemporaryDir dir;
    QString exeFolder;
    QString database;
    QStringList errors;
    int logins = 0;
    std::function<void(const QString&)> savedShow;
    std::function<void()> savedLogin;
    std::unique_ptr<TFormDados> dados;
};

} // namespace

TEST_F(FormDadosTest, ComponentsAndTheStoredConnection)
{
    const QStringList names = {QStringLiteral("Matricial"),       QStringLiteral("RLRichFilter1"),
                               QStringLiteral("RLHTMLFilter1"),   QStringLiteral("RLPDFFilter1"),
                               QStringLiteral("RLPreviewSetup1"), QStringLiteral("ImageList1"),
                               QStringLiteral("VConnection"),     QStringLiteral("RLXLSFilter1")};
    // Each name must be found by FindComponent, and the loop after this one also fixes the order
    // in which they are listed.
    for (const QString& name : names)
        EXPECT_NE(dados->FindComponent(name), nullptr) << name.toStdString();
    // In the order of the module's components.
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(dados->Components(i)->Name(), names[i]);
    EXPECT_EQ(dados->Matricial()->DisplayName(), QStringLiteral("Dot Matrix Printer"));
    EXPECT_EQ(dados->Matricial()->EjectMethod(), RL::ejForceWithCode);
    EXPECT_EQ(dados->Matricial()->FormSelection(), RL::fs80Cols);
    EXPECT_EQ(dados->RLRichFilter1()->DisplayName(), QStringLiteral("Format Rich ( Word or OpenOffice)"));
    EXPECT_EQ(dados->RLHTMLFilter1()->DisplayName(), QStringLiteral("HTML document"));
    EXPECT_EQ(dados->RLHTMLFilter1()->DocumentStyle(), RL::dsCSS2);
    EXPECT_EQ(dados->RLPDFFilter1()->DisplayName(), QStringLiteral("PDF document"));
    EXPECT_EQ(dados->RLPDFFilter1()->DocumentInfo()->Author(), QStringLiteral("ORVEK SOFTWARE"));
    EXPECT_EQ(dados->RLPDFFilter1()->DocumentInfo()->Subject(), QStringLiteral("Tessary Report Tool"));
    EXPECT_EQ(dados->RLPDFFilter1()->DocumentInfo()->Producer(), QStringLiteral("Tessary Report Tool"));
    // These are the connection's stored design values, before any argument is applied; the
    // connection starts disconnected.
    EXPECT_EQ(connection()->Protocol(), QStringLiteral("firebirdd-2.5"));
    EXPECT_EQ(connection()->HostName(), QStringLiteral("localhost"));
    EXPECT_EQ(connection()->Port(), 0);
    EXPECT_EQ(connection()->User(), QStringLiteral("SYSDBA"));
    EXPECT_EQ(connection()->Properties()->Text(),
              QStringLiteral("controls_cp=GET_ACP\nAutoEncodeStrings=ON\ncodepage=UTF8\n"));
    // TransactIsolationLevel and ClientCodepage are read through the property system as stored
    // values, not through typed accessors.
    EXPECT_EQ(connection()->property("TransactIsolationLevel").value<Db::TZTransactIsolationLevel>(),
              Db::tiReadCommitted);
    EXPECT_EQ(connection()->property("ClientCodepage").toString(), QStringLiteral("cGET_ACP"));
    EXPECT_TRUE(connection()->property("SQLHourGlass").toBool());
    EXPECT_FALSE(connection()->Connected());
}

TEST_F(FormDadosTest, PreviewSettingsSpreadsheetFilterAndImageList)
{
    const TRLPreviewSetup* preview = dados->RLPreviewSetup1();
    EXPECT_TRUE(preview->ShowModal());
    EXPECT_EQ(preview->Position(), TCustomForm::poDesktopCenter);
    EXPECT_EQ(preview->Caption(), QStringLiteral("Tessary Report Tool - ") + QString::fromUtf16(productAddress));
    // The send event is bound to the data module itself, under the handler name
    // RLPreviewSetup1Send.
    EXPECT_EQ(preview->OnSend().Data, dados.get());
    EXPECT_EQ(preview->OnSend().Name, QStringLiteral("RLPreviewSetup1Send"));

    const TRLXLSFilter* xls = dados->RLXLSFilter1();
    EXPECT_EQ(xls->DisplayName(), QStringLiteral("Excel/OpenOffice"));
    const TRLXLSPageSetup* page = xls->PageSetup();
    // The page setup is checked value by value because it is not uniform: the bottom margin is 0
    // while the other three are 10.
    EXPECT_TRUE(page->Draft());
    EXPECT_EQ(page->FirstPageNumber(), 0);
    EXPECT_EQ(page->RightHeader(), QStringLiteral("10"));
    EXPECT_EQ(page->RightFooter(), QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(page->LeftMargin(), 10.0);
    EXPECT_DOUBLE_EQ(page->TopMargin(), 10.0);
    EXPECT_DOUBLE_EQ(page->RightMargin(), 10.0);
    EXPECT_DOUBLE_EQ(page->BottomMargin(), 0.0);

    // The image list is present but holds no images.
    EXPECT_EQ(dados->ImageList1()->Count(), 0);
}

// The preview's send, from a prepared report opened as the generated-reports list opens it: the
// data module's preview setup shows the window modal, centred and under its caption, and its send
// hands the pages shown there to the e-mail sender.
TEST_F(FormDadosTest, ThePreviewsSendHandsThePagesShownToTheMailSender)
{
    // A three-page report titled Vendas is saved so that previewFromFile can open it the way a
    // generated report is opened.
    TRLGraphicStorage prepared;
    prepared.SetTitle(QStringLiteral("Vendas"));
    for (int p = 0; p < 3; ++p)
        prepared.addPage(Pages::Page{QSizeF(794, 1123), {}});
    const QString file = dir.filePath(QStringLiteral("vendas.rpf"));
    prepared.SaveToFile(file);

    TScopedUserServices services;
    QString notAvailable;
    services->informationBox = [&](const QString&, const QString& message, bool) { notAvailable = message; };
    // The original sendByMail is kept, so the runner can put it back for the first send and the
    // test can restore it at the end.
    const auto saved = userServices().sendByMail;
    struct Sent {
        QString title;
        int pages;
    };
    QList<Sent> sent;
    QString caption;
    bool modal = false;
    // previewRunner takes over the showing of the window. The lambda runs with the built window,
    // so every check happens while the preview is open.
    previewRunner() = [&](PreviewWindow& window) {
        caption = window.windowTitle();
        modal = window.isModal();
        ASSERT_TRUE(window.canSend());
        // Until the e-mail sender is installed, the user hears that sending is not available.
        userServices().sendByMail = saved;
        window.send();
        EXPECT_TRUE(notAvailable.contains(QStringLiteral("não está disponível"))) << notAvailable.toStdString();
        userServices().sendByMail = [&](TRLGraphicStorage& pages) {
            // The sender gets the very page storage the window shows, not another one.
            EXPECT_EQ(&pages, &window.pages());
            sent.append({pages.Title(), pages.pageCount()});
        };
        window.send();
        // A send event whose sender is no preview window sends nothing.
        QObject other;
        // Send returns true here, yet sent keeps a single entry, as the size check after the run
        // confirms.
        EXPECT_TRUE(dados->RLPreviewSetup1()->Send(&other));
    };
    // The preview takes its setup from current(), so the module's setup has to be current for the
    // caption and the send to come from it.
    ASSERT_EQ(TRLPreviewSetup::current(), dados->RLPreviewSetup1());
    previewFromFile(file);
    // Both hooks are global and are reset here, so no later test inherits this runner or this
    // sender.
    previewRunner() = nullptr;
    userServices().sendByMail = saved;
    EXPECT_EQ(caption, QStringLiteral("Tessary Report Tool - ") + QString::fromUtf16(productAddress));
    EXPECT_TRUE(modal);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].title, QStringLiteral("Vendas"));
    EXPECT_EQ(sent[0].pages, 3);
}

TEST_F(FormDadosTest, SevenArgumentsOpenTheConnection)
{
    // Position one is the database with @ for blanks, two the user, three the password, five the
    // reports folder and seven the protocol; four and six are given X.
    create({databaseArgument(), QStringLiteral("SYSDBA"), QStringLiteral("x"), QStringLiteral("X"),
            dir.path() + QStringLiteral("/relatorios"), QStringLiteral("X"), QStringLiteral("sqlite-3")});
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(connection()->Connected());
    // The @ in the argument is turned back into a blank, so Database is the real path.
    EXPECT_EQ(connection()->Database(), database);
    EXPECT_EQ(connection()->User(), QStringLiteral("SYSDBA"));
    // Without AUT in the ini, the third argument does not reach Password, which stays empty.
    EXPECT_EQ(connection()->Password(), QString());
    EXPECT_EQ(connection()->HostName(), QStringLiteral("localhost"));
    EXPECT_EQ(connection()->Port(), 0);
    EXPECT_EQ(connection()->Catalog(), QString());
    // Properties hold exactly the text of tessary.dat, replacing the three stored lines.
    EXPECT_EQ(connection()->Properties()->Text(), QStringLiteral("codepage=UTF8\n"));
    // The fifth argument overrides the ini's reports folder. The data folder, and dataFile's
    // joined path, come from CAMINHO.
    EXPECT_EQ(dados->PastaRelatorios, dir.path() + QStringLiteral("/relatorios"));
    EXPECT_EQ(dados->CaminhoDados, QStringLiteral("/ini/dados"));
    EXPECT_EQ(dados->dataFile(QStringLiteral("tessary.cds")), QStringLiteral("/ini/dados/tessary.cds"));
    EXPECT_EQ(logins, 0);
}

TEST_F(FormDadosTest, EncipheredPasswordWithAutInAnyCase)
{
    ini().WriteString(QStringLiteral("BANCO"), QStringLiteral("AUT"), QStringLiteral("s"));
    // AUT is stored as a lowercase s. The third argument is Crypt's output under the key C, and
    // Password must come back as the plain segredo.
    const QString enciphered = Crypt(QStringLiteral("C"), QStringLiteral("segredo"));
    create({databaseArgument(), QStringLiteral("u"), enciphered, QStringLiteral("X"), QStringLiteral("X"),
            QStringLiteral("X"), QStringLiteral("sqlite-3")});
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(connection()->Password(), QStringLiteral("segredo"));
    // X in the fifth position is taken as it is: the reports folder becomes X.
    EXPECT_EQ(dados->PastaRelatorios, QStringLiteral("X"));
    EXPECT_TRUE(connection()->Connected());
}

TEST_F(FormDadosTest, FailuresAreShownAndStopTheLaterSteps)
{
    // Only two arguments: the empty port fails; host and protocol were already emptied.
    create({databaseArgument(), QStringLiteral("u")});
    ASSERT_EQ(errors.size(), 1);
    // The port conversion raises this message. It is the only error, and the connecting step and
    // the reports-folder argument after it do not run.
    EXPECT_EQ(errors[0], QStringLiteral("'' is not a valid integer value"));
    EXPECT_FALSE(connection()->Connected());
    EXPECT_EQ(connection()->HostName(), QString());
    EXPECT_EQ(connection()->Protocol(), QString());
    // Neither the failed run nor the two arguments change the reports folder, which keeps the
    // ini's value.
    EXPECT_EQ(dados->PastaRelatorios, QStringLiteral("/ini/relatorios"));

    // No "tessary.dat": no connection is tried and the reports folder keeps the ini's value.
    errors.clear();
    // Each case gets a new module, because the failed one has already emptied some of its
    // connection fields.
    dados = std::make_unique<TFormDados>();
    QFile::remove(exeFolder + QStringLiteral("tessary.dat"));
    create({databaseArgument(), QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("X"), QStringLiteral("/rel"),
            QStringLiteral("X"), QStringLiteral("sqlite-3")});
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("tessary.dat"))) << errors[0].toStdString();
    EXPECT_FALSE(connection()->Connected());
    // /rel is passed, yet the ini's folder stays, so the reports-folder argument is applied only
    // after tessary.dat has been read.
    EXPECT_EQ(dados->PastaRelatorios, QStringLiteral("/ini/relatorios"));

    // A database that is not there: the connection's error is shown.
    errors.clear();
    writeDat("codepage=UTF8\n");
    dados = std::make_unique<TFormDados>();
    // The dat holds only codepage=UTF8, with no CreateNewDatabase. The missing file is not
    // created, and the connection's error is the one message.
    create({dir.path() + QStringLiteral("/naoexiste.db"), QStringLiteral("u"), QStringLiteral("X"), QStringLiteral("X"),
            QStringLiteral("/rel"), QStringLiteral("X"), QStringLiteral("sqlite-3")});
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(connection()->Connected());
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/naoexiste.db")));
}

TEST_F(FormDadosTest, WithoutTheFirstTwoArgumentsNothingIsApplied)
{
    // A first argument without a second: no login form, no connection.
    ini().WriteString(QStringLiteral("BANCO"), QStringLiteral("USUARIOPADRAO"), QStringLiteral("PROJETO"));
    ini().WriteString(QStringLiteral("BANCO"), QStringLiteral("SENHAPADRAO"), QStringLiteral("outra"));
    create({databaseArgument()});
    EXPECT_EQ(logins, 0);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_FALSE(connection()->Connected());
    EXPECT_EQ(dados->PastaRelatorios, QStringLiteral("/ini/relatorios"));
    // The design-time user and password come from the settings.
    EXPECT_EQ(connection()->User(), QStringLiteral("PROJETO"));
    EXPECT_EQ(connection()->Password(), QStringLiteral("outra"));

    // No arguments: the login form.
    dados = std::make_unique<TFormDados>();
    // With no arguments at all, the login service is called once, and still nothing connects.
    create({});
    EXPECT_EQ(logins, 1);
    EXPECT_FALSE(connection()->Connected());
}

// The start scripts/run.sh makes: the demo database with the seven arguments, then a run of a
// master/detail pair over it.
TEST_F(FormDadosTest, TheDemoDatabaseStartsConnectedAndRuns)
{
    // TESSARY_DEMO_DIR is defined by the build and names the demo folder with its database, dat
    // and reports.
    const QString demo = QStringLiteral(TESSARY_DEMO_DIR);
    // QFile::copy does not overwrite. So the demo dat is copied under another name, the fixture's
    // dat is removed, and the copy is renamed into place.
    ASSERT_TRUE(QFile::copy(demo + QStringLiteral("/tessary.dat"), exeFolder + QStringLiteral("tessary.dat.demo")));
    QFile::remove(exeFolder + QStringLiteral("tessary.dat"));
    QFile::rename(exeFolder + QStringLiteral("tessary.dat.demo"), exeFolder + QStringLiteral("tessary.dat"));
    // The demo path gets the same blank-to-@ treatment as databaseArgument.
    create({QString(demo + QStringLiteral("/tessary-demo.db")).replace(QLatin1Char(' '), QLatin1Char('@')),
            QStringLiteral("X"), QStringLiteral("X"), QStringLiteral("X"), demo + QStringLiteral("/relatorios"),
            QStringLiteral("X"), QStringLiteral("sqlite-3")});
    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(connection()->Connected());
    EXPECT_EQ(dados->PastaRelatorios, demo + QStringLiteral("/relatorios"));

    TForm form;
    auto* master = new TZQuery(&form);
    master->SetName(QStringLiteral("Clientes"));
    master->SetConnection(connection());
    // The doubled quote inside the literal is SQL for one apostrophe, so the master selects the
    // customers whose name contains one.
    master->SQL()->SetText(QStringLiteral("SELECT * FROM CLIENTES WHERE NOME LIKE '%''%' ORDER BY CODIGO"));
    auto* source = new TDataSource(&form);
    source->SetDataSet(master);
    auto* detail = new TZTable(&form);
    detail->SetName(QStringLiteral("Pedidos"));
    detail->SetConnection(connection());
    detail->SetTableName(QStringLiteral("PEDIDOS"));
    detail->SetMasterSource(source);
    // :CODIGO names a field of the master, and the run replaces it with the current master
    // record's value.
    detail->SetFilter(QStringLiteral("CLIENTE = :CODIGO"));
    detail->SetFiltered(true);

    // GuardaFiltros keeps each dataset's filter text before anything opens, so that
    // RestauraFiltros can put the :CODIGO form back once the run is over.
    GuardaFiltros(&form);
    ASSERT_TRUE(ExecutaQueriesMarcadas(&form, QString()));
    ASSERT_TRUE(AbreArquivos(&form, QString()));
    ASSERT_TRUE(master->Active() && detail->Active());
    // Opening the detail gives it an index named after its table.
    EXPECT_EQ(detail->IndexFieldNames(), QStringLiteral("IS_PEDIDOS"));
    // The placeholder has been replaced by the master's current CODIGO as text.
    EXPECT_EQ(detail->Filter(),
              QStringLiteral("CLIENTE = ") + master->FieldByName(QStringLiteral("CODIGO"))->AsString());
    // Every detail row belongs to the current master record, so the rewritten filter is also in
    // force on the open table.
    for (detail->First(); !detail->Eof(); detail->Next())
        EXPECT_EQ(detail->FieldByName(QStringLiteral("CLIENTE"))->AsString(),
                  master->FieldByName(QStringLiteral("CODIGO"))->AsString());
    // Closing first and restoring after brings back the filter text exactly as it was before
    // GuardaFiltros.
    FechaArquivos(&form);
    RestauraFiltros(&form);
    EXPECT_EQ(detail->Filter(), QStringLiteral("CLIENTE = :CODIGO"));
}
