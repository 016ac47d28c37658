/*
 * Writes a new zip at archivePath from files on disk, each under its given entry name. The loop
 * only registers the entries; libzip reads and deflates the files when zip_close runs, which is
 * why progress is hooked up just before it. On any failure the archive is discarded instead of
 * closed.
 */
#include "admin/ArchiveWriter.h"

#include "admin/ArchiveError.h"

#include <zip.h>

namespace varnek::admin {

namespace {

constexpr zip_uint32_t kDeflateLevel = 1;

void reportProgress(zip_t*, double fraction, void* span) {
    // The state pointer is the caller's ProgressSpan, which lives until zip_close returns.
    static_cast<const ProgressSpan*>(span)->report(fraction);
}

QString zipMessage(zip_t* archive) { return QString::fromUtf8(zip_error_strerror(zip_get_error(archive))); }

}  // namespace

int ArchiveWriter::write(const QString& archivePath, const std::vector<File>& files, const ProgressSpan& progress) {
    int code = 0;
    zip_t* archive = zip_open(archivePath.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw ArchiveError(text);
    }
    int added = 0;
    for (const File& f : files) {
        // A length of -1 takes the file from offset 0 to its end.
        zip_source_t* source = zip_source_file(archive, f.path.toUtf8().constData(), 0, -1);
        if (!source) {
            const QString text = zipMessage(archive);
            zip_discard(archive);
            throw ArchiveError(f.path + QStringLiteral(": ") + text);
        }
        const zip_int64_t index =
            zip_file_add(archive, f.entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // After a failed add the source still belongs to the caller and must be freed here.
            zip_source_free(source);
            const QString text = zipMessage(archive);
            zip_discard(archive);
            throw ArchiveError(f.entryName + QStringLiteral(": ") + text);
        }
        // The waveforms barely shrink beyond what the fastest level gets; the higher levels only
        // make a large export take several times as long.
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, kDeflateLevel);
        ++added;
    }
    // The files are read and compressed only now.
    zip_register_progress_callback_with_state(archive, 0.005, reportProgress, nullptr,
                                              const_cast<ProgressSpan*>(&progress));
    if (zip_close(archive) != 0) {
        const QString text = zipMessage(archive);
        zip_discard(archive);
        throw ArchiveError(text);
    }
    return added;
}

}  // namespace varnek::admin
