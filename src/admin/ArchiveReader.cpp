#include "admin/ArchiveReader.h"

#include "admin/ArchiveError.h"

#include <QFile>

#include <zip.h>

#include <memory>
#include <vector>

namespace varnek::admin {

namespace {

QString codeMessage(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

constexpr std::size_t kChunk = 1 << 18;

}  // namespace

ArchiveReader::ArchiveReader(const QString& path) {
    int code = 0;
    archive_ = zip_open(path.toUtf8().constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive_) throw ArchiveError(codeMessage(code));
}

ArchiveReader::~ArchiveReader() {
    if (archive_) zip_discard(archive_);
}

QStringList ArchiveReader::entryNames() const {
    QStringList names;
    const zip_int64_t n = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        names << (name ? QString::fromUtf8(name) : QString());
    }
    return names;
}

std::uint64_t ArchiveReader::size(std::int64_t index) const {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return 0;
    return st.size;
}

template <typename Sink>
void ArchiveReader::copyEntry(std::int64_t index, Sink&& sink) const {
    const std::uint64_t expected = size(index);
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(
        zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0), zip_fclose);
    if (!file) throw ArchiveError(QString::fromUtf8(zip_error_strerror(zip_get_error(archive_))));
    std::vector<char> buffer(kChunk);
    std::uint64_t total = 0;
    for (;;) {
        // The library compares the checksum when the entry's end is read.
        const zip_int64_t got = zip_fread(file.get(), buffer.data(), buffer.size());
        if (got < 0) throw ArchiveError(QString::fromUtf8(zip_error_strerror(zip_file_get_error(file.get()))));
        if (got == 0) break;
        total += static_cast<std::uint64_t>(got);
        sink(buffer.data(), got, total, expected);
    }
    if (total != expected) throw ArchiveError(QStringLiteral("entry is shorter than its header states"));
}

void ArchiveReader::extract(std::int64_t index, const QString& target, const ProgressSpan& progress) const {
    QFile out(target);
    if (!out.open(QIODevice::NewOnly | QIODevice::WriteOnly)) throw ArchiveError(target + QStringLiteral(": ") + out.errorString());
    copyEntry(index, [&](const char* data, std::int64_t n, std::uint64_t total, std::uint64_t expected) {
        if (out.write(data, n) != n) throw ArchiveError(target + QStringLiteral(": ") + out.errorString());
        if (expected > 0) progress.report(double(total) / double(expected));
    });
    if (!out.flush()) throw ArchiveError(target + QStringLiteral(": ") + out.errorString());
    out.close();
}

QByteArray ArchiveReader::read(std::int64_t index, std::int64_t limit) const {
    if (size(index) > static_cast<std::uint64_t>(limit)) throw ArchiveError(QStringLiteral("entry is too large"));
    QByteArray bytes;
    copyEntry(index, [&](const char* data, std::int64_t n, std::uint64_t, std::uint64_t) {
        if (bytes.size() + n > limit) throw ArchiveError(QStringLiteral("entry is too large"));
        bytes.append(data, n);
    });
    return bytes;
}

}  // namespace varnek::admin
