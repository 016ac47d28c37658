#include "admin/ArchiveCheck.h"

#include "admin/ArchiveCompanions.h"
#include "admin/ArchiveEntries.h"
#include "admin/ArchiveError.h"
#include "admin/ArchiveReader.h"
#include "admin/ArchiveTableFile.h"
#include "db/DbError.h"

#include <QDir>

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

        // Unpack the tables, progress by bytes.
        std::uint64_t totalBytes = 0;
        for (db::Table t : archivedTables()) totalBytes += reader.size(located.index.at(entryName(t)));
        const ProgressSpan unpacking = progress.part(0, 0.55);
        std::uint64_t doneBytes = 0;
        for (db::Table t : archivedTables()) {
            const QString name = entryName(t);
            const std::int64_t index = located.index.at(name);
            const std::uint64_t size = reader.size(index);
            const double from = totalBytes ? double(doneBytes) / double(totalBytes) : 0;
            const double to = totalBytes ? double(doneBytes + size) / double(totalBytes) : 1;
            try {
                reader.extract(index, target.filePath(name), unpacking.part(from, to));
            } catch (const ArchiveError& e) {
                return QStringLiteral("%1 cannot be read from the archive (%2).").arg(name, e.text());
            }
            doneBytes += size;
        }
        std::map<QString, QByteArray> companions;
        for (const QString& name : {kBlobCompanion, kIndexCompanion, kRulesCompanion}) {
            try {
                companions[name] = reader.read(located.index.at(name), kCompanionLimit);
            } catch (const ArchiveError& e) {
                return QStringLiteral("%1 cannot be read from the archive (%2).").arg(name, e.text());
            }
        }

        // Every table whole and of this program's schema.
        const ProgressSpan checking = progress.part(0.55, 0.85);
        std::map<db::Table, std::unique_ptr<ArchiveTableFile>> files;
        int i = 0;
        for (db::Table t : archivedTables()) {
            const QString name = entryName(t);
            try {
                auto file = std::make_unique<ArchiveTableFile>(target.filePath(name), t);
                QString problem = file->schemaProblem();
                if (problem.isEmpty() && depth == Depth::EveryPage) problem = file->integrityProblem(checking.part(i / 5.0, (i + 1) / 5.0));
                if (!problem.isEmpty()) return QStringLiteral("%1 %2.").arg(name, problem);
                files[t] = std::move(file);
            } catch (const db::DbError& e) {
                return QStringLiteral("%1 is not a readable table file (%2).").arg(name, e.text());
            }
            ++i;
        }

        // The companions against the tables they came with.
        const ArchiveTableFile& arrester = *files.at(db::Table::Arrester);
        const ArchiveTableFile& lcdata = *files.at(db::Table::LCData);
        const std::pair<QString, QByteArray> expected[] = {
            {kIndexCompanion, ArchiveCompanions::indexCompanion(arrester)},
            {kRulesCompanion, ArchiveCompanions::rulesCompanion(arrester)},
            {kBlobCompanion, ArchiveCompanions::blobCompanion(lcdata, progress.part(0.85, 1))},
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
