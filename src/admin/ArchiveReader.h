#pragma once

#include "admin/ArchiveProgress.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

struct zip;

namespace varnek::admin {

// What an entry may grow to while it is unpacked. Whatever the archive says, an entry never inflates
// beyond the size its header declares.
struct EntryBounds {
    // The entry is one of our table files: its first bytes must be an engine file header, and when
    // that header states the file's size, the entry may not be larger.
    bool tableFile = false;
    // Called now and then with the bytes written so far; returns why the unpack must stop (the
    // target's free space ran short), or an empty text.
    std::function<QString()> spaceProblem;
};

// Reads a zip file entry by entry. Entry names are never used as paths: the caller names every
// file it writes.
class ArchiveReader {
public:
    // Opens `path` read-only, with the zip library's consistency checks. Throws ArchiveError.
    explicit ArchiveReader(const QString& path);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // Every entry name, in archive order.
    QStringList entryNames() const;
    std::uint64_t size(std::int64_t index) const;

    // Writes entry `index` into the new file `target`, checking its length and checksum and
    // keeping within `bounds`. Throws ArchiveError with the reason; `target` is removed then.
    void extract(std::int64_t index, const QString& target, const ProgressSpan& progress,
                 const EntryBounds& bounds = {}) const;
    // The whole entry `index`, at most `limit` bytes. Throws ArchiveError.
    QByteArray read(std::int64_t index, std::int64_t limit) const;
    // The first `count` bytes of entry `index` (fewer when it is shorter); empty when it cannot be
    // read.
    QByteArray head(std::int64_t index, std::int64_t count) const;

private:
    // `firstRead` bytes are read on their own first, so the entry's head can be judged before the
    // rest is inflated.
    template <typename Sink>
    void copyEntry(std::int64_t index, Sink&& sink, std::size_t firstRead = 0) const;

    zip* archive_ = nullptr;
};

}  // namespace varnek::admin
