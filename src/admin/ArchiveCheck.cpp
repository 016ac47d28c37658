#include "admin/ArchiveCheck.h"

#include "admin/ArchiveCompanions.h"
#include "admin/ArchiveEntries.h"
#include "admin/ArchiveError.h"
#include "admin/ArchiveReader.h"
#include "admin/ArchiveTableFile.h"
#include "db/DbError.h"

#include <QDir>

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

}  // namespace

QString ArchiveCheck::unpack(const QString& archivePath, const QString& targetDir, Depth depth,
                            const ProgressSpan& progress) {
    const QDir target(targetDir);
    try {
        const ArchiveReader reader(archivePath);
        const Located located = locate(reader);
        if (!located.problem.isEmpty()) return located.problem;

        // The resistive table is most of the archive's bytes. It is unpacked on a thread of its
        // own, through a reader of its own, while the other tables are unpacked and checked here;
        // only this thread reports progress.
        const QString large = entryName(db::Table::LCData);
        const std::uint64_t largeSize = reader.size(located.index.at(large));
        std::uint64_t totalBytes = 0;
        for (db::Table t : archivedTables()) totalBytes += reader.size(located.index.at(entryName(t)));
        std::atomic<double> largeDone{0};
        std::uint64_t doneBytes = 0;
        const ProgressSpan unpacking = progress.part(0, 0.5);
        const auto reportUnpacking = [&](std::uint64_t ownBytes) {
            if (totalBytes)
                unpacking.report((double(ownBytes) + largeDone.load() * double(largeSize)) / double(totalBytes));
        };
        std::future<QString> largeUnpacked =
            std::async(std::launch::async, [&archivePath, &largeDone, index = located.index.at(large),
                                            path = target.filePath(large)] {
                try {
                    ArchiveReader(archivePath).extract(index, path, ProgressSpan([&](double f) { largeDone.store(f); }));
                    return QString();
                } catch (const ArchiveError& e) {
                    return e.text();
                }
            });

        for (db::Table t : archivedTables()) {
            const QString name = entryName(t);
            if (name == large) continue;
            const std::int64_t index = located.index.at(name);
            try {
                reader.extract(index, target.filePath(name), ProgressSpan([&](double f) {
                                   reportUnpacking(doneBytes + std::uint64_t(f * double(reader.size(index))));
                               }));
            } catch (const ArchiveError& e) {
                return QStringLiteral("%1 cannot be read from the archive (%2).").arg(name, e.text());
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

        // Every table of this program's schema, and at Depth::EveryPage sound throughout; the
        // large one last, once its thread is done.
        const ProgressSpan checking = progress.part(0.5, 0.8);
        std::map<db::Table, std::unique_ptr<ArchiveTableFile>> files;
        const auto check = [&](db::Table t, const ProgressSpan& span) -> QString {
            const QString name = entryName(t);
            try {
                auto file = std::make_unique<ArchiveTableFile>(target.filePath(name), t);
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
        if (!largeProblem.isEmpty())
            return QStringLiteral("%1 cannot be read from the archive (%2).").arg(large, largeProblem);
        if (const QString problem = check(db::Table::LCData, checking); !problem.isEmpty()) return problem;

        // The companions against the tables they came with.
        const ArchiveTableFile& arrester = *files.at(db::Table::Arrester);
        const ArchiveTableFile& lcdata = *files.at(db::Table::LCData);
        const std::pair<QString, QByteArray> expected[] = {
            {kIndexCompanion, ArchiveCompanions::indexCompanion(arrester)},
            {kRulesCompanion, ArchiveCompanions::rulesCompanion(arrester)},
            {kBlobCompanion, ArchiveCompanions::blobCompanion(lcdata, progress.part(0.8, 1))},
        };
        for (const auto& [name, text] : expected) {
            const QString problem = ArchiveCompanions::problem(name, companions.at(name), text);
            if (!problem.isEmpty()) return problem + QLatin1Char('.');
        }
        return {};
    } catch (const ArchiveError& e) {
        return QStringLiteral("The file is not a readable zip archive (%1).").arg(e.text());
    } catch (const db::DbError& e) {
        return QStringLiteral("The archive's tables cannot be read (%1).").arg(e.text());
    }
}

}  // namespace varnek::admin
