#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zip.h>

// One entry of a zip file (an xlsx's sheet or styles), read whole; empty when the file or the
// entry is missing. A test that includes it links libzip.
inline QByteArray zipEntry(const QString& path, const char* name)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return QByteArray();
    QByteArray out;
    if (zip_file_t* entry = zip_fopen(archive, name, 0)) {
        char buffer[4096];
        zip_int64_t n;
        while ((n = zip_fread(entry, buffer, sizeof buffer)) > 0)
            out.append(buffer, qsizetype(n));
        zip_fclose(entry);
    }
    zip_close(archive);
    return out;
}
