/*
 * A data module component that owns the report export filters, the preview setup and the single
 * database connection, plus the data and report folders. The constructor builds these with fixed
 * defaults. DataModuleCreate then reads the ini file from the executable folder and sets the user,
 * password and folders. When connection arguments are given, it applies them over the current
 * settings and connects, then calls the login service if one is installed. connectionSettings and
 * applyConnectionSettings convert the connection to and from a plain ConnectionSettings, and
 * dataFolderFile resolves names against the data folder.
 */
#include "data/formdados.h"

#include "platform/base/inifile.h"
#include "platform/base/stringlist.h"
#include "platform/controls/imagelist.h"
#include "platform/controls/showexception.h"
#include "platform/controls/userservices.h"
#include "platform/db/zconnection.h"
#include "platform/report/rldraftfilter.h"
#include "platform/report/rlhtmlfilter.h"
#include "platform/report/rlpdffilter.h"
#include "platform/report/rlpreviewsetup.h"
#include "platform/report/rlrichfilter.h"
#include "platform/report/rlxlsfilter.h"
#include "platform/reportengine/previewwindow.h"

#include <QCoreApplication>

namespace {
// Fixed connection values used by setUpConnection. The database file name is joined to the
// executable folder.
const QString designProtocol = QStringLiteral("firebirdd-2.5");
const QString designHost = QStringLiteral("localhost");
const QString designDatabaseFile = QStringLiteral("tessary.fdb");
} // namespace

TFormDados::TFormDados(TComponent* AOwner) : TComponent(AOwner)
{
    SetName(QStringLiteral("FormDados"));
    // Built once and reused for the PDF metadata and the preview caption.
    const QString address = QString::fromUtf16(productAddress);

    m_matricial = new TRLDraftFilter(this);
    m_matricial->SetName(QStringLiteral("Matricial"));
    m_matricial->SetDisplayName(QStringLiteral("Dot Matrix Printer"));
    // Dot matrix output ejects pages by code and uses the 80-column form.
    m_matricial->SetEjectMethod(RL::ejForceWithCode);
    m_matricial->SetFormSelection(RL::fs80Cols);

    m_richFilter = new TRLRichFilter(this);
    m_richFilter->SetName(QStringLiteral("RLRichFilter1"));
    m_richFilter->SetDisplayName(QStringLiteral("Format Rich ( Word or OpenOffice)"));

    m_htmlFilter = new TRLHTMLFilter(this);
    m_htmlFilter->SetName(QStringLiteral("RLHTMLFilter1"));
    m_htmlFilter->SetDisplayName(QStringLiteral("HTML document"));
    m_htmlFilter->SetDocumentStyle(RL::dsCSS2);

    m_pdfFilter = new TRLPDFFilter(this);
    m_pdfFilter->SetName(QStringLiteral("RLPDFFilter1"));
    m_pdfFilter->SetDisplayName(QStringLiteral("PDF document"));
    m_pdfFilter->DocumentInfo()->SetSubject(QStringLiteral("Tessary Report Tool"));
    m_pdfFilter->DocumentInfo()->SetProducer(QStringLiteral("Tessary Report Tool"));
    m_pdfFilter->DocumentInfo()->SetAuthor(QStringLiteral("ORVEK SOFTWARE"));
    m_pdfFilter->DocumentInfo()->SetTitle(address);
    m_pdfFilter->DocumentInfo()->SetKeyWords(address);
    m_pdfFilter->DocumentInfo()->SetCreator(address);

    m_previewSetup = new TRLPreviewSetup(this);
    m_previewSetup->SetName(QStringLiteral("RLPreviewSetup1"));
    m_previewSetup->SetShowModal(true);
    m_previewSetup->SetPosition(TCustomForm::poDesktopCenter);
    m_previewSetup->SetCaption(QStringLiteral("Tessary Report Tool - ") + address);
    // The send button of the preview is bound by name to RLPreviewSetup1Send.
    m_previewSetup->SetOnSend(TMethod{this, QStringLiteral("RLPreviewSetup1Send")});

    m_imageList = new TImageList(this);
    m_imageList->SetName(QStringLiteral("ImageList1"));

    m_connection = new TZConnection(this);
    m_connection->SetName(QStringLiteral("VConnection"));
    // These connection options are set through the Qt property system by name.
    m_connection->setProperty("ClientCodepage", QStringLiteral("cGET_ACP"));
    m_connection->setProperty("AutoEncodeStrings", false);
    m_connection->setProperty("TransactIsolationLevel", QVariant::fromValue(Db::tiReadCommitted));
    m_connection->setProperty("SQLHourGlass", true);
    // A default-constructed BancoSettings supplies the user and password until DataModuleCreate
    // overwrites them.
    setUpConnection(BancoSettings());

    m_xlsFilter = new TRLXLSFilter(this);
    m_xlsFilter->SetName(QStringLiteral("RLXLSFilter1"));
    m_xlsFilter->SetDisplayName(QStringLiteral("Excel/OpenOffice"));
    TRLXLSPageSetup* page = m_xlsFilter->PageSetup();
    page->SetDraft(true);
    page->SetFirstPageNumber(0);
    page->SetRightHeader(QStringLiteral("10"));
    page->SetRightFooter(QStringLiteral("10"));
    page->SetLeftMargin(10);
    page->SetTopMargin(10);
    page->SetRightMargin(10);
    page->SetBottomMargin(0);
}

