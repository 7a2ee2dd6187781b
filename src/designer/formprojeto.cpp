/*
 * Builds and drives the main design window. buildDesign creates the menus, the toolbar buttons,
 * the component tab pages, the contact line and the design surface, and registers the window with
 * the designer hub as report host and session. On create it opens the users files (tessary.cds and
 * parametros.cds in the data folder) and identifies the running user from the login name. Only
 * users listed in that file get the new-report and save commands, and the first start on an empty
 * file registers the current user. Users-file access goes through the hub's services when they
 * supply any callback, otherwise through two local client datasets. Edit commands from the menus
 * are passed to the hub as designer commands.
 */
#include "designer/formprojeto.h"
#include "document/programfiles.h"
#include "platform/controls/standardicons.h"

#include "components/boxinformacao.h"
#include "data/fmmain.h"
#include "data/formdados.h"
#include "data/frmsenhap.h"
#include "data/parametros.h"
#include "designer/boxentrada.h"
#include "designer/formforma.h"
#include "designer/predrawnglyphs.h"
#include "designer/product.h"
#include "document/reportfile.h"
#include "platform/surface/rtdesigner.h"
#include "platform/base/errors.h"
#include "platform/base/language.h"
#include "platform/controls/application.h"
#include "platform/db/clientdataset.h"
#include "platform/db/field.h"
#include "platform/db/zconnection.h"
#include "platform/report/rlpdffilter.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/graphics.h"
#include "platform/controls/panel.h"
#include "platform/controls/shape.h"
#include "platform/controls/label.h"
#include "platform/controls/menus.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/showexception.h"
#include "platform/controls/userservices.h"

#include "platform/base/abort.h"
#include "platform/translations/languagecontroller.h"
#include "platform/translations/languagemanager.h"
#include "platform/base/inifile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStyle>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QUrl>

namespace {
// A toolbar button's picture: the standard icon at 20 pixels, compiled in when the standard icons
// are the style's built-in pictures (the common case), else made from the icon now.
QImage toolbarGlyph(QStyle::StandardPixmap which)
{
    // The predrawn pictures are only usable because they match the 20 pixels the buttons ask for.
    static_assert(kPredrawnToolbarGlyphSize == 20);
    const QImage predrawn = standardIconsAreBuiltIn() ? predrawnStandardGlyph(which) : QImage();
    // A null predrawn image, whether from a style without built-in icons or a pixmap with no
    // predrawn picture, falls back to rendering the icon; copy() gives the button its own pixel
    // data.
    return predrawn.isNull() ? standardIcon(which).pixmap(20, 20).toImage() : predrawn.copy();
}
}

QString UsuarioRede()
{
    // The classic call leaves room for 127 characters of the name.
    constexpr int kMaxUserName = 127;
    // The name is cut to 127 characters and then uppercased; FormCreate stores and compares users
    // in exactly this form, with a case-sensitive equality test.
    return userServices().userName().left(kMaxUserName).toUpper();
}

QString TFormProjeto::SqlErro() const
{
    // Empty when no SQL wizard window has been handed over.
    return m_sqlWizard ? m_sqlWizard->SqlErro() : QString();
}

void TFormProjeto::setSqlWizard(TfmMain* window)
{
    m_sqlWizard = window;
}

void TFormProjeto::setPasswordPrompt(TPasswordDlg* window)
{
    m_passwordPrompt = window;
}

ShellServices::UsersFile TFormProjeto::usersFile()
{
    const ShellServices::UsersFile& given = designerHub()->services().usersFile;
    // The hub's callbacks win as soon as any one of the three is set; only when all are empty are
    // the local datasets used.
    if (given.open || given.users || given.append)
        return given;
    return {
        [this](const QString& usersPath, const QString& passwordPath) {
            // Both datasets go through the same close, rename, reopen sequence: Usuarios gets the
            // users path and ClientDataSet1 gets the password path.
            for (auto [dataset, path] : {std::pair{Usuarios, usersPath}, std::pair{ClientDataSet1, passwordPath}}) {
                dataset->Close();
                dataset->SetFileName(path);
                dataset->Open();
            }
        },
        [this] {
            // Reopening before the walk starts the listing from a freshly opened dataset at its
            // first record.
            Usuarios->Close();
            Usuarios->Open();
            QStringList names;
            for (Usuarios->First(); !Usuarios->Eof(); Usuarios->Next())
                names << Usuarios->FieldByName(QStringLiteral("Usuario"))->AsString();
            return names;
        },
        [this](const QString& user) {
            // Append followed by Post writes one record whose only field set here is Usuario.
            Usuarios->Append();
            Usuarios->FieldByName(QStringLiteral("Usuario"))->SetAsString(user);
            Usuarios->Post();
        },
    };
}

