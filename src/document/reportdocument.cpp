/*
 * Reads a file's bytes into the root before adopting its path, and writes the root into a memory
 * buffer whose bytes are returned.
 */
#include "document/reportdocument.h"

#include <QBuffer>

void ReportDocument::readFile(const QString& path)
{
    read(readReportFile(path));
    m_file = path;
}

QByteArray ReportDocument::write(ReportWriter writer)
{
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    GravaRelatorio(*m_root, stream, writer);
    return stream.data();
}
