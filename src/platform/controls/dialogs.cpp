#include "platform/controls/dialogs.h"

#include "platform/base/eventdispatch.h"
#include "platform/controls/userservices.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QPrintDialog>
#include <QRegularExpression>

using namespace Controls;

TCommonDialog::TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}

void TCommonDialog::setRunner(Runner r)
{
    userServices().commonDialog = std::move(r);
}

bool TCommonDialog::Execute()
{
    fireEvent(m_onShow, this);
    const auto& runner = userServices().commonDialog;
    const bool accepted = runner ? runner(*this) : runModal();
    fireEvent(m_onClose, this);
    return accepted;
}

bool TCommonDialog::runModal()
{
    return false;
}

// ---- TOpenDialog -------------------------------------------------------------------------

TOpenDialog::TOpenDialog(TComponent* AOwner) : TCommonDialog(AOwner)
{
    m_files = new TStringList(this);
}

QStringList TOpenDialog::toQtFilters(const QString& filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        QString patterns = parts.at(i + 1).trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the last parentheses; a description that already ends with
        // them ("Relatorio (*.qvx)") is shown as it is rather than with them twice.
        const QString suffix = QStringLiteral("(%1)").arg(patterns);
        out.append(description.endsWith(suffix) ? description : QStringLiteral("%1 %2").arg(description, suffix));
    }
    return out;
}

QString TOpenDialog::withDefaultExt(const QString& fileName) const
{
    if (fileName.isEmpty() || m_defaultExt.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    QString ext = m_defaultExt;
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    return fileName + QLatin1Char('.') + ext;
}

QString TOpenDialog::singleExtensionOf(const QString& nameFilter)
{
    // The patterns are in the last parentheses ("PDF document (*.pdf)"), or the whole text.
    QString patterns = nameFilter;
    const qsizetype open = nameFilter.lastIndexOf(QLatin1Char('('));
    if (open >= 0 && nameFilter.endsWith(QLatin1Char(')')))
        patterns = nameFilter.mid(open + 1, nameFilter.size() - open - 2);
    static const QRegularExpression plain(QStringLiteral("^\\*\\.([A-Za-z0-9_]+)$"));
    const QRegularExpressionMatch match = plain.match(patterns.trimmed());
    return match.hasMatch() ? match.captured(1) : QString();
}

namespace {
// Kinds of file the program itself names, by lower-case extension.
QHash<QString, QString>& registeredFileTypes()
{
    static QHash<QString, QString> types;
    return types;
}

// What a file dialog shows for a file of a kind the dialog or the program names: that type, and
// the plain file picture. Left to the desktop's guess from the first bytes, a report (whose
// resource marker begins like a JPEG file) was listed as a JPEG picture.
class NamedFileTypes : public QFileIconProvider
{
public:
    // `types`: description by lower-case extension.
    explicit NamedFileTypes(QHash<QString, QString> types) : m_types(std::move(types)) {}

    QString type(const QFileInfo& info) const override
    {
        const QString named = info.isFile() ? m_types.value(info.suffix().toLower()) : QString();
        return named.isEmpty() ? QFileIconProvider::type(info) : named;
    }
    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isFile() && m_types.contains(info.suffix().toLower()))
            return QFileIconProvider::icon(QFileIconProvider::File);
        return QFileIconProvider::icon(info);
    }
    using QFileIconProvider::icon;

private:
    QHash<QString, QString> m_types;
};
} // namespace

QHash<QString, QString> TOpenDialog::fileTypesOf(const QString& filter)
{
    QHash<QString, QString> types;
    static const QRegularExpression patternsAtEnd(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i);
        description.remove(patternsAtEnd);
        description = description.trimmed();
        if (description.isEmpty())
            continue;
        for (const QString& pattern : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString extension = singleExtensionOf(pattern).toLower();
            if (!extension.isEmpty() && !types.contains(extension))
                types.insert(extension, description);
        }
    }
    return types;
}