QString TFormProjeto::userReportFolder() const
{
    // Returns empty when the users dataset is absent, closed, or has no caminhopadrao field.
    if (!Usuarios || !Usuarios->Active() || !Usuarios->FindField(QStringLiteral("caminhopadrao")))
        return QString();
    // The folder is the running user's own: the record the cursor happens to rest on (the first
    // name in the file's order) may be another user's.
    return Usuarios->Lookup(QStringLiteral("Usuario"), UsuarioAtual, QStringLiteral("caminhopadrao"))
        .toString()
        .trimmed();
}

void TFormProjeto::reloadUsers()
{
    // A closed or absent users dataset is left as it is rather than opened here.
    if (!Usuarios || !Usuarios->Active())
        return;
    Usuarios->Close();
    Usuarios->Open();
}

QString TFormProjeto::dataFolder(const QString& caminhoDados)
{
    if (caminhoDados.isEmpty())
        return programFolder();
    // Ensures a trailing slash so file names can be appended directly; for example, "/dados"
    // becomes "/dados/".
    return caminhoDados.endsWith(QLatin1Char('/')) ? caminhoDados : caminhoDados + QLatin1Char('/');
}

QStringList TFormProjeto::commandArguments()
{
    // Dropping the program path means the argument counts tested in FormShow count only the
    // arguments after it.
    return QCoreApplication::arguments().mid(1);
}

TFormProjeto::TFormProjeto(TComponent* AOwner) : TForm(AOwner)
{
    buildDesign();
}

TFormProjeto::~TFormProjeto() = default;

namespace {
// The size sets the width for left- or right-aligned panels and the height for all others;
// alClient panels pass 0 because their size comes from the parent.
TPanel* newPanel(TComponent* owner, TWinControl* parent, const char* name, TControl::TAlign align, int size)
{
    auto* p = new TPanel(owner);
    p->SetName(QString::fromLatin1(name));
    p->SetParent(parent);
    p->SetCaption(QString());
    p->SetBevelOuter(Controls::bvNone);
    p->SetAlign(align);
    if (align == TControl::alLeft || align == TControl::alRight)
        p->SetWidth(size);
    else
        p->SetHeight(size);
    return p;
}

TMenuItem* newItem(TComponent* owner, TMenuItem* parent, const char* name, const QString& caption)
{
    return NewMenuItem(owner, parent, name, caption);
}

TMenuItem* separator(TComponent* owner, TMenuItem* parent)
{
    // A caption of "-" with no name makes the item a separator line.
    return newItem(owner, parent, nullptr, QStringLiteral("-"));
}
}

