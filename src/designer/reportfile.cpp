#include "designer/reportfile.h"

#include "data/formdados.h"
#include "designer/formforma.h"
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

void GravaRelatorio(TFormForma& form, QIODevice& stream, ReportWriter writer)
{
    form.SetOnCreate(TMethod{});
    form.SetOnKeyDown(TMethod{});
    form.SetOnMouseDown(TMethod{});
    form.SetOnResize(TMethod{});

    switch (writer) {
    case ReportWriter::SaveToFile:
        form.SetFormStyle(TCustomForm::fsNormal);
        form.applyStoredBounds();
        break;
    case ReportWriter::SaveOnClose:
        form.SetFormStyle(TCustomForm::fsNormal);
        form.applyStoredBounds();
        form.SetVisible(false);
        break;
    case ReportWriter::SaveToRepository:
        if (form.FormStyle() != TCustomForm::fsMDIChild)
            form.SetVisible(false);
        break;
    }

    const auto restore = [&form, writer] {
        form.SetVisible(true);
        form.BindDesignEvents();
        if (writer == ReportWriter::SaveToFile)
            form.SetFormStyle(TCustomForm::fsMDIChild);
        else if (writer == ReportWriter::SaveOnClose)
            form.SetFormStyle(TCustomForm::fsNormal);
    };
    try {
        WriteComponentResource(stream, &form);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    form.Modificado = false;
}

void LeRelatorio(TFormForma& form, QIODevice& stream)
{
    form.DestroyComponents();
    ReadComponentResource(stream, &form);
}

void LeRelatorioOuRestaura(TFormForma& form, const QByteArray& data)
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
    const bool modified = form.Modificado;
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
            form.Modificado = modified;
        } else {
            form.DestroyComponents();
        }
        throw;
    }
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

void GravaRelatorioArquivo(TFormForma& form, const QString& path, const QString& backupExtension, ReportWriter writer)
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
        form.Modificado = true;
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