void TOpenDialog::registerFileType(const QString& extension, const QString& description)
{
    registeredFileTypes().insert(extension.toLower(), description);
}

QHash<QString, QString> TOpenDialog::fileTypes() const
{
    QHash<QString, QString> types = registeredFileTypes();
    types.insert(fileTypesOf(m_filter));
    return types;
}

bool TOpenDialog::runModal()
{
    // Declared before the dialog, which uses it until it is gone.
    NamedFileTypes types(fileTypes());
    QFileDialog dialog(nullptr, m_title);
    dialog.setIconProvider(&types);
    dialog.setAcceptMode(isSaveDialog() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (isSaveDialog())
        dialog.setFileMode(QFileDialog::AnyFile);
    else
        dialog.setFileMode(m_options.testFlag(ofAllowMultiSelect) ? QFileDialog::ExistingFiles
                                                                  : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !m_options.testFlag(ofOverwritePrompt));
    const QStringList filters = toQtFilters(m_filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.value(std::max(0, m_filterIndex - 1)));
    }
    if (!m_initialDir.isEmpty())
        dialog.setDirectory(m_initialDir);
    // As the desktop's own save dialog does, a name typed without an extension takes the one of the
    // chosen file type when that type names a single one, and DefaultExt only otherwise: "pedidos"
    // saved as "PDF (*.pdf)" must become pedidos.pdf, not pedidos.<DefaultExt>.
    if (!m_defaultExt.isEmpty() || isSaveDialog()) {
        const auto followType = [&dialog, this](const QString& nameFilter) {
            const QString typed = singleExtensionOf(nameFilter);
            dialog.setDefaultSuffix(typed.isEmpty() ? m_defaultExt : typed);
        };
        followType(dialog.selectedNameFilter());
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, followType);
    }
    if (!m_fileName.isEmpty())
        dialog.selectFile(m_fileName);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    m_files->setStringList(chosen);
    m_fileName = chosen.first();
    const int index = int(filters.indexOf(dialog.selectedNameFilter()));
    if (index >= 0)
        m_filterIndex = index + 1;
    return true;
}

TSaveDialog::TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}

// ---- Other dialogs -----------------------------------------------------------------------

TFontDialog::TFontDialog(TComponent* AOwner) : TCommonDialog(AOwner)
{
    m_font = new TFont(this);
}

bool TFontDialog::runModal()
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, m_font->toQFont());
    if (!ok)
        return false;
    m_font->SetName(chosen.family());
    m_font->SetSize(chosen.pointSize());
    TFont::TFontStyles style;
    style.setFlag(TFont::fsBold, chosen.bold());
    style.setFlag(TFont::fsItalic, chosen.italic());
    style.setFlag(TFont::fsUnderline, chosen.underline());
    style.setFlag(TFont::fsStrikeOut, chosen.strikeOut());
    m_font->SetStyle(style);
    return true;
}

TColorDialog::TColorDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

bool TColorDialog::runModal()
{
    const QColor chosen = QColorDialog::getColor(m_color.toQColor());
    if (!chosen.isValid())
        return false;
    m_color = TColor::fromQColor(chosen);
    return true;
}

TPrintDialog::TPrintDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

TPrinterSetupDialog::TPrinterSetupDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

bool TPrinterSetupDialog::runModal()
{
    // Without a printer to set up there is nothing to choose for.
    if (!m_printer)
        return false;
    QPrintDialog dialog(m_printer);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    return dialog.exec() == QDialog::Accepted;
}

TFindDialog::TFindDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

bool TFindDialog::runModal()
{
    bool ok = false;
    const QString text = QInputDialog::getText(nullptr, QStringLiteral("Find"), QStringLiteral("Find what:"),
                                               QLineEdit::Normal, m_findText, &ok);
    if (!ok)
        return false;
    m_findText = text;
    fireEvent(m_onFind, this);
    return true;
}

TReplaceDialog::TReplaceDialog(TComponent* AOwner) : TFindDialog(AOwner) {}