void TFormProjeto::buildDesign()
{
    SetName(QStringLiteral("FormProjeto"));
    SetCaption(Product::designCaption());
    SetColor(Colors::clBtnFace);
    SetPosition(poDefault);
    SetScaled(false);
    SetBounds(0, 0, 964, 632);
    SetFormStyle(fsMDIForm);
    SetWindowState(wsMaximized);

    buildMenus();

    DSalva = new TSaveDialog(this);
    DSalva->SetName(QStringLiteral("DSalva"));
    DSalva->SetFilter(QStringLiteral("Relatorio (*.qvx)|*.qvx|Modelos Tessary (*.rqz)|*.rqz"));
    // A name typed without an extension is a report, which gets its backup when overwritten.
    DSalva->SetDefaultExt(QStringLiteral("qvx"));
    DSalva->SetOptions(Controls::TOpenOptions(Controls::ofOverwritePrompt | Controls::ofHideReadOnly));

    Usuarios = new TClientDataSet(this);
    Usuarios->SetName(QStringLiteral("Usuarios"));
    ClientDataSet1 = new TClientDataSet(this);
    ClientDataSet1->SetName(QStringLiteral("ClientDataSet1"));

    PSuperior = newPanel(this, this, "PSuperior", alTop, 65);
    PSuporte = newPanel(this, PSuperior, "PSuporte", alLeft, 93);
    struct ButtonDesign {
        TSpeedButton** field;
        const char* name;
        const char* hint;
        int left;
        int top;
        QStyle::StandardPixmap glyph;
    };
    // The buttons form two rows (tops 2 and 32) of three columns (lefts 2, 32, 62), each 28 pixels
    // square, which fits within the 93-pixel PSuporte panel.
    const ButtonDesign buttons[] = {
        {&BFormaNova, "BFormaNova", "Novo Relatório", 2, 2, QStyle::SP_FileIcon},
        {&BFormaAbre, "BFormaAbre", "Fechar Relatório", 32, 2, QStyle::SP_DialogCloseButton},
        {&BFormaSalva, "BFormaSalva", "Salvar Relatório", 62, 2, QStyle::SP_DialogSaveButton},
        {&BEditorPropriedades, "BEditorPropriedades", "Editor de Propriedades", 2, 32,
         QStyle::SP_FileDialogDetailedView},
        {&BFormaExecuta, "BFormaExecuta", "Executa", 32, 32, QStyle::SP_MediaPlay},
        {&BFormaPara, "BFormaPara", "Para", 62, 32, QStyle::SP_MediaStop},
    };
    for (const ButtonDesign& b : buttons) {
        auto* button = new TSpeedButton(this);
        button->SetName(QString::fromLatin1(b.name));
        button->SetParent(PSuporte);
        button->SetCaption(QString());
        button->SetBounds(b.left, b.top, 28, 28);
        button->SetFlat(true);
        button->SetHint(QString::fromUtf8(b.hint));
        button->SetShowHint(true);
        TBitmap glyph;
        glyph.setImage(toolbarGlyph(b.glyph));
        button->SetGlyph(&glyph);
        *b.field = button;
    }
    // Stop starts disabled.
    BFormaPara->SetEnabled(false);
    // The new-report button shares its handler with the "Relatório Simples" menu item.
    BFormaNova->SetOnClick(TMethod{this, QStringLiteral("RelatrioSimples2Click")});
    BFormaAbre->SetOnClick(TMethod{this, QStringLiteral("BFormaAbreClick")});
    BFormaSalva->SetOnClick(TMethod{this, QStringLiteral("BFormaSalvaClick")});
    BFormaExecuta->SetOnClick(TMethod{this, QStringLiteral("BFormaExecutaClick")});
    BFormaPara->SetOnClick(TMethod{this, QStringLiteral("BFormaParaClick")});
    createRunData();

    PComponentes = newPanel(this, PSuperior, "PComponentes", alClient, 0);
    TelaComponentes = new TPageControl(this);
    TelaComponentes->SetName(QStringLiteral("TelaComponentes"));
    TelaComponentes->SetParent(PComponentes);
    TelaComponentes->SetAlign(alClient);
    TelaComponentes->SetHotTrack(true);
    TelaComponentes->SetTabStop(false);
    struct TabDesign {
        TTabSheet** field;
        const char* name;
        const char* caption;
    };
    const TabDesign tabs[] = {
        {&TelaComponentesPadrao, "TelaComponentesPadrao", "Padrão"},
        {&TelaComponentesAdicional, "TelaComponentesAdicional", "Adicional"},
        {&TelaComponentesWin32, "TelaComponentesWin32", "Win32"},
        {&TelaComponentesDadosAcesso, "TelaComponentesDadosAcesso", "Dados Acesso"},
        {&TelaComponentesDadosControle, "TelaComponentesDadosControle", "Dados Controle"},
        {&TelaComponentesRulmek, "TelaComponentesRulmek", "Quarvelin"},
        {&TelaComponentesFortesReport, "TelaComponentesFortesReport", "Fortes Report"},
        {&TelaComponentesPython, "TelaComponentesPython", "Scripter Studio"},
        {&TelaComponentesDialogos, "TelaComponentesDialogos", "Dialogos"},
    };
    for (const TabDesign& t : tabs) {
        auto* sheet = new TTabSheet(this);
        sheet->SetName(QString::fromLatin1(t.name));
        sheet->SetCaption(QString::fromUtf8(t.caption));
        sheet->SetPageControl(TelaComponentes);
        *t.field = sheet;
    }
    // The palette opens on the data access page.
    TelaComponentes->SetActivePage(TelaComponentesDadosAcesso);

    Panel2 = newPanel(this, this, "Panel2", alBottom, 16);
    auto* bevel = new TBevel(this);
    bevel->SetName(QStringLiteral("Bevel1"));
    bevel->SetParent(Panel2);
    bevel->SetShape(Controls::bsTopLine);
    bevel->SetAlign(alTop);
    bevel->SetHeight(2);
    auto* contact = new TLabel(this);
    contact->SetName(QStringLiteral("Label1"));
    contact->SetParent(Panel2);
    contact->SetLeft(8);
    contact->SetTop(2);
    contact->SetCaption(Product::title() + QStringLiteral(" - ") + Product::webAddress());

    SetOnCreate(TMethod{this, QStringLiteral("FormCreate")});
    SetOnShow(TMethod{this, QStringLiteral("FormShow")});
    SetOnActivate(TMethod{this, QStringLiteral("FormActivate")});
    SetOnDeactivate(TMethod{this, QStringLiteral("FormDeactivate")});
    SetOnCloseQuery(TMethod{this, QStringLiteral("FormCloseQuery")});
    // The design surface keeps edit mode off until a report is opened for design; the design
    // commands give it its settings and handlers, the palette its components.
    RTDesigner = new TRTDesigner(this);
    RTDesigner->SetName(QStringLiteral("RTDesigner"));
    // The surface is handed to the hub before buildDesignRoom runs; the report host and the
    // session are registered only after it.
    DesignerHub* hub = designerHub();
    hub->setSurface(RTDesigner);
    buildDesignRoom();
    hub->setReportHost(this, this);
    hub->setSession(this, m_session);

    SetVisible(false);
    auto* translation = new TLanguageController(this, QStringLiteral("FormProjeto"),
                                                {QStringLiteral("*.FieldName"), QStringLiteral("*.Font.Name")});
    translation->SetName(QStringLiteral("DKLanguageController1"));
}

