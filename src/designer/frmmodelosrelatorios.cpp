/*
 * A hidden, stay-on-top picker that lists the ".rqz" files of one folder. Each showing points the
 * list at modelsFolder() and reloads it. A double click on a file stores its path in ArquivoModelo
 * and closes the window, while Esc closes it without touching that field. The folder comes from
 * one function-local static shared by every instance, so setModelsFolder changes what every later
 * showing reads.
 */
#include "designer/frmmodelosrelatorios.h"

#include "platform/controls/legacycontrols.h"
#include "platform/translations/languagecontroller.h"

#include <QCoreApplication>

TFrmModelosRelatorios::TFrmModelosRelatorios(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("FrmModelosRelatorios"));
    SetCaption(QStringLiteral("Modelos Disponíveis"));
    SetBorderStyle(bsSingle);
    SetBorderIcons(TBorderIcons(biSystemMenu));
    SetFormStyle(fsStayOnTop);
    SetPosition(poDesktopCenter);
    SetBounds(0, 0, 320, 260);

    FileModelos = new TFileListBox(this);
    FileModelos->SetName(QStringLiteral("FileModelos"));
    FileModelos->SetParent(this);
    FileModelos->SetAlign(alClient);
    FileModelos->SetMask(QStringLiteral("*.rqz"));
    // Handlers are bound by method name, so each string must match a Q_INVOKABLE member exactly.
    FileModelos->SetOnDblClick(TMethod{this, QStringLiteral("FileModelosDblClick")});

    SetOnShow(TMethod{this, QStringLiteral("FormShow")});
    SetOnClose(TMethod{this, QStringLiteral("FormClose")});
    // The window has no button: Esc gives it up from the keyboard, wherever the focus is.
    SetKeyPreview(true);
    SetOnKeyDown(TMethod{this, QStringLiteral("FormKeyDown")});
    SetVisible(false);
    auto* translation = new TLanguageController(this, QStringLiteral("FrmModelos"));
    translation->SetName(QStringLiteral("DKLanguageController1"));
}

TFrmModelosRelatorios::~TFrmModelosRelatorios() = default;

namespace {
QString& modelsFolderOverride()
{
    // Starts empty on first use and lives for the whole process.
    static QString folder;
    return folder;
}
}

QString TFrmModelosRelatorios::modelsFolder()
{
    // An empty override means the default, so setModelsFolder(QString()) restores "Modelos" beside
    // the executable, e.g. "/opt/app/bin/Modelos".
    if (!modelsFolderOverride().isEmpty())
        return modelsFolderOverride();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Modelos");
}

void TFrmModelosRelatorios::setModelsFolder(const QString& folder)
{
    modelsFolderOverride() = folder;
}

void TFrmModelosRelatorios::FormShow(QObject*)
{
    // Every showing reads the folder again.
    FileModelos->SetDirectory(modelsFolder());
    FileModelos->Update();
}

void TFrmModelosRelatorios::FileModelosDblClick(QObject*)
{
    const QString chosen = FileModelos->FileName();
    // A double click with no file under it gives an empty name; ArquivoModelo then keeps whatever
    // it held before.
    if (chosen.isEmpty())
        return;
    ArquivoModelo = chosen;
    Close();
}

void TFrmModelosRelatorios::FormKeyDown(QObject*, quint16& Key, TShiftState Shift)
{
    if (Key == kKeyEscape) {
        // Zeroing Key marks Esc as handled.
        Key = 0;
        Close();
    }
}

void TFrmModelosRelatorios::FormClose(QObject*, TCloseAction&) {}
