/*
 * Builds a zip archive in memory holding one deflated file, using libzip functions looked up at
 * run time rather than linked. zipLibrary binds the functions once and caches the table together
 * with any binding error. zipSingleFile asks it for the table and writes the entry into a growing
 * buffer source. Closing the archive makes libzip write the whole archive into that source, and
 * the finished bytes are then copied out. Every failure path frees what libzip handed out and
 * reports through the caller's optional error text.
 */
#include "platform/mail/ziparchive.h"

#include "platform/base/lazylibrary.h"

#include <zip.h>

namespace {

// The functions of libzip the archive is written with, bound when the first archive is made.
struct Zip {
    // Each pointer takes the exact type of the libzip function it is bound to, so calls through it
    // are type-checked as direct calls would be.
    decltype(&::zip_error_init) errorInit = nullptr;
    decltype(&::zip_error_fini) errorFini = nullptr;
    decltype(&::zip_error_strerror) errorStrerror = nullptr;
    decltype(&::zip_strerror) strerror = nullptr;
    decltype(&::zip_source_buffer_create) sourceBufferCreate = nullptr;
    decltype(&::zip_source_buffer) sourceBuffer = nullptr;
    decltype(&::zip_source_keep) sourceKeep = nullptr;
    decltype(&::zip_source_free) sourceFree = nullptr;
    decltype(&::zip_source_stat) sourceStat = nullptr;
    decltype(&::zip_source_open) sourceOpen = nullptr;
    decltype(&::zip_source_read) sourceRead = nullptr;
    decltype(&::zip_source_close) sourceClose = nullptr;
    decltype(&::zip_open_from_source) openFromSource = nullptr;
    decltype(&::zip_file_add) fileAdd = nullptr;
    decltype(&::zip_set_file_compression) setFileCompression = nullptr;
    decltype(&::zip_file_set_mtime) fileSetMtime = nullptr;
    decltype(&::zip_close) close = nullptr;
    decltype(&::zip_discard) discard = nullptr;
    // Holds the library's error text after binding; zipLibrary treats the table as usable only
    // when this is empty.
    QString error;
};

// Null, with the reason in `error`, when the library or one of its functions is missing.
const Zip* zipLibrary(QString* error)
{
    // The static's initialiser runs once per process, so a library that is missing at the first
    // call stays reported as missing on every later call. `error` must not be null, since it is
    // always written.
    static const Zip functions = [] {
        static LazyLibrary library(QStringLiteral(TESSARY_LIBZIP_LIBRARY));
        Zip f;
        library.bind(f.errorInit, "zip_error_init");
        library.bind(f.errorFini, "zip_error_fini");
        library.bind(f.errorStrerror, "zip_error_strerror");
        library.bind(f.strerror, "zip_strerror");
        library.bind(f.sourceBufferCreate, "zip_source_buffer_create");
        library.bind(f.sourceBuffer, "zip_source_buffer");
        library.bind(f.sourceKeep, "zip_source_keep");
        library.bind(f.sourceFree, "zip_source_free");
        library.bind(f.sourceStat, "zip_source_stat");
        library.bind(f.sourceOpen, "zip_source_open");
        library.bind(f.sourceRead, "zip_source_read");
        library.bind(f.sourceClose, "zip_source_close");
        library.bind(f.openFromSource, "zip_open_from_source");
        library.bind(f.fileAdd, "zip_file_add");
        library.bind(f.setFileCompression, "zip_set_file_compression");
        library.bind(f.fileSetMtime, "zip_file_set_mtime");
        library.bind(f.close, "zip_close");
        library.bind(f.discard, "zip_discard");
        f.error = library.errorString();
        return f;
    }();
    *error = functions.error;
    return functions.error.isEmpty() ? &functions : nullptr;
}

} // namespace

std::optional<QByteArray> zipSingleFile(const QString& entryName, const QByteArray& data, QString* error,
                                        const QDateTime& modified)
{
    QString missing;
    const Zip* zip = zipLibrary(&missing);
    if (!zip) {
        if (error)
            *error = QStringLiteral("The zip archive could not be made: %1").arg(missing);
        return std::nullopt;
    }
    const auto zipErrorText = [zip](zip_error_t* e) { return QString::fromUtf8(zip->errorStrerror(e)); };
    // zerror collects the errors of the calls that take one; errorFini releases it on every
    // return, either through fail or at the end.
    zip_error_t zerror;
    zip->errorInit(&zerror);
    auto fail = [&](const QString& what) -> std::optional<QByteArray> {
        if (error)
            *error = QStringLiteral("The zip archive could not be made: %1").arg(what);
        zip->errorFini(&zerror);
        return std::nullopt;
    };

    // The archive is written into a growing buffer source that stays ours after zip_close.
    zip_source_t* target = zip->sourceBufferCreate(nullptr, 0, 0, &zerror);
    if (!target)
        return fail(zipErrorText(&zerror));
    // zip_open_from_source takes over the source, and closing the archive releases it; the extra
    // reference taken here keeps the buffer, with the written archive in it, alive until the final
    // sourceFree.
    zip->sourceKeep(target);
    zip_t* archive = zip->openFromSource(target, ZIP_TRUNCATE, &zerror);
    if (!archive) {
        zip->sourceFree(target);
        return fail(zipErrorText(&zerror));
    }
    // A freep of 0 makes libzip read `data` in place without freeing it; this holds because the
    // archive is closed before this function returns.
    zip_source_t* content = zip->sourceBuffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
    const QByteArray name = entryName.toUtf8();
    zip_int64_t index = content ? zip->fileAdd(archive, name.constData(), content, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
        // When fileAdd refused the source it stays ours to free; when the source was never made
        // there is nothing to free.
        if (content)
            zip->sourceFree(content);
        const QString what = QString::fromUtf8(zip->strerror(archive));
        zip->discard(archive);
        zip->sourceFree(target);
        return fail(what);
    }
    // Method and level are only recorded on the entry here; the deflating happens when zip_close
    // writes the archive.
    zip->setFileCompression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    const QDateTime when = modified.isValid() ? modified : QDateTime::currentDateTime();
    zip->fileSetMtime(archive, zip_uint64_t(index), time_t(when.toSecsSinceEpoch()), 0);
    // zip_close writes the whole archive into `target`; on failure the archive is still open, so
    // it must be discarded.
    if (zip->close(archive) != 0) {
        const QString what = QString::fromUtf8(zip->strerror(archive));
        zip->discard(archive);
        zip->sourceFree(target);
        return fail(what);
    }

    QByteArray out;
    zip_stat_t st;
    // The buffer source must be opened before it can be read; the stat gives the archive's size,
    // so one read fills `out` exactly.
    bool ok = zip->sourceStat(target, &st) == 0 && zip->sourceOpen(target) == 0;
    if (ok) {
        out.resize(qsizetype(st.size));
        ok = zip->sourceRead(target, out.data(), st.size) == zip_int64_t(st.size);
        zip->sourceClose(target);
    }
    // Drops the reference taken with sourceKeep, freeing the buffer on every path past the close.
    zip->sourceFree(target);
    if (!ok)
        return fail(QStringLiteral("reading the finished archive failed"));
    zip->errorFini(&zerror);
    return out;
}
