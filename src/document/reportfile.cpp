#include "document/reportfile.h"

#include "data/formdados.h"
#include "document/reportform.h"
#include "platform/base/componentresource.h"
#include "platform/base/errors.h"
#include "platform/base/reader.h"
#include "platform/base/wholefile.h"
#include "platform/controls/dialogs.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

namespace {
// The extension whose files get a backup, compared upper-cased.
const QString kReportExtension = QStringLiteral(".QVX");
constexpr int kExtensionLength = 4;
}

void GravaRelatorio(TReportForm& form, QIODevice& stream, ReportWriter writer)
{
    const quint64 written = form.edits().revision();
    // The window's own events and, per writer, its style, visibility and bounds are stored as the
    // writer says instead of as the live window has them.
    QHash<QByteArray, QVariant> stored;
    for (const char* windowEvent : {"OnCreate", "OnKeyDown", "OnMouseDown", "OnResize"})
        stored.insert(windowEvent, QVariant());
    const auto storeStyle = [&stored](TCustomForm::TFormStyle style, bool visible) {
        stored.insert("FormStyle", QVariant::fromValue(style));
        stored.insert("Visible", visible);
    };
    const auto storeBounds = [&stored, &form] {
        const QRect bounds = form.storedBounds();
        stored.insert("Left", qint32(bounds.x()));
        stored.insert("Top", qint32(bounds.y()));
        stored.insert("Width", qint32(bounds.width()));
        stored.insert("Height", qint32(bounds.height()));
    };
    switch (writer) {
    case ReportWriter::SaveToFile:
        storeStyle(TCustomForm::fsNormal, true);
        storeBounds();
        break;
    case ReportWriter::SaveOnClose:
        storeStyle(TCustomForm::fsNormal, false);
        storeBounds();
        break;
    case ReportWriter::SaveToRepository:
        if (form.FormStyle() != TCustomForm::fsMDIChild)
            stored.insert("Visible", false);
        break;
    }

    const auto leaveStyle = [&form, writer] {
        form.SetVisible(true);
        if (writer == ReportWriter::SaveToFile)
            form.SetFormStyle(TCustomForm::fsMDIChild);
        else if (writer == ReportWriter::SaveOnClose)
            form.SetFormStyle(TCustomForm::fsNormal);
    };
    try {
        WriteComponentResource(stream, &form, stored);
    } catch (...) {
        leaveStyle();
        throw;
    }
    leaveStyle();
    form.edits().markSaved(written);
}

void LeRelatorio(TReportForm& form, QIODevice& stream)
{
    form.DestroyComponents();
    ReadComponentResource(stream, &form);
}

void LeRelatorioOuRestaura(TReportForm& form, const QByteArray& data)
{
    QBuffer before;
    before.open(QIODevice::WriteOnly);
    bool kept = true;
    try {
        WriteComponentResource(before, &form);
    } catch (const EComponentModelError&) {
        // A form that cannot be written cannot be kept aside either; it is read over all the same.
        kept = false;
    }
    const QString name = form.Name();
    QBuffer in;
    in.setData(data);
    in.open(QIODevice::ReadOnly);
    try {
        LeRelatorio(form, in);
    } catch (...) {
        if (kept) {
            before.close();
            before.open(QIODevice::ReadOnly);
            LeRelatorio(form, before);
            form.SetName(name);
        } else {
            form.DestroyComponents();
        }
        throw;
    }
}

QByteArray readReportFile(const QString& path)
{
    QString error;
    std::optional<QByteArray> bytes = readWholeFile(path, &error);
    if (!bytes)
        throw EFilerError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, error));
    return std::move(*bytes);
}

QByteArray GravaDesign(TReportForm& form)
{
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    WriteComponentResource(stream, &form);
    return stream.data();
}

void RestauraDesign(TReportForm& form, const QByteArray& design)
{
    const QString name = form.Name();
    const QRect storedBounds = form.storedBounds();
    LeRelatorioOuRestaura(form, design);
    form.SetName(name);
    form.setStoredBounds(storedBounds);
}

void findDataModuleReferences()
{
    TReader::SetGlobalComponentFinder([](const QString& name) -> TComponent* {
        if (FormDados() && name.compare(FormDados()->Name(), Qt::CaseInsensitive) == 0)
            return FormDados();
        return nullptr;
    });
}

void CopiaRelatorioAntigo(const QString& path, const QString& backupExtension)
{
    if (!QFileInfo::exists(path) || path.right(kExtensionLength).toUpper() != kReportExtension)
        return;
    const QString backup = path.left(path.size() - kExtensionLength) + backupExtension;
    // The old report is copied, not moved: it stays in place until the new one is complete. The
    // copy replaces the old backup only once it is whole on the disk.
    QString error;
    const std::optional<QByteArray> old = readWholeFile(path, &error);
    if (!old || !writeWholeFile(backup, *old, &error))
        throw EFilerError(QStringLiteral("Cannot create the backup %1 of %2: %3").arg(backup, path, error));
    // ".bak" and ".BAK" name one file on the system the report files come from; here they would be
    // two, so the backup of this report under the other case of its extension is removed once
    // the backup is made. The name before the extension is compared exactly: "CASO.bak" is the
    // backup of another report than "caso.qvx".
    const QFileInfo backupInfo(backup);
    QDir dir = backupInfo.absoluteDir();
    const QString wanted = backupInfo.fileName();
    const QString stem = wanted.left(wanted.size() - backupExtension.size());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const bool otherCase = name != wanted && name.size() == wanted.size() && name.startsWith(stem)
                               && name.mid(stem.size()).compare(backupExtension, Qt::CaseInsensitive) == 0;
        if (otherCase && !dir.remove(name))
            throw EFilerError(QStringLiteral("Cannot remove the old backup %1").arg(dir.filePath(name)));
    }
}

void GravaRelatorioArquivo(TReportForm& form, const QString& path, const QString& backupExtension, ReportWriter writer)
{
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    GravaRelatorio(form, stream, writer);
    // The new report is whole on the disk before the backup is made, and the backup before the
    // report replaces the old one: a failure at any step (a full disk) leaves both as they were.
    SafeFileWriter file(path);
    try {
        if (!file.prepare(stream.data()))
            throw EFilerError(QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString()));
        CopiaRelatorioAntigo(path, backupExtension);
        if (!file.commit())
            throw EFilerError(QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString()));
    } catch (...) {
        form.edits().forgetSaved();
        throw;
    }
}

void registerReportFileTypes()
{
    TOpenDialog::registerFileType(QStringLiteral("qvx"), QStringLiteral("Relatório Tessary"));
    TOpenDialog::registerFileType(QStringLiteral("lqe"), QStringLiteral("Relatório Tessary"));
    TOpenDialog::registerFileType(QStringLiteral("rqz"), QStringLiteral("Modelo Tessary"));
    TOpenDialog::registerFileType(QStringLiteral("rpf"), QStringLiteral("Relatório preparado Tessary"));
}
