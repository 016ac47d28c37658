#pragma once

#include "admin/ArchiveProgress.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

struct zip;

namespace varnek::admin {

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

    // Writes entry `index` into the new file `target`, checking its length and checksum.
    // Throws ArchiveError.
    void extract(std::int64_t index, const QString& target, const ProgressSpan& progress) const;
    // The whole entry `index`, at most `limit` bytes. Throws ArchiveError.
    QByteArray read(std::int64_t index, std::int64_t limit) const;

private:
    template <typename Sink>
    void copyEntry(std::int64_t index, Sink&& sink) const;

    zip* archive_ = nullptr;
};

}  // namespace varnek::admin
