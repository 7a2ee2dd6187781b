#include "designer/startup.h"

#include "components/componentservices.h"
#include "data/fmaqbuilder.h"
#include "data/fmmain.h"
#include "data/formdados.h"
#include "data/formparametros.h"
#include "data/frmexport.h"
#include "data/frmsenhap.h"
#include "data/login.h"
#include "data/usuarios.h"
#include "designer/boxentrada.h"
#include "designer/boximage.h"
#include "document/classregistration.h"
#include "designer/boxcamponovo.h"
#include "designer/editorseams.h"
#include "designer/formcampos.h"
#include "designer/formmensagens.h"
#include "designer/formprojeto.h"
#include "designer/formpropriedades.h"
#include "designer/frmlistaarquivos.h"
#include "designer/mainformagenda.h"
#include "designer/frmlistaobjetosbanco.h"
#include "designer/frmmodelosrelatorios.h"
#include "designer/fromgerados.h"
#include "document/reportfile.h"
#include "designer/product.h"
#include "designer/querybuilderseam.h"
#include "document/programfiles.h"
#include "platform/base/errors.h"
#include "platform/base/eventdispatch.h"
#include "platform/base/inifile.h"
#include "platform/base/language.h"
#include "platform/translations/languagemanager.h"
#include "platform/chart/chart.h"
#include "platform/chart/charteditor.h"
#include "platform/controls/application.h"
#include "platform/controls/showexception.h"

#include "platform/controls/control.h"
#include "platform/controls/menus.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QTimer>