TFormDados::~TFormDados() = default;

void TFormDados::RLPreviewSetup1Send(QObject* sender)
{
    auto* preview = qobject_cast<PreviewWindow*>(sender);
    // Does nothing unless the sender is a PreviewWindow and a sendByMail service is installed.
    if (preview && userServices().sendByMail)
        userServices().sendByMail(preview->pages());
}

void TFormDados::setUpConnection(const BancoSettings& banco)
{
    m_connection->SetProtocol(designProtocol);
    m_connection->SetHostName(designHost);
    // Port 0 is used here.
    m_connection->SetPort(0);
    m_connection->SetUser(banco.defaultUser);
    m_connection->SetPassword(banco.defaultPassword);
    m_connection->SetDatabase(executableFolder() + designDatabaseFile);
    // Replaces any earlier property text with these three lines.
    m_connection->Properties()->SetText(QStringLiteral("controls_cp=GET_ACP\nAutoEncodeStrings=ON\ncodepage=UTF8"));
}

ConnectionSettings TFormDados::connectionSettings() const
{
    ConnectionSettings s;
    s.hostName = m_connection->HostName();
    s.protocol = m_connection->Protocol();
    s.database = m_connection->Database();
    s.user = m_connection->User();
    s.password = m_connection->Password();
    s.catalog = m_connection->Catalog();
    s.port = m_connection->Port();
    // Each property line becomes one list entry.
    const TStrings* properties = m_connection->Properties();
    for (int i = 0; i < properties->Count(); ++i)
        s.properties.append(properties->Strings(i));
    return s;
}

void TFormDados::applyConnectionSettings(const ConnectionSettings& s)
{
    m_connection->SetHostName(s.hostName);
    m_connection->SetProtocol(s.protocol);
    m_connection->SetDatabase(s.database);
    m_connection->SetUser(s.user);
    m_connection->SetPassword(s.password);
    m_connection->SetCatalog(s.catalog);
    m_connection->SetPort(s.port);
    // Joining with line breaks restores one property per line, the inverse of connectionSettings.
    m_connection->Properties()->SetText(s.properties.join(QLatin1Char('\n')));
}

QString TFormDados::dataFile(const QString& name) const
{
    // executableFolder() is joined with no separator added. A non-empty CaminhoDados gets '/', so
    // "/data" and "x.db" give "/data/x.db".
    if (CaminhoDados.isEmpty())
        return executableFolder() + name;
    return CaminhoDados + QLatin1Char('/') + name;
}

void TFormDados::DataModuleCreate()
{
    QStringList arguments = QCoreApplication::arguments();
    // Drops the program path so that only the real arguments are passed.
    if (!arguments.isEmpty())
        arguments.removeFirst();
    DataModuleCreate(arguments, executableFolder());
}

void TFormDados::DataModuleCreate(const QStringList& arguments, const QString& exeFolder)
{
    // The whole body runs inside runGuarded.
    runGuarded([&] {
        const TIniFile ini(exeFolder + QStringLiteral("tessary.ini"));
        const BancoSettings banco = BancoSettings::read(ini);
        CaminhoDados = banco.caminho;
        PastaRelatorios = banco.relatorios;
        // The ini file's user and password replace the ones set at construction.
        m_connection->SetUser(banco.defaultUser);
        m_connection->SetPassword(banco.defaultPassword);

        const ConnectionArguments args(arguments);
        if (args.given()) {
            // Arguments are applied to copies, so the connection and the folder change only
            // through the applyConnectionSettings calls below.
            ConnectionSettings settings = connectionSettings();
            QString reports = PastaRelatorios;
            try {
                // The cipher key is read only when the ini file marks the password as enciphered.
                const QByteArray key =
                    banco.passwordEnciphered() ? PasswordSettings::read(ini).cipherKey : QByteArray();
                args.apply(settings, reports, banco.passwordEnciphered(), key,
                           exeFolder + QStringLiteral("tessary.dat"));
            } catch (...) {
                // What was applied before the failing step stays applied, as on the connection itself.
                applyConnectionSettings(settings);
                throw;
            }
            applyConnectionSettings(settings);
            PastaRelatorios = reports;
            // Connects only when arguments were given.
            m_connection->Connect();
        }
        // The login form (login.h's installLoginForm puts it into the user services at start-up);
        // without one a start without arguments leaves the connection closed.
        if (args.at(1).isEmpty() && userServices().login)
            userServices().login();
    });
}

QString dataFolderFile(const QString& name)
{
    // Without the data module, names resolve against the executable folder.
    if (FormDados())
        return FormDados()->dataFile(name);
    return executableFolder() + name;
}