void TFormProjeto::buildMenus()
{
    MainMenu1 = new TMainMenu(this);
    MainMenu1->SetName(QStringLiteral("MainMenu1"));
    TMenuItem* root = MainMenu1->Items();

    MArquivo = newItem(this, root, "MArquivo", QStringLiteral("&Arquivo"));
    MNovaForma = newItem(this, MArquivo, "MNovaForma", QStringLiteral("&Novo Relatório"));
    RelatrioSimples2 = newItem(this, MNovaForma, "RelatrioSimples2", QStringLiteral("Relatório Simples"));
    RelatrioSimples2->SetOnClick(TMethod{this, QStringLiteral("RelatrioSimples2Click")});
    RelatrioAgrupado1 = newItem(this, MNovaForma, "RelatrioAgrupado1", QStringLiteral("Apartir de um Modelo"));
    RelatrioAgrupado1->SetOnClick(TMethod{this, QStringLiteral("RelatrioAgrupado1Click")});
    separator(this, MArquivo);
    MWizards = newItem(this, MArquivo, "MWizards", QStringLiteral("&Wizards"));
    MWizards->SetVisible(false);
    MWizards->SetEnabled(false);
    separator(this, MArquivo);
    MAbrirForma = newItem(this, MArquivo, "MAbrirForma", QStringLiteral("&Abrir Relatório..."));
    MAbrirForma->SetVisible(false);
    MAbrirForma->SetOnClick(TMethod{this, QStringLiteral("MAbrirFormaClick")});
    MSalvarForma = newItem(this, MArquivo, "MSalvarForma", QStringLiteral("Sal&var Relatório"));
    MSalvarForma->SetOnClick(TMethod{this, QStringLiteral("BFormaSalvaClick")});
    MSalvarFormaComo = newItem(this, MArquivo, "MSalvarFormaComo", QStringLiteral("Salvar Relatório &Como..."));
    MSalvarFormaComo->SetOnClick(TMethod{this, QStringLiteral("MSalvarFormaComoClick")});
    separator(this, MArquivo);
    MParametros = newItem(this, MArquivo, "MParametros", QStringLiteral("&Parametros..."));
    MParametros->SetVisible(false);
    separator(this, MArquivo);
    MSair = newItem(this, MArquivo, "MSair", QStringLiteral("&Sair"));
    MSair->SetOnClick(TMethod{this, QStringLiteral("MSairClick")});

    MEditar = newItem(this, root, "MEditar", QStringLiteral("&Editar"));
    MCopiar = newItem(this, MEditar, "MCopiar", QStringLiteral("Copiar"));
    separator(this, MEditar);
    MColar = newItem(this, MEditar, "MColar", QStringLiteral("Colar"));
    separator(this, MEditar);
    MRemover = newItem(this, MEditar, "MRemover", QStringLiteral("Remover"));
    separator(this, MEditar);
    MCodigoFonte = newItem(this, MEditar, "MCodigoFonte", QStringLiteral("Codigo Fonte"));
    MCodigoFonte->SetVisible(false);
    Desfazer1 = newItem(this, MEditar, "Desfazer1", QStringLiteral("Desfazer"));

    MUtilitarios = newItem(this, root, "MUtilitarios", QStringLiteral("&Utilitários"));
    MUtilitarios->SetVisible(false);

    MRodar = newItem(this, root, "MRodar", QStringLiteral("&Rodar"));
    MExecutar = newItem(this, MRodar, "MExecutar", QStringLiteral("Executar"));
    separator(this, MRodar);
    MExecutar->SetOnClick(TMethod{this, QStringLiteral("BFormaExecutaClick")});
    MParar = newItem(this, MRodar, "MParar", QStringLiteral("Parar"));
    MParar->SetOnClick(TMethod{this, QStringLiteral("BFormaParaClick")});
    separator(this, MRodar);
    MModoEdicao = newItem(this, MRodar, "MModoEdicao", QStringLiteral("&Mode de Edição"));
    MModoEdicao->SetVisible(false);

    MConfiguracoes = newItem(this, root, "MConfiguracoes", QStringLiteral("&Configurações"));
    SenhaAdministrador1 = newItem(this, MConfiguracoes, "SenhaAdministrador1", QStringLiteral("&Senha Administrador"));
    SenhaAdministrador1->SetOnClick(TMethod{this, QStringLiteral("SenhaAdministrador1Click")});

    MInterrogacao = newItem(this, root, "MInterrogacao", QStringLiteral("&?"));
    Usurios1 = newItem(this, MInterrogacao, "Usurios1", QStringLiteral("&Ajuda"));
    Usurios1->SetShortCut(Qt::Key_F1);
    Usurios1->SetOnClick(TMethod{this, QStringLiteral("Usurios1Click")});
    separator(this, MInterrogacao);
    MSobre = newItem(this, MInterrogacao, "MSobre", QStringLiteral("&Sobre..."));
    MSobre->SetOnClick(TMethod{this, QStringLiteral("MSobreClick")});

    MainMenu1->attachTo(this);

    // The copy, paste and remove commands with their keys live in this menu, which no control
    // shows; the report form's keys reach them through it.
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    MCopiarComponentes = newItem(this, PopupMenu1->Items(), "MCopiarComponentes", QStringLiteral("Copiar"));
    MCopiarComponentes->SetShortCut(ctrlKey(Qt::Key_C));
    MColarComponentes = newItem(this, PopupMenu1->Items(), "MColarComponentes", QStringLiteral("Colar"));
    MColarComponentes->SetShortCut(ctrlKey(Qt::Key_V));
    MRemoverComponentes = newItem(this, PopupMenu1->Items(), "MRemoverComponentes", QStringLiteral("Remover"));

    const std::pair<TMenuItem*, const char*> editCommands[] = {
        {MCopiar, "MCopiarComponentesClick"},   {MCopiarComponentes, "MCopiarComponentesClick"},
        {MColar, "MColarComponentesClick"},     {MColarComponentes, "MColarComponentesClick"},
        {MRemover, "MRemoverComponentesClick"}, {MRemoverComponentes, "MRemoverComponentesClick"},
        {Desfazer1, "Desfazer1Click"},
    };
    for (const auto& [item, handler] : editCommands)
        item->SetOnClick(TMethod{this, QString::fromLatin1(handler)});
}