namespace Startup {

namespace {
const QString kSection = QStringLiteral("AGENDADOR");
const QString kNao = QStringLiteral("NAO");
const QString kSim = QStringLiteral("SIM");

// Takes a window owned by the application; the first window created becomes the main form.
// When its creation handler raises, the error is shown and the window stays, without the rest of
// that handler. The caller hands the window to whoever works with it.
template <class T> T* createForm(T* form)
{
    if (!Application()->MainForm())
        Application()->SetMainForm(form);
    runGuarded([form] { form->DoCreate(); });
    return form;
}

template <class T> T* createForm()
{
    return createForm(new T(Application()));
}

// A window the start made earlier in its order (each kind is made once), to hand a later window
// to it; null when its gate kept it out or it is gone.
template <class T> T* madeWindow()
{
    return Application()->findChild<T*>(QString(), Qt::FindDirectChildrenOnly);
}

// The main window, which keeps the windows its commands show.
TFormProjeto* shell()
{
    return madeWindow<TFormProjeto>();
}

void advanceSplash(TBoxEntrada* splash, int steps)
{
    for (int i = 0; splash && i < steps; ++i)
        splash->stepProgress();
    // Painting and the window system's own events only: what a user does waits for the loop, when
    // every window exists (the main window is on screen before the others are made).
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Puts the main form on screen without running its show handler, which may open a report that
// uses windows not made yet; returns the handler, to be run once they exist.
TMethod showHoldingShowHandler(TCustomForm* form, TBoxEntrada* splash)
{
    const TMethod onShow = form->OnShow();
    form->SetOnShow(TMethod());
    form->Show();
    form->SetOnShow(onShow);
    // The splash stays above it while the other windows are made.
    if (splash)
        splash->BringToFront();
    return onShow;
}
}

bool isOpen(Gate gate, const TIniFile& ini)
{
    switch (gate) {
    case Gate::Always:
        return true;
    case Gate::FilesMode:
        return ini.ReadString(kSection, QStringLiteral("REPOSITORIO"), kNao).toUpper() == kNao;
    case Gate::RepositoryMode:
        return ini.ReadString(kSection, QStringLiteral("REPOSITORIO"), kNao).toUpper() == kSim;
    case Gate::SchedulerOn:
        return ini.ReadString(kSection, QStringLiteral("ATIVO"), kNao).toUpper() == kSim;
    }
    return false;
}

QList<Window> windows()
{
    // The fixed order of the program's windows. The splash advances once before the first
    // window; a window that is not built yet has no line here.
    return {
        {QStringLiteral("FormProjeto"), Gate::Always, 2,
         [] {
             setFormProjeto(createForm<TFormProjeto>());
             installChartEditor();
         }},
        {QStringLiteral("FormCampos"), Gate::Always, 1, [] { installFieldsEditor(createForm<TFormCampos>()); }},
        {QStringLiteral("FormPropriedades"), Gate::Always, 1,
         [] {
             createForm<TFormPropriedades>();
             installFieldPicker();
         }},
        {QStringLiteral("BoxCamposAdiciona"), Gate::Always, 1, [] { createForm<TBoxCamposAdiciona>(); }},
        {QStringLiteral("BoxCampoNovo"), Gate::Always, 1,
         [] {
             auto* newField = createForm<TBoxCampoNovo>();
             if (auto* fields = madeWindow<TFormCampos>())
                 fields->setFieldDialogs(madeWindow<TBoxCamposAdiciona>(), newField);
         }},
        {QStringLiteral("FormMensagens"), Gate::Always, 1,
         [] {
             auto* messages = createForm<TFormMensagens>();
             if (auto* editor = madeWindow<TFormPropriedades>())
                 editor->setMessageList(messages);
         }},
        {QStringLiteral("BoxImage"), Gate::Always, 3,
         [] {
             auto* pictureBox = createForm<TBoxImage>();
             if (auto* editor = madeWindow<TFormPropriedades>())
                 editor->setPictureEditor(pictureBox);
             installPropertyEditors(pictureBox);
         }},
        {QStringLiteral("FormParametros"), Gate::Always, 1,
         [] { installParameterEditor(createForm<TFormParametros>()); }},
        {QStringLiteral("BoxAdicionaParametros"), Gate::Always, 1,
         [] {
             auto* dialog = createForm<TBoxAdicionaParametros>();
             if (auto* list = madeWindow<TFormParametros>())
                 list->setAddDialog(dialog);
         }},
        {QStringLiteral("frmExport"), Gate::Always, 1, [] { createForm<TfrmExport>(); }},
        {QStringLiteral("FrmListaArquivos"), Gate::FilesMode, 0, [] { createForm<TFrmListaArquivos>(); }},
        {QStringLiteral("FormUsuarios"), Gate::Always, 0,
         [] { createForm(TFormUsuarios::withControlsOnFirstShow(Application())); }},
        {QStringLiteral("PasswordDlg"), Gate::Always, 0,
         [] {
             auto* prompt = createForm<TPasswordDlg>();
             if (auto* users = madeWindow<TFormUsuarios>())
                 QObject::connect(prompt, &TPasswordDlg::passwordAccepted, users, [users] { users->Show(); });
             if (TFormProjeto* main = shell())
                 main->setPasswordPrompt(prompt);
         }},
        {QStringLiteral("FrmModelosRelatorios"), Gate::Always, 0,
         [] {
             auto* picker = createForm<TFrmModelosRelatorios>();
             if (TFormProjeto* main = shell())
                 main->setModelPicker(picker);
         }},
        // The older SQL wizard's window: no command shows it, but creating it gives the program
        // its lasting title, the window's design caption; its controls wait for a first show.
        {QStringLiteral("fmMain"), Gate::Always, 0,
         [] {
             auto* wizard = createForm(TfmMain::withControlsOnFirstShow(Application()));
             if (TFormProjeto* main = shell())
                 main->setSqlWizard(wizard);
         }},
        {QStringLiteral("FromGerados"), Gate::Always, 0,
         [] {
             auto* generated = createForm<TFromGerados>();
             if (auto* browser = madeWindow<TFrmListaArquivos>())
                 browser->setGeneratedList(generated);
         }},
        // The SQL command makes a builder of its own for each use; this one stands in the order,
        // its controls made only if it is ever shown.
        {QStringLiteral("fmAQBuilder"), Gate::Always, 0,
         [] {
             auto* exportWindow = madeWindow<TfrmExport>();
             TfmAQBuilder::withControlsOnFirstShow(Application())->setExportWindow(exportWindow);
             installQueryBuilder(exportWindow);
         }},
        {QStringLiteral("MainFormAgenda"), Gate::SchedulerOn, 0, [] { createForm<TMainFormAgenda>(); }},
        {QStringLiteral("Form1"), Gate::RepositoryMode, 0, [] { createForm<TForm1>(); }},
    };
}

namespace {
// Creates `w` when its gate is open; the settings file is read anew for every gate, as the file may
// be edited by hand while the program starts.
bool createWindow(const Window& w, const QString& settingsFile)
{
    const TIniFile ini(settingsFile);
    if (!isOpen(w.gate, ini))
        return false;
    w.create();
    return true;
}
}

QStringList createWindows(const QList<Window>& order, const QString& settingsFile, TBoxEntrada* splash)
{
    QStringList created;
    for (const Window& w : order) {
        if (!createWindow(w, settingsFile))
            continue;
        created << w.name;
        advanceSplash(splash, w.progressSteps);
    }
    return created;
}

QStringList startWindows(const QList<Window>& order, const QString& settingsFile, TBoxEntrada* splash)
{
    // The main form goes on screen before anything of the start is painted: the splash, shown just
    // before, paints together with it at the first turn of events below, so the main window does
    // not wait for the splash's texts to be drawn.
    QStringList created;
    int mainSteps = 0;
    if (!order.isEmpty() && createWindow(order.first(), settingsFile)) {
        created << order.first().name;
        mainSteps = order.first().progressSteps;
    }
    const QPointer<TCustomForm> mainForm = Application()->MainForm();
    const TMethod onShow = mainForm ? showHoldingShowHandler(mainForm, splash) : TMethod();
    advanceSplash(splash, mainSteps);
    created += createWindows(order.mid(1), settingsFile, splash);

    if (splash) {
        splash->Hide();
        delete splash;
    }
    if (mainForm)
        runGuarded([mainForm, &onShow] { fireEvent(onShow, mainForm); });
    return created;
}

void installChartEditor()
{
    DesignerEditors::current().chartEditor = [](TComponent* component) {
        ReportHost* host = designerHub()->reportHost();
        QWidget* owner = host ? host->dialogOwner() : nullptr;
        return EditChart(qobject_cast<TCustomChart*>(component), owner);
    };
}

void createDataModule()
{
    // Not a form, so the first window created afterwards becomes the main form.
    setFormDados(new TFormDados(Application()));
    findDataModuleReferences();
    FormDados()->DataModuleCreate();
}

void scheduleClicks(const QString& names)
{
    QStringList queue = names.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (queue.isEmpty())
        return;
    const QString name = queue.takeFirst().trimmed();
    const QString rest = queue.join(QLatin1Char(','));
    QTimer::singleShot(0, Application(), [name, rest] {
        const QPointer<TCustomForm> mainForm = Application()->MainForm();
        TComponent* target = mainForm ? mainForm->FindComponent(name) : nullptr;
        runGuarded([target, &name] {
            if (auto* item = qobject_cast<TMenuItem*>(target))
                item->Click();
            else if (auto* control = qobject_cast<TControl*>(target))
                control->Click();
            else
                throw EComponentError(QStringLiteral("The main window has no command \"%1\"").arg(name));
        });
        scheduleClicks(rest);
    });
}

void shutdown()
{
    // The windows, the data module and the designer's hub belong to the application object, a
    // child of the QApplication: they go now, while the QApplication they draw on still exists.
    delete Application();
    setFormDados(nullptr);
}

void initApplication()
{
    Application()->SetTitle(Product::applicationTitle());
    Application()->SetHelpFile(QStringLiteral("tessary.hlp"));
    // Qt's own dialogs speak the language the windows are built in until the login chooses one.
    LangManager().SetLanguageID(interfaceLanguage());
}

int run()
{
    // Every class a report may name, and every script library, before the first window.
    registerAllClasses();
    registerReportFileTypes();
    installComponentServices();
    installLoginForm();
    initApplication();
    createDataModule();
    if (FormDados() && FormDados()->loginCancelled) {
        // Cancel on the login form ends the program before any window exists.
        shutdown();
        return 0;
    }

    auto* splash = new TBoxEntrada(Application());
    splash->Show();
    // Its first step; it is painted when the main window is on screen too (startWindows).
    splash->stepProgress();

    startWindows(windows(), programSettingsFile(), splash);

    scheduleClicks(qEnvironmentVariable("TESSARY_CLICKS"));
    const int exitCode = Application()->Run();
    shutdown();
    return exitCode;
}

} // namespace Startup
