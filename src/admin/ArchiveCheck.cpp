#include "admin/ArchiveCheck.h"

#include "admin/ArchiveCompanions.h"
#include "admin/ArchiveEntries.h"
#include "admin/ArchiveError.h"
#include "admin/ArchiveReader.h"
#include "db/ArchiveTableCopy.h"
#include "db/ArchiveTableFile.h"
#include "db/DbError.h"
#include "db/ParadoxTableCopy.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>

namespace varnek::admin {

namespace {

// Companions are a few lines; anything larger is not one.
constexpr std::int64_t kCompanionLimit = 1 << 20;

// Where the eight entries sit in the archive.
struct Located {
    std::map<QString, std::int64_t> index;  // entry name -> archive index
    QString problem;
};

Located locate(const ArchiveReader& reader) {
    Located found;
    const QStringList names = reader.entryNames();
    for (const QString& name : names)
        if (!isSafeEntryName(name))
            return {{}, QStringLiteral("The archive holds the entry \"%1\", which is not a bare file name.").arg(name)};
    for (const ArchiveEntry& e : archiveEntries()) {
        const QString wanted = QString::fromLatin1(e.name);
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (names[i].compare(wanted, Qt::CaseInsensitive) != 0) continue;
            if (found.index.count(wanted))
                return {{}, QStringLiteral("%1 is in the archive more than once.").arg(wanted)};
            found.index[wanted] = i;
        }
        if (!found.index.count(wanted)) return {{}, QStringLiteral("%1 is missing from the archive.").arg(wanted)};
    }
    return found;
}

// Whether the arrester table of the archive is a Paradox table (an earlier installation's export)
// rather than one of ours: its header names a table file type and a block size.
bool isParadoxArchive(const ArchiveReader& reader, const Located& located) {
    const QByteArray head = reader.head(located.index.at(entryName(db::Table::Arrester)), 0x58);
    if (head.size() < 0x58 || head.startsWith("SQLite format 3")) return false;
    const int type = std::uint8_t(head[4]);
    const int blockKiB = std::uint8_t(head[5]);
    const int headerSize = std::uint8_t(head[2]) | std::uint8_t(head[3]) << 8;
    return (type == 0 || type == 2) && headerSize >= 0x58 &&
           (blockKiB == 1 || blockKiB == 2 || blockKiB == 3 || blockKiB == 4 || blockKiB == 8 || blockKiB == 16 || blockKiB == 32);
}

std::int64_t freeOnDisk(const QString& dir) { return QStorageInfo(dir).bytesAvailable(); }

QString megabytes(std::int64_t bytes) { return QString::number(double(bytes) / double(1 << 20), 'f', 1) + QStringLiteral(" MB"); }

// The files an unpack made in the target, removed unless it passes.
class Written {
public:
    ~Written() {
        if (kept_) return;
        for (const QString& p : paths_) {
            QFile::remove(p);
            QFile::remove(p + QStringLiteral("-journal"));
        }
    }
    void add(const QString& path) { paths_ << path; }
    void keep() { kept_ = true; }

private:
    QStringList paths_;
    bool kept_ = false;
};

}  // namespace

QString ArchiveCheck::glance(const QString& archivePath) {
    try {
        const ArchiveReader reader(archivePath);
        const Located located = locate(reader);
        if (!located.problem.isEmpty()) return located.problem;
        if (isParadoxArchive(reader, located)) return {};
        static const QByteArray magic("SQLite format 3\0", 16);
        for (db::Table t : archivedTables()) {
            const QString name = entryName(t);
            if (!reader.head(located.index.at(name), magic.size()).startsWith(magic))
                // Worded as the unpack words it, which would find the same.
                return QStringLiteral("%1 cannot be unpacked: entry is not a table file.").arg(name);
        }
        return {};
    } catch (const ArchiveError& e) {
        return QStringLiteral("The file is not a readable zip archive (%1).").arg(e.text());
    }
}