QString TFormProjeto::interfaceText(const char* name, const char* portuguese) const
{
    // Looks the text up in the language manager under the FormProjeto section with key "#name";
    // the Portuguese text passed in is the fallback.
    return LangManager().text(m_textsLanguage, QStringLiteral("FormProjeto"), QLatin1Char('#') + QLatin1String(name),
                              QString::fromUtf8(portuguese));
}

void TFormProjeto::setInterfaceTexts(int languageId)
{
    // The language is stored first because interfaceText reads it for every lookup that follows.
    m_textsLanguage = languageId;
    const auto text = [this](const char* name, const char* portuguese) { return interfaceText(name, portuguese); };
    TextoAlinhaGrade = text("TextoAlinhaGrade", "&Alinha com a Grade");
    TextoColocaFrente = text("TextoColocaFrente", "Coloca na &Frente");
    TextoEnviaTras = text("TextoEnviaTras", "Envia para &Trás");
    TextoEditarGrafico = text("TextoEditarGrafico", "Editar Gráfico");
    TextoEditarCampos = text("TextoEditarCampos", "Editar Campos");
    TextoNovaPagina = text("TextoNovaPagina", "Nova Página");
    TextoExpressao = text("TextoExpressao", "Expressão");
    TextoConfigurarDataBase = text("TextoConfigurarDataBase", "Configurar DataBase");
    TextoCopiar = text("TextoCopiar", "Copiar");
    TextoColar = text("TextoColar", "Colar");
    TextoRemover = text("TextoRemover", "Remover");
    TextoScripterStudio = text("TextoScripterStudio", "Scripter Studio");
    TextoSqlWizard = text("TextoSqlWizard", "Sql-Wizard");
    TextoEditarParametros = text("TextoEditarParametros", "Editar Parametros");
    MsgFormularioSemScript = text("MsgFormularioSemScript", "Atenção o formulario deve ter um Scripter Studio");
    MsgFecheFormulario = text("MsgFecheFormulario", "Atenção Feche o Formulário Primeiro!");
    MsgSenhaNaoConfere = text("MsgSenhaNaoConfere", "Atenção a Senha digitada Não Confere");
    MsgNenhumFormulario = text("MsgNenhumFormulario", "Atenção Nehum Formulário Aberto");
    TextoPropriedades = text("TextoPropriedades", "Propriedades");
    TextoAlinharDraw = text("TextoAlinharDraw", "Alinhar Draw");
    MsgSelecioneRelatorio =
        text("MsgSelecioneRelatorio", "Atenção Selecione Primeiro o \"RLReport\" ou  \"RLBand\", para Desfazer");
    TextoEditarSql = text("TextoEditarSql", "Editar SQL");
}

