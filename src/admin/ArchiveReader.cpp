/*
 * Wraps a read-only libzip archive in which every method addresses an entry by its index, in the
 * order entryNames() lists them. extract() and read() both stream an entry through copyEntry(),
 * which reads in chunks and never lets an entry grow past its declared size. extract() adds a
 * table-header test on the first bytes, periodic free-space checks and progress, and removes its
 * target on any failure. head() reads only a prefix and reports failure as a short or empty result
 * instead of throwing.
 */
#include "admin/ArchiveReader.h"

#include "admin/ArchiveError.h"

#include <QFile>

#include <zip.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace varnek::admin {

namespace {

// Turns the code that zip_open hands back into text, since no archive exists yet to carry the
// error.
QString codeMessage(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

constexpr std::size_t kChunk = 1 << 18;
// How often the free space is looked at again while an entry is written.
constexpr std::uint64_t kSpaceCheckBytes = 16u << 20;

}  // namespace

ArchiveReader::ArchiveReader(const QString& path) {
    int code = 0;
    // ZIP_CHECKCONS makes the library test the archive's directory for consistency on open, so a
    // damaged zip is refused here.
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
        // A name the library cannot give becomes an empty text, which isSafeEntryName() refuses.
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
void ArchiveReader::copyEntry(std::int64_t index, Sink&& sink, std::size_t firstRead) const {
    const std::uint64_t expected = size(index);
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(
        zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0), zip_fclose);
    if (!file) throw ArchiveError(QString::fromUtf8(zip_error_strerror(zip_get_error(archive_))));
    std::vector<char> buffer(kChunk);
    std::uint64_t total = 0;
    for (;;) {
        // Never more than the declared size and one byte: a longer entry is refused at that byte,
        // not after it has inflated to whatever it holds.
        std::uint64_t want = firstRead > 0 && total == 0 ? firstRead : buffer.size();
        // With 1000 bytes declared and 1000 read, want is 1: a 1001st byte throws below, while a
        // read of 0 ends the loop. Before the first byte, want is at most the declared size plus
        // one.
        want = std::min<std::uint64_t>(want, expected - std::min(total, expected) + 1);
        // The library compares the checksum when the entry's end is read.
        const zip_int64_t got = zip_fread(file.get(), buffer.data(), want);
        if (got < 0) throw ArchiveError(QString::fromUtf8(zip_error_strerror(zip_file_get_error(file.get()))));
        if (got == 0) break;
        total += static_cast<std::uint64_t>(got);
        if (total > expected)
            throw ArchiveError(QStringLiteral("entry inflates beyond the %1 bytes the archive declares for it").arg(expected));
        sink(buffer.data(), got, total, expected);
    }
    if (total != expected) throw ArchiveError(QStringLiteral("entry is shorter than its header states"));
}

namespace {

constexpr std::size_t kHeaderSize = 100;

// Why `head`, the first bytes of an entry of `declared` bytes, is not the start of a table file of
// our engine; empty when it is. The header states the page size and, when the change counter
// (offset 24) equals the version-valid-for number (offset 92), the size of the file in pages.
QString tableHeaderProblem(QByteArrayView head, std::uint64_t declared) {
    static const QByteArray magic("SQLite format 3\0", 16);
    if (head.size() < qsizetype(kHeaderSize) || !head.startsWith(magic)) return QStringLiteral("entry is not a table file");
    const auto u8 = [&](int at) { return std::uint32_t(std::uint8_t(head[at])); };
    const auto u32 = [&](int at) { return u8(at) << 24 | u8(at + 1) << 16 | u8(at + 2) << 8 | u8(at + 3); };
    // The page size is the big-endian 16-bit value at offset 16, where 1 stands for 65536; it must
    // be a power of two of at least 512.
    std::uint32_t pageSize = u8(16) << 8 | u8(17);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return QStringLiteral("entry is not a table file (page size %1)").arg(pageSize);
    const std::uint32_t pages = u32(28);
    // For example, 10 pages of 4096 bytes give 40960, so an entry declared as 50000 bytes is
    // refused; a page count of 0 or unequal counters leave the size unchecked.
    if (pages != 0 && u32(24) == u32(92) && declared > std::uint64_t(pages) * pageSize)
        return QStringLiteral("entry of %1 bytes holds a table file of %2 bytes").arg(declared).arg(std::uint64_t(pages) * pageSize);
    return {};
}

}  // namespace

void ArchiveReader::extract(std::int64_t index, const QString& target, const ProgressSpan& progress,
                            const EntryBounds& bounds) const {
    QFile out(target);
    // NewOnly refuses an existing file, so an extract never overwrites anything already at
    // `target`.
    if (!out.open(QIODevice::NewOnly | QIODevice::WriteOnly)) throw ArchiveError(target + QStringLiteral(": ") + out.errorString());
    try {
        const bool checkHead = bounds.tableFile && size(index) > 0;
        std::uint64_t sinceSpaceCheck = 0;
        copyEntry(
            index,
            [&](const char* data, std::int64_t n, std::uint64_t total, std::uint64_t expected) {
                // Only the first call has total equal to n, so the header is judged once, on the
                // 100 bytes read on their own.
                if (checkHead && total == std::uint64_t(n)) {
                    const QString problem = tableHeaderProblem(QByteArrayView(data, n), expected);
                    if (!problem.isEmpty()) throw ArchiveError(problem);
                }
                if (out.write(data, n) != n) throw ArchiveError(target + QStringLiteral(": ") + out.errorString());
                sinceSpaceCheck += std::uint64_t(n);
                // Free space is asked for every 16 MiB written, not after each chunk.
                if (bounds.spaceProblem && sinceSpaceCheck >= kSpaceCheckBytes) {
                    sinceSpaceCheck = 0;
                    if (const QString problem = bounds.spaceProblem(); !problem.isEmpty()) throw ArchiveError(problem);
                }
                if (expected > 0) progress.report(double(total) / double(expected));
            },
            checkHead ? kHeaderSize : 0);
        if (!out.flush()) throw ArchiveError(target + QStringLiteral(": ") + out.errorString());
        out.close();
    } catch (...) {
        // Any failure, including one thrown by the sink, closes and removes the partial file
        // before the exception goes on.
        out.close();
        QFile::remove(target);
        throw;
    }
}

QByteArray ArchiveReader::read(std::int64_t index, std::int64_t limit) const {
    // The declared size is judged before anything is inflated; the sink's test then guards the
    // bytes actually read.
    if (size(index) > static_cast<std::uint64_t>(limit)) throw ArchiveError(QStringLiteral("entry is too large"));
    QByteArray bytes;
    copyEntry(index, [&](const char* data, std::int64_t n, std::uint64_t, std::uint64_t) {
        if (bytes.size() + n > limit) throw ArchiveError(QStringLiteral("entry is too large"));
        bytes.append(data, n);
    });
    return bytes;
}

QByteArray ArchiveReader::head(std::int64_t index, std::int64_t count) const {
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(
        zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0), zip_fclose);
    // Unlike read(), a failure to open gives an empty result, not an exception.
    if (!file) return {};
    QByteArray bytes(count, '\0');
    qsizetype have = 0;
    while (have < count) {
        const zip_int64_t got = zip_fread(file.get(), bytes.data() + have, zip_uint64_t(count - have));
        // An error or the entry's end stops the loop; the buffer is then cut to what was read.
        if (got <= 0) break;
        have += qsizetype(got);
    }
    bytes.truncate(have);
    return bytes;
}

}  // namespace varnek::admin
