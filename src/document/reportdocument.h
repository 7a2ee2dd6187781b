#pragma once

#include "document/reportfile.h"
#include "document/reportform.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

// The open report as a document, whatever window shows it: its root component (the report form),
// the file it was read from and is saved to, and the reading and writing of its stream. The
// designer's session holds one for the report on screen; the report agent makes one of its own.
// Reading keeps the report that was there when the new one cannot be read; writing leaves the
// window that shows the root as it is.
class ReportDocument : public QObject
{
    Q_OBJECT

public:
    explicit ReportDocument(QObject* parent = nullptr) : QObject(parent) {}

    // The root, or null while no report is open. Guarded: a root freed by its owner reads as null.
    TReportForm* root() const { return m_root; }
    // Whoever creates or opens a root hands it over here; a root that closes for good hands over
    // null.
    void setRoot(TReportForm* root) { m_root = root; }

    // The report's file; empty for a new report that was never saved.
    const QString& file() const { return m_file; }
    void setFile(const QString& path) { m_file = path; }

    // Reads the report stream `data` into the root, which is then as the stream holds it
    // (unmodified); a stream that cannot be read leaves the root as it was and its error
    // propagates.
    void read(const QByteArray& data)
    {
        LeRelatorioOuRestaura(*m_root, data);
        m_root->edits().markSaved();
    }
    // Reads the report file `path` into the root as `read` does; its file becomes the document's
    // only once it was read. Raises EFilerError naming a file that is missing or cannot be read.
    void readFile(const QString& path);
    // The report as the stream `writer` stores (the repository's row).
    QByteArray write(ReportWriter writer);
    // Saves the report into `path` with the file writers' steps (GravaRelatorioArquivo).
    void save(const QString& path, const QString& backupExtension, ReportWriter writer)
    {
        GravaRelatorioArquivo(*m_root, path, backupExtension, writer);
    }

private:
    QPointer<TReportForm> m_root;
    QString m_file;
};
