#include "platform/mail/ziparchive.h"

#include <zip.h>

namespace {
QString zipErrorText(zip_error_t* error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}
}

std::optional<QByteArray> zipSingleFile(const QString& entryName, const QByteArray& data, QString* error,
                                        const QDateTime& modified)
{
    zip_error_t zerror;
    zip_error_init(&zerror);
    auto fail = [&](const QString& what) -> std::optional<QByteArray> {
        if (error)
            *error = QStringLiteral("The zip archive could not be made: %1").arg(what);
        zip_error_fini(&zerror);
        return std::nullopt;
    };

    // The archive is written into a growing buffer source that stays ours after zip_close.
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &zerror);
    if (!target)
        return fail(zipErrorText(&zerror));
    zip_source_keep(target);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &zerror);
    if (!archive) {
        zip_source_free(target);
        return fail(zipErrorText(&zerror));
    }
    zip_source_t* content = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
    const QByteArray name = entryName.toUtf8();
    zip_int64_t index = content ? zip_file_add(archive, name.constData(), content, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
        if (content)
            zip_source_free(content);
        const QString what = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        zip_source_free(target);
        return fail(what);
    }
    zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    const QDateTime when = modified.isValid() ? modified : QDateTime::currentDateTime();
    zip_file_set_mtime(archive, zip_uint64_t(index), time_t(when.toSecsSinceEpoch()), 0);
    if (zip_close(archive) != 0) {
        const QString what = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        zip_source_free(target);
        return fail(what);
    }

    QByteArray out;
    zip_stat_t st;
    bool ok = zip_source_stat(target, &st) == 0 && zip_source_open(target) == 0;
    if (ok) {
        out.resize(qsizetype(st.size));
        ok = zip_source_read(target, out.data(), st.size) == zip_int64_t(st.size);
        zip_source_close(target);
    }
    zip_source_free(target);
    if (!ok)
        return fail(QStringLiteral("reading the finished archive failed"));
    zip_error_fini(&zerror);
    return out;
}
