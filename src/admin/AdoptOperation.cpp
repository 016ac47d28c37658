/*
 * Takes an earlier installation's Paradox tables from a folder into the database directory and
 * reports what was taken. run() builds a fill step that finds each table file ignoring letter
 * case, checks every table's layout, then copies each table into the work folder. While copying it
 * collects the records left out, the counts, and the readings whose sensor is not registered.
 * ImportOperation::replace asks the overwrite question, runs the fill step and swaps the files in.
 * Only when it is done is the report stored and shown through the prompter.
 */
#include "admin/AdoptOperation.h"

#include "admin/ArchiveEntries.h"
#include "admin/ArchiveTexts.h"
#include "admin/ImportOperation.h"
#include "base/Prompter.h"
#include "db/ParadoxTableCopy.h"

#include <QDir>
#include <QFileInfo>

#include <map>
#include <set>

namespace varnek::admin {

namespace {

// The singular is used only for exactly 1: plural(1, "sensor", "sensors") gives "1 sensor", and 0
// gives "0 sensors".
QString plural(std::int64_t n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

}  // namespace

QStringList AdoptReport::lines() const {
    QStringList out;
    // The count line always comes first; lastSurges is counted but not shown.
    out << QStringLiteral("Taken over: %1, %2, %3, %4.")
               .arg(plural(sensors, "sensor", "sensors"), plural(resistive, "resistive reading", "resistive readings"),
                    plural(total, "total leakage reading", "total leakage readings"), plural(surges, "surge", "surges"));
    // The unregistered line appears only when at least one reading or surge had no registered
    // sensor.
    if (unregistered > 0)
        out << QStringLiteral("%1 of sensors that are not registered; they are shown once such a sensor is registered.")
                   .arg(plural(unregistered, "reading or surge is", "readings or surges are"));
    // After the "Not taken over" count, each left-out record's line is added as a line of its own.
    if (notTaken.isEmpty()) out << QStringLiteral("Every record was taken over.");
    else out << QStringLiteral("Not taken over: %1.").arg(plural(notTaken.size(), "record", "records")) << notTaken;
    return out;
}

ArchiveResult AdoptOperation::run(const QString& legacyDir, Prompter& prompter, const ArchiveProgress& progress,
                                  const std::function<void()>& releaseDatabase) const {
    // Clearing first means a failed or cancelled run leaves an empty report rather than the
    // previous run's.
    report_ = {};
    AdoptReport report;
    // ImportOperation calls this with its work folder; an empty return lets the replacement go on,
    // and any text stops it with that message. report is captured by reference so the per-record
    // callback below can fill it.
    const ImportOperation::Fill fill = [&](const QString& workDir, const ProgressSpan& span) -> QString {
        const QDir legacy(legacyDir);
        if (!QFileInfo(legacyDir).isDir()) return QStringLiteral("%1 is not a folder.").arg(legacyDir);
        // Hidden files are listed as well, so a hidden table is still found.
        const QStringList present = legacy.entryList(QDir::Files | QDir::Hidden);
        // The tables by their names in any letter case, as the earlier installation kept them.
        std::map<db::Table, QString> paths;
        for (db::Table t : archivedTables()) {
            const QString name = QString::fromLatin1(db::tableInfo(t).fileName);
            QStringList found;
            // A file must match exactly one listed name ignoring case: if both LCDATA.DB and
            // lcdata.db are present, the folder is refused as ambiguous.
            for (const QString& f : present)
                if (f.compare(name, Qt::CaseInsensitive) == 0) found << f;
            if (found.isEmpty()) return QStringLiteral("%1 is missing from %2.").arg(name, legacyDir);
            if (found.size() > 1) return QStringLiteral("%1 is in %2 more than once: %3.").arg(name, legacyDir, found.join(QStringLiteral(", ")));
            paths[t] = legacy.filePath(found.front());
        }
        // Every layout is checked before any copy starts, so no table is written when one of them
        // does not fit.
        for (const auto& [t, path] : paths)
            if (const QString problem = db::ParadoxTableCopy::layoutProblem(path, t); !problem.isEmpty())
                return QStringLiteral("%1 %2.").arg(QFileInfo(path).fileName(), problem);

        std::map<db::Table, db::ParadoxTableCopy::Result> copied;
        // Each table gets the next 0.2 of the progress span in turn: 0 to 0.2, then 0.2 to 0.4,
        // and so on.
        double at = 0;
        for (db::Table t : archivedTables()) {
            const QString file = QFileInfo(paths.at(t)).fileName();
            db::ParadoxTableCopy::Result result = db::ParadoxTableCopy::copy(
                paths.at(t), t, QDir(workDir).filePath(entryName(t)), span.part(at, at + 0.2),
                [&](int record, const QString& why) { report.notTaken << QStringLiteral("%1 record %2: %3").arg(file).arg(record).arg(why); });
            at += 0.2;
            // A problem with the table as a whole, unlike a single bad record, aborts the fill
            // step.
            if (!result.problem.isEmpty()) return QStringLiteral("%1 %2.").arg(file, result.problem);
            copied[t] = std::move(result);
        }
        report.sensors = copied.at(db::Table::Arrester).copied;
        report.resistive = copied.at(db::Table::LCData).copied;
        report.total = copied.at(db::Table::TotalLeakage).copied;
        report.surges = copied.at(db::Table::Surge2).copied;
        report.lastSurges = copied.at(db::Table::Surge2Last).copied;
        // Serial numbers registered in the arrester table are collected first. Then each serial
        // number's count in the reading and surge tables, except surge2last, is added when that
        // serial number is unregistered. With LCData counts {5: 3, 9: 2} and only 5 registered, 2
        // is added.
        std::set<std::int64_t> registered;
        for (const auto& [serial, n] : copied.at(db::Table::Arrester).perSensor) registered.insert(serial);
        for (db::Table t : {db::Table::LCData, db::Table::TotalLeakage, db::Table::Surge2})
            for (const auto& [serial, n] : copied.at(t).perSensor)
                if (!registered.count(serial)) report.unregistered += n;
        return {};
    };
    ImportOperation import(lcmdataDir_, clock_);
    import.afterMoveAside = afterMoveAside;
    ArchiveResult result = import.replace(fill, {texts::kOverwriteQuestion, texts::kAdoptErroneous, texts::kAdoptFileError, QStringLiteral("adopt")},
                                          prompter, progress, releaseDatabase);
    // A run that is not done, whether refused, cancelled or failed, returns as it is and leaves
    // report_ empty.
    if (!result.done()) return result;
    report_ = report;
    // The same lines become the result's message and the information shown to the user.
    result.message = report.lines().join(QLatin1Char('\n'));
    prompter.inform(result.message);
    return result;
}

}  // namespace varnek::admin