QString ArchiveCheck::unpack(const QString& archivePath, const QString& targetDir, Depth depth,
                            const ProgressSpan& progress, const FreeSpace& freeSpace) {
    const QDir target(targetDir);
    const FreeSpace freeBytes = freeSpace ? freeSpace : FreeSpace(freeOnDisk);
    Written written;
    try {
        const ArchiveReader reader(archivePath);
        const Located located = locate(reader);
        if (!located.problem.isEmpty()) return located.problem;

        // Each table is on disk twice at the end, as archived and as copied; the companions are
        // read into memory. Refused before anything is written when that cannot fit.
        std::uint64_t totalBytes = 0;
        for (db::Table t : archivedTables()) totalBytes += reader.size(located.index.at(entryName(t)));
        const std::int64_t needed = std::int64_t(std::min<std::uint64_t>(totalBytes, std::uint64_t(1) << 60)) * 2 + kSpaceMargin;
        if (const std::int64_t available = freeBytes(targetDir); available < needed)
            return QStringLiteral("The archive's tables need %1 of free space to be unpacked and checked; the disk of %2 has %3 free.")
                .arg(megabytes(needed), targetDir, megabytes(available));
        std::atomic<bool> stop{false};
        const auto spaceProblem = [&freeBytes, &stop, targetDir]() -> QString {
            if (stop.load()) return QStringLiteral("the unpack was stopped");
            const std::int64_t available = freeBytes(targetDir);
            if (available < kSpaceMargin)
                return QStringLiteral("the disk of %1 has only %2 free").arg(targetDir, megabytes(available));
            return {};
        };
        const EntryBounds tableBounds{true, spaceProblem};
        const auto unpackFailure = [](const QString& name, const QString& reason) {
            return QStringLiteral("%1 cannot be unpacked: %2.").arg(name, reason);
        };

        // The archived tables go to a folder of their own inside the target, removed however the
        // check ends; only the copies made from them stay.
        QTemporaryDir archived(target.filePath(QStringLiteral("archived-XXXXXX")));
        if (!archived.isValid()) return QStringLiteral("%1 cannot be written (%2).").arg(targetDir, archived.errorString());
        const QDir raw(archived.path());

        if (isParadoxArchive(reader, located)) {
            // The Paradox tables and the blob file of the resistive readings, unpacked and taken
            // in record by record; the index and validity companions are not read (their
            // rules are the fields' own kinds, checked as the records are).
            const QString entries[] = {entryName(db::Table::LCData), entryName(db::Table::Surge2), entryName(db::Table::Surge2Last),
                                       entryName(db::Table::Arrester), entryName(db::Table::TotalLeakage), kBlobCompanion};
            const ProgressSpan unpacking = progress.part(0, 0.4);
            for (std::size_t i = 0; i < std::size(entries); ++i) {
                try {
                    reader.extract(located.index.at(entries[i]), raw.filePath(entries[i]),
                                   unpacking.part(double(i) / 6, double(i + 1) / 6), EntryBounds{false, spaceProblem});
                } catch (const ArchiveError& e) {
                    return unpackFailure(entries[i], e.text());
                }
            }
            // Every table's fields first: nothing is copied from an archive with one that does
            // not fit.
            for (db::Table t : archivedTables())
                if (const QString problem = db::ParadoxTableCopy::layoutProblem(raw.filePath(entryName(t)), t); !problem.isEmpty())
                    return QStringLiteral("%1 %2.").arg(entryName(t), problem);
            const ProgressSpan copying = progress.part(0.4, 1);
            double at = 0;
            for (db::Table t : archivedTables()) {
                const QString name = entryName(t);
                written.add(target.filePath(name));
                const db::ParadoxTableCopy::Result copied =
                    db::ParadoxTableCopy::copy(raw.filePath(name), t, target.filePath(name), copying.part(at, at + 0.2));
                at += 0.2;
                if (!copied.problem.isEmpty()) return QStringLiteral("%1 %2.").arg(name, copied.problem);
                if (const QString space = spaceProblem(); !space.isEmpty()) return unpackFailure(name, space);
            }
            written.keep();
            return {};
        }

        // The resistive table is most of the archive's bytes. It is unpacked on a thread of its
        // own, through a reader of its own, while the other tables are unpacked and checked here;
        // only this thread reports progress.
        const QString large = entryName(db::Table::LCData);
        const std::uint64_t largeSize = reader.size(located.index.at(large));
        std::atomic<double> largeDone{0};
        std::uint64_t doneBytes = 0;
        const ProgressSpan unpacking = progress.part(0, 0.4);
        const auto reportUnpacking = [&](std::uint64_t ownBytes) {
            if (totalBytes)
                unpacking.report((double(ownBytes) + largeDone.load() * double(largeSize)) / double(totalBytes));
        };
        std::future<QString> largeUnpacked =
            std::async(std::launch::async, [&archivePath, &largeDone, &tableBounds, index = located.index.at(large),
                                            path = raw.filePath(large)] {
                try {
                    ArchiveReader(archivePath)
                        .extract(index, path, ProgressSpan([&](double f) { largeDone.store(f); }), tableBounds);
                    return QString();
                } catch (const ArchiveError& e) {
                    return e.text();
                }
            });
        // Whatever way this returns, the thread is told to stop and waited for before the
        // folder it writes into goes.
        struct StopLarge {
            std::atomic<bool>& stop;
            std::future<QString>& future;
            ~StopLarge() {
                stop.store(true);
                if (future.valid()) future.wait();
            }
        } stopLarge{stop, largeUnpacked};

        for (db::Table t : archivedTables()) {
            const QString name = entryName(t);
            if (name == large) continue;
            const std::int64_t index = located.index.at(name);
            try {
                reader.extract(index, raw.filePath(name), ProgressSpan([&](double f) {
                                   reportUnpacking(doneBytes + std::uint64_t(f * double(reader.size(index))));
                               }),
                               tableBounds);
            } catch (const ArchiveError& e) {
                return unpackFailure(name, e.text());
            }
            doneBytes += reader.size(index);
        }
        std::map<QString, QByteArray> companions;
        for (const QString& name : {kBlobCompanion, kIndexCompanion, kRulesCompanion}) {
            try {
                companions[name] = reader.read(located.index.at(name), kCompanionLimit);
            } catch (const ArchiveError& e) {
                return QStringLiteral("%1 cannot be read from the archive (%2).").arg(name, e.text());
            }
        }

        // Every table of this program's fields, and at Depth::EveryPage sound throughout; the
        // large one last, once its thread is done.
        const ProgressSpan checking = progress.part(0.4, 0.6);
        std::map<db::Table, std::unique_ptr<db::ArchiveTableFile>> files;
        const auto check = [&](db::Table t, const ProgressSpan& span) -> QString {
            const QString name = entryName(t);
            try {
                auto file = std::make_unique<db::ArchiveTableFile>(raw.filePath(name), t);
                QString problem = file->schemaProblem();
                if (problem.isEmpty() && depth == Depth::EveryPage) problem = file->integrityProblem(span);
                if (!problem.isEmpty()) return QStringLiteral("%1 %2.").arg(name, problem);
                files[t] = std::move(file);
                return {};
            } catch (const db::DbError& e) {
                return QStringLiteral("%1 is not a readable table file (%2).").arg(name, e.text());
            }
        };
        for (db::Table t : archivedTables()) {
            if (t == db::Table::LCData) continue;
            reportUnpacking(doneBytes);
            const QString problem = check(t, ProgressSpan([&](double) { reportUnpacking(doneBytes); }));
            if (!problem.isEmpty()) return problem;
        }
        while (largeUnpacked.wait_for(std::chrono::milliseconds(25)) != std::future_status::ready)
            reportUnpacking(doneBytes);
        const QString largeProblem = largeUnpacked.get();
        if (!largeProblem.isEmpty()) return unpackFailure(large, largeProblem);
        if (const QString problem = check(db::Table::LCData, checking); !problem.isEmpty()) return problem;

        // The companions against the tables they came with.
        const db::ArchiveTableFile& arrester = *files.at(db::Table::Arrester);
        const db::ArchiveTableFile& lcdata = *files.at(db::Table::LCData);
        const std::pair<QString, QByteArray> expected[] = {
            {kIndexCompanion, ArchiveCompanions::indexCompanion(arrester)},
            {kRulesCompanion, ArchiveCompanions::rulesCompanion(arrester)},
            {kBlobCompanion, ArchiveCompanions::blobCompanion(lcdata, progress.part(0.6, 0.7))},
        };
        for (const auto& [name, text] : expected) {
            const QString problem = ArchiveCompanions::problem(name, companions.at(name), text);
            if (!problem.isEmpty()) return problem + QLatin1Char('.');
        }

        // The rows, as data, into tables of our own making.
        const ProgressSpan copying = progress.part(0.7, 1);
        double at = 0;
        for (db::Table t : archivedTables()) {
            const QString name = entryName(t);
            const double share = totalBytes ? double(reader.size(located.index.at(name))) / double(totalBytes) : 0.2;
            written.add(target.filePath(name));
            const QString problem = db::ArchiveTableCopy::copy(*files.at(t), target.filePath(name), copying.part(at, at + share));
            at += share;
            if (!problem.isEmpty()) return QStringLiteral("%1 %2.").arg(name, problem);
            if (const QString space = spaceProblem(); !space.isEmpty()) return unpackFailure(name, space);
        }
        written.keep();
        return {};
    } catch (const ArchiveError& e) {
        return QStringLiteral("The file is not a readable zip archive (%1).").arg(e.text());
    } catch (const db::DbError& e) {
        return QStringLiteral("The archive's tables cannot be read (%1).").arg(e.text());
    }
}

}  // namespace varnek::admin
