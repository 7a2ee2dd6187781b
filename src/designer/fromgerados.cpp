#include "designer/fromgerados.h"

#include "components/boxerro.h"
#include "data/datasettings.h"
#include "designer/formprojeto.h"
#include "designer/product.h"
#include "document/programfiles.h"
#include "document/schedulesettings.h"
#include "platform/base/inifile.h"
#include "platform/base/stringlist.h"
#include "platform/controls/buttons.h"
#include "platform/controls/listbox.h"
#include "platform/controls/showexception.h"
#include "platform/reportengine/previewwindow.h"
#include "platform/translations/languagecontroller.h"
#include "platform/translations/languagemanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

constexpr quint16 kDeleteKey = 46;

QString& settingsFileOverride()
{
    static QString file;
    return file;
}

// A file mask as the scheduler's agent names its files: "*" any text, "?" one character, the
// rest literal (a "[" in a report's name is no character class), without regard to case.
QRegularExpression maskExpression(const QString& mask)
{
    QString pattern;
    for (const QChar c : mask) {
        if (c == QLatin1Char('*'))
            pattern += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            pattern += QLatin1Char('.');
        else
            pattern += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern), QRegularExpression::CaseInsensitiveOption);
}

} // namespace

QString generatedPreviewCaption()
{
    return languageText("BoxGerados", "TituloPrevia", "Previsão de Relatório Gerado # ") + Product::webAddress();
}

TFromGerados::TFromGerados(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("FromGerados"));
    SetCaption(QStringLiteral("Relatórios Gerados"));
    SetBorderIcons(TBorderIcons(biSystemMenu));
    SetPosition(poMainFormCenter);
    SetBounds(0, 0, 560, 360);

    SpeedButton1 = new TSpeedButton(this);
    SpeedButton1->SetName(QStringLiteral("SpeedButton1"));
    SpeedButton1->SetParent(this);
    SpeedButton1->SetCaption(QStringLiteral("&Fechar"));
    SpeedButton1->SetAlign(alBottom);
    SpeedButton1->SetHeight(28);
    SpeedButton1->SetOnClick(TMethod{this, QStringLiteral("SpeedButton1Click")});

    BitBtn1 = new TBitBtn(this);
    BitBtn1->SetName(QStringLiteral("BitBtn1"));
    BitBtn1->SetParent(this);
    BitBtn1->SetVisible(false);
    BitBtn1->SetOnClick(TMethod{this, QStringLiteral("BitBtn1Click")});

    ListBox1 = new TListBox(this);
    ListBox1->SetName(QStringLiteral("ListBox1"));
    ListBox1->SetParent(this);
    ListBox1->SetAlign(alClient);
    ListBox1->SetSorted(true);
    ListBox1->SetOnDblClick(TMethod{this, QStringLiteral("ListBox1DblClick")});
    ListBox1->SetOnKeyDown(TMethod{this, QStringLiteral("ListBox1KeyDown")});

    SetOnShow(TMethod{this, QStringLiteral("FormShow")});
    SetVisible(false);
    auto* translation = new TLanguageController(this, QStringLiteral("BoxGerados"));
    translation->SetName(QStringLiteral("DKLanguageController1"));
}

TFromGerados::~TFromGerados() = default;

QString TFromGerados::settingsFile()
{
    return settingsFileOverride().isEmpty() ? programSettingsFile() : settingsFileOverride();
}

void TFromGerados::setSettingsFile(const QString& file)
{
    settingsFileOverride() = file;
}

int TFromGerados::showForReport(const QString& baseName)
{
    RelatorioSelecionado = baseName;
    return ShowModal();
}

void TFromGerados::FormShow(QObject*)
{
    // Where the agent writes: the same setting, read with the same default.
    const TIniFile ini(settingsFile());
    PastaGerados = ScheduleSettings::read(ini, executableFolder()).generatedFolder;
    BitBtn1Click(BitBtn1);
}

void TFromGerados::BitBtn1Click(QObject*)
{
    TStringList found;
    ArquivosGerados = &found;
    m_visited.clear();
    // No folder set is no folder to search: the list stays empty rather than the search starting
    // at the root of the disk.
    if (!PastaGerados.trimmed().isEmpty()) {
        QString folder = PastaGerados;
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        ProcuraArquivos(folder, RelatorioSelecionado + QStringLiteral("#*.rpf"), true, true);
    }
    ArquivosGerados = nullptr;
    m_visited.clear();
    ListBox1->Items()->Assign(&found);
}

void TFromGerados::ProcuraArquivos(const QString& Folder, const QString& Mask, bool FullPath, bool Recurse)
{
    const QString canonical = QFileInfo(Folder).canonicalFilePath();
    if (canonical.isEmpty() || m_visited.contains(canonical))
        return;
    m_visited.insert(canonical);

    TStringList names;
    ListaArquivosMascara(Folder, Mask, &names);
    if (FullPath) {
        for (int i = 0; i < names.Count(); ++i)
            names.SetStrings(i, Folder + names.Strings(i));
    }
    if (ArquivosGerados)
        JuntaListas(&names, ArquivosGerados);
    if (Recurse) {
        ListaPastas(Folder, &names);
        for (int i = 0; i < names.Count(); ++i)
            ProcuraArquivos(Folder + names.Strings(i) + QLatin1Char('/'), Mask, FullPath, Recurse);
    }
}

void TFromGerados::ListaPastas(const QString& Folder, TStrings* List)
{
    List->Clear();
    // Only real folders: every one below is searched, a name with a dot as well, but a link to a
    // folder is not (one to / would have the search walk the whole disk).
    const QStringList folders = QDir(Folder).entryList(
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
    for (const QString& name : folders)
        List->Add(name);
}

void TFromGerados::ListaArquivosMascara(const QString& Folder, const QString& Mask, TStrings* List)
{
    List->Clear();
    const QRegularExpression mask = maskExpression(Mask);
    const QStringList files = QDir(Folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : files) {
        if (mask.match(name).hasMatch())
            List->Add(name);
    }
}

void TFromGerados::JuntaListas(TStrings* Source, TStrings* Target)
{
    for (int i = 0; i < Source->Count(); ++i)
        Target->Add(Source->Strings(i));
}

void TFromGerados::ListBox1DblClick(QObject*)
{
    const int index = ListBox1->ItemIndex();
    if (index < 0)
        return;
    const QString file = ListBox1->Items()->Strings(index);
    // A damaged or vanished file is the error box naming it; the list stays usable.
    runGuarded([&] { previewFromFile(file, generatedPreviewCaption()); });
}

void TFromGerados::ListBox1KeyDown(QObject*, quint16& Key, TShiftState)
{
    if (Key != kDeleteKey)
        return;
    const int index = ListBox1->ItemIndex();
    if (index < 0)
        return;
    const QString file = ListBox1->Items()->Strings(index);
    // The line goes only with its file: a file that could not be deleted stays listed, with the
    // reason, so the list never shows the disk other than it is.
    QFile target(file);
    if (!target.remove() && QFileInfo::exists(file)) {
        MsgErro(languageText("BoxGerados", "TituloErro", "ERRO"),
                languageText("BoxGerados", "MsgNaoExcluido", "O arquivo \"%1\" não pôde ser excluído: %2")
                    .arg(file, target.errorString()),
                true);
        return;
    }
    ListBox1->Items()->Delete(index);
    ListBox1->Repaint();
    Key = 0;
}

void TFromGerados::SpeedButton1Click(QObject*)
{
    Close();
}