void TFormProjeto::openUsersFiles()
{
    const ShellServices::UsersFile file = usersFile();
    // With neither hub callbacks nor local datasets there is nothing to open, and the call raises
    // instead of continuing.
    if (!file.open)
        throw EInvalidOperation(QStringLiteral("Missing data provider or data packet"));
    // Without a data form, or with an empty data path, the files are looked for in the program
    // folder.
    const QString folder = dataFolder(FormDados() ? FormDados()->CaminhoDados : QString());
    file.open(folder + QStringLiteral("tessary.cds"), folder + QStringLiteral("parametros.cds"));
}

void TFormProjeto::FormCreate(QObject*)
{
    UsuarioCadastrado = false;
    // An exception here propagates out of window creation, before the user checks run.
    openUsersFiles();
    UsuarioAtual = UsuarioRede();
    const ShellServices::UsersFile file = usersFile();
    // The first user to start the program on a fresh users file becomes its first user.
    if (file.users().isEmpty())
        file.append(UsuarioAtual);
    bool found = false;
    // users() is asked again after a possible append, so a user just registered is found; with the
    // local datasets, each call reopens Usuarios.
    for (const QString& user : file.users()) {
        if (user == UsuarioAtual) {
            found = true;
            UsuarioCadastrado = true;
        }
    }
    // An unregistered user cannot start a new report; the commands shown below are left in their
    // design-time state.
    if (!found) {
        UsuarioCadastrado = false;
        MNovaForma->SetEnabled(false);
    }
    if (UsuarioCadastrado) {
        MSalvarFormaComo->SetVisible(true);
        MNovaForma->SetVisible(true);
        MSalvarForma->SetVisible(true);
        BFormaNova->SetEnabled(true);
        PComponentes->SetVisible(true);
    }
}

void TFormProjeto::FormShow(QObject*)
{
    try {
        // Opening may raise when the files are missing.
        openUsersFiles();
    } catch (const std::exception&) {
        // The users files were reported missing when the window was created; showing the window
        // goes on without them, so that its texts are still set.
    }
    if (FormDados())
        FormDados()->RLPDFFilter1()->DocumentInfo()->SetAuthor(UsuarioAtual);
    UsuarioAtual = UsuarioRede();
    setInterfaceTexts(interfaceLanguage());
    const QStringList args = commandArguments();
    // A report is opened through the browser; the one-report start (more than six arguments)
    // offers none, as closing its report ends the program.
    ReportBrowserPort* browser = designerHub()->reportBrowser();
    // The open command appears only when a report browser exists and there are at most six
    // arguments.
    MAbrirForma->SetVisible(browser && args.size() <= 6);
    // Exactly seven arguments start a simple report at once; exactly eight, with a browser
    // present, close the browser.
    if (args.size() == 7)
        RelatrioSimples2Click(this);
    else if (args.size() == 8 && browser)
        browser->closeBrowser();
}

void TFormProjeto::FormActivate(QObject*)
{
    // Activating the main window turns edit mode off on the surface; it comes back on in
    // FormDeactivate.
    designerHub()->setEditMode(false);
}

void TFormProjeto::FormDeactivate(QObject*)
{
    // Edit mode is turned back on only when a report form is open and no run is in progress.
    if (m_session->form() && !running())
        designerHub()->setEditMode(true);
}

void TFormProjeto::MCopiarComponentesClick(QObject*)
{
    designerHub()->request(DesignerCommand::Copy);
}

void TFormProjeto::MColarComponentesClick(QObject*)
{
    designerHub()->request(DesignerCommand::Paste);
}

void TFormProjeto::MRemoverComponentesClick(QObject*)
{
    designerHub()->request(DesignerCommand::Remove);
}

void TFormProjeto::Desfazer1Click(QObject*)
{
    designerHub()->request(DesignerCommand::Undo);
}

void TFormProjeto::FormCloseQuery(QObject*, bool& CanClose)
{
    if (m_session->form()) {
        // Closing is refused while a report form is still open.
        MsgInformacao(QStringLiteral("!!!"), MsgFecheFormulario, true);
        CanClose = false;
        return;
    }
    CanClose = DestroiForma();
}

bool TFormProjeto::DestroiForma()
{
    return true;
}

void TFormProjeto::MSairClick(QObject*)
{
    Close();
}

void TFormProjeto::MSobreClick(QObject*)
{
    MostraSobre();
}

void TFormProjeto::Usurios1Click(QObject*)
{
    const QString helpFile = programFolder() + QStringLiteral("tessary.pdf");
    // With no local help file, the product's web page opens instead, and Abort ends the handler so
    // the local open is never tried.
    if (!QFileInfo::exists(helpFile)) {
        userServices().openUrl(QUrl(QStringLiteral("https://") + Product::webAddress() + QStringLiteral("/param")));
        Abort();
    }
    // A message box reports a help file that exists but could not be opened.
    if (!userServices().openUrl(QUrl::fromLocalFile(helpFile)))
        userServices().messageBox(QStringLiteral("Ops!!'No run File"), QStringLiteral("Erro"), 0);
}

void TFormProjeto::SenhaAdministrador1Click(QObject*)
{
    // Nothing happens when no password window has been handed over.
    if (m_passwordPrompt)
        m_passwordPrompt->Show();
}
