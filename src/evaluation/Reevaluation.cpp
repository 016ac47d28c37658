/*
 * Re-evaluates stored resistive readings slice by slice with the current manufacturer data. dryRun
 * and apply share one pass: dryRun only reports, while apply writes values and version ids. apply
 * first takes the writer lock, then copies both files, then records the current version inside one
 * transaction before the pass runs. The pass picks readings by comparing each recorded version's
 * per-type digests with the current ones. For each reading it either reports a Change with old and
 * new values or a Kept with a reason, and it builds a per-type Summary.
 */
#include "evaluation/Reevaluation.h"

#include "db/ArresterTable.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/ManufacturerData.h"
#include "db/StoredReadingRewrite.h"
#include "evaluation/ManufacturerLookup.h"
#include "evaluation/PPeriodException.h"
#include "evaluation/ResistiveConversion.h"
#include "evaluation/Waveforms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cmath>
#include <cstring>

namespace varnek {

namespace {

// Readings per slice: a slice's blobs are a few megabytes, whatever the size of the table.
constexpr int kSlice = 8192;

// These texts are worded like the receive path's refusals, so a kept reading names the same cause
// a fresh receive would.
const QString kSensorNotRegistered = QStringLiteral("Sensor ID not in database");
const QString kVoltageOutOfRange = QStringLiteral("System voltage out of range.");
const QString kManufacturerDataWrong = QStringLiteral("Manufacturer data not correct");
const QString kTypeMissing = QStringLiteral("Arrester type not present in database");
const QString kNoWaveforms = QStringLiteral("no waveforms stored");
const QString kPeriodError = QStringLiteral("error period");

// Compares the bytes of the two doubles, not their values, so 0.0 and -0.0 differ and two NaNs
// with the same bits are equal: a value counts as unchanged only when its stored bits would be
// identical.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// As an import names its backups ("LCData.DB_240131_142501.BAK"), the n-th of a second with "_n".
QString backupName(const QString& fileName, const QDateTime& at, int n) {
    // With n of 1 there is no suffix; with n of 3, "_3" goes between the time and ".BAK".
    return fileName + at.toString(QStringLiteral("_yyMMdd_HHmmss")) + (n > 1 ? QStringLiteral("_%1").arg(n) : QString()) +
           QStringLiteral(".BAK");
}

}  // namespace

// current_ is worked out once here from data; a later change to data is not reflected in it.
Reevaluation::Reevaluation(const db::Database& db, const db::ManufacturerData& data, Clock clock)
    : db_(db), data_(data), clock_(std::move(clock)), current_(db::MakerDataVersion::of(data)) {}

QString Reevaluation::versionName(std::optional<std::int64_t> id) const {
    if (!id) return QStringLiteral("unknown");
    // Reads every recorded version just to name one; the id is looked up in that map.
    const auto versions = db::ReadingSources(db_).versions();
    const auto found = versions.find(*id);
    return found == versions.end() ? QStringLiteral("unknown") : db::MakerDataVersion::shortName(found->second.fingerprint);
}

Reevaluation::Outcome Reevaluation::dryRun(const Options& options, const OnChange& onChange, const OnKept& onKept,
                                           const Progress& progress, const std::atomic<bool>* stop) {
    // The current data need not be recorded yet: a number no version has stands for it.
    const auto known = db::ReadingSources(db_).find(current_.fingerprint);
    // With -1, no stored version matches the current one, so every reading with a recorded version
    // goes through the digest test. Passing false writes nothing, and no lock or transaction is
    // taken.
    return pass(options, false, known.value_or(-1), onChange, onKept, progress, stop);
}

Reevaluation::Outcome Reevaluation::apply(const Options& options, const OnChange& onChange, const OnKept& onKept,
                                          const Progress& progress, const std::atomic<bool>* stop) {
    // The lock is held until apply returns, so the files cannot change between the backups and the
    // commit.
    const auto writer = db_.lockForWriting(QStringLiteral("the re-evaluation"));
    // Cleared first so that backups() lists only this run's copies.
    backups_.clear();
    // The user's way back: the two files as they were, beside them, as an import keeps its backups.
    const QDir dir(db_.directory());
    // One time serves both backup names and the version record.
    const QDateTime at = clock_();
    for (const QString& name : {QString::fromLatin1(db::tableInfo(db::Table::LCData).fileName),
                                QString::fromLatin1(db::ReadingSources::kFileName)}) {
        // Two runs within a second must not share a backup: the second takes the next free name.
        QString backup = dir.filePath(backupName(name, at, 1));
        // Probes _2, _3, and so on until a name is free.
        for (int n = 2; QFileInfo::exists(backup); ++n) backup = dir.filePath(backupName(name, at, n));
        if (!QFile::copy(dir.filePath(name), backup)) {
            // A failed copy removes the backups made earlier in this run, so no half set is left
            // behind.
            for (const QString& made : std::as_const(backups_)) QFile::remove(made);
            backups_.clear();
            throw db::DbError(QStringLiteral("%1 cannot be copied to %2.").arg(dir.filePath(name), backup));
        }
        backups_ << backup;
    }
    db::Transaction transaction(db_);
    // The version is recorded inside the transaction, so a cancelled run does not leave it behind.
    const std::int64_t currentId = db::ReadingSources(db_).record(current_, at);
    const Outcome outcome = pass(options, true, currentId, onChange, onKept, progress, stop);
    // A cancelled run also removes its backups, since nothing they guard has changed.
    if (outcome == Outcome::Cancelled) {
        for (const QString& made : std::as_const(backups_)) QFile::remove(made);
        backups_.clear();
        return outcome;  // the transaction rolls back
    }
    transaction.commit();
    return outcome;
}

Reevaluation::Outcome Reevaluation::pass(const Options& options, bool write, std::int64_t currentId, const OnChange& onChange,
                                         const OnKept& onKept, const Progress& progress, const std::atomic<bool>* stop) {
    // Reset on every pass, so the summary describes only the last dryRun or apply.
    summary_ = {};
    const db::ReadingSources sources(db_);
    QHash<QString, QByteArray> currentDigests;
    for (const db::MakerTypeRow& row : current_.types) currentDigests.insert(row.type, row.digest);
    // Per recorded version, whether the row of a type differs from the current one.
    std::map<std::int64_t, QHash<QString, QByteArray>> recorded;
    // Every recorded version's type digests are loaded up front, keyed by version id.
    for (const auto& [id, version] : sources.versions()) recorded[id] = sources.typeDigests(id);

    QHash<std::int64_t, db::ArresterRecord> arresters;
    // All registrations are held in memory by id for the whole pass.
    for (db::ArresterRecord& a : db::ArresterTable(db_).all()) arresters.insert(a.id, std::move(a));
    const ManufacturerLookup lookup = lookupIn(data_);
    // The rows of the types met so far: the lookup of the receive path, without asking the engine
    // again for every reading.
    QHash<QString, std::optional<db::ManufacturerRow>> rows;
    // Caches misses too: a type absent from the manufacturer data is looked up once and yields
    // nullopt afterwards.
    const ManufacturerLookup cached = [&](const QString& type) {
        auto found = rows.find(type);
        if (found == rows.end()) found = rows.insert(type, lookup(type));
        return *found;
    };

    db::StoredReadingRewrite table(db_);
    // The highest rowid, used only as the denominator of the progress fraction.
    const std::int64_t last = table.lastRow();
    std::int64_t after = 0;
    for (;;) {
        // Stop is checked once per slice, so a cancel takes effect between slices.
        if (stop && stop->load()) return Outcome::Cancelled;
        const std::vector<db::StoredResistive> slice = table.slice(after, kSlice);
        // An empty slice means no row lies beyond `after`: the pass is finished.
        if (slice.empty()) break;
        for (const db::StoredResistive& r : slice) {
            const auto arrester = arresters.constFind(r.arrester);
            const QString type = arrester == arresters.constEnd() ? QString() : arrester->type;
            // With a type filter, readings of unregistered sensors are skipped; without one they
            // are examined under an empty type and kept with "Sensor ID not in database".
            if (!options.types.isEmpty() && (arrester == arresters.constEnd() || !options.types.contains(type))) continue;
            if (r.version) {
                // Already evaluated with this data.
                if (*r.version == currentId) continue;
                const auto was = recorded.find(*r.version);
                // Skipped only when the version is known, the sensor is registered and its type's
                // row is unchanged; an unknown version id or an unregistered sensor is examined.
                if (was != recorded.end() && arrester != arresters.constEnd() && !db::typeChanged(was->second, currentDigests, type))
                    continue;
            } else if (!options.all) {
                // A reading without a recorded version is examined only with `all`.
                continue;
            }
            ++summary_.examined;

            QString reason;
            // Starts as a refusal; only a successful conversion replaces it, and it is read only
            // when no reason was set.
            ConversionResult result = ConversionRefusal::ManufacturerDataNotCorrect;
            const auto waveforms = decodeMeasurements(r.measurements);
            // The reasons are tested in this order: unregistered, no waveforms, voltage, analysis,
            // conversion. The first that applies is the one reported.
            if (arrester == arresters.constEnd()) {
                reason = kSensorNotRegistered;
            } else if (!waveforms) {
                reason = kNoWaveforms;
            } else if (!voltageInRange(r.voltage, arrester->mode, arrester->ratVoltage)) {
                reason = kVoltageOutOfRange;
            } else {
                try {
                    // The sensor number of the reading decides highSerial, as in the receive path.
                    const auto i3res = resistiveThirdHarmonic(*waveforms, arrester->frequency, arrester->mode,
                                                              db::isHighSerial(r.arrester));
                    if (!i3res) reason = kManufacturerDataWrong;
                    else result = convertWithManufacturerData(cached, *arrester, r.temp, r.voltage, *i3res);
                } catch (const PPeriodException&) {
                    // Thrown by the analysis for a frequency code it does not take; the reading
                    // keeps its values.
                    reason = kPeriodError;
                }
                if (reason.isEmpty()) {
                    if (const auto* refusal = std::get_if<ConversionRefusal>(&result))
                        reason = *refusal == ConversionRefusal::TypeMissing ? kTypeMissing : kManufacturerDataWrong;
                }
            }
            // operator[] creates the entry, so every examined type appears in the summary, the
            // empty string standing for unregistered sensors.
            TypeSummary& perType = summary_.types[type];
            if (!reason.isEmpty()) {
                Kept kept{r.arrester, r.myDate, type, reason};
                ++perType.kept;
                ++summary_.kept;
                if (onKept) onKept(kept);
                // onKept hears of every kept reading; the stored list stops at kKeptListed.
                if (summary_.keptReadings.size() < kKeptListed) summary_.keptReadings.push_back(std::move(kept));
                continue;
            }
            // No reason was set, so result holds values here.
            const ResistiveValues& values = std::get<ResistiveValues>(result);
            // New values are floats widened to double, compared below with the stored doubles.
            Change change{r.arrester, r.myDate, type, r.resCurrent, r.stdCond, r.recommended,
                          static_cast<double>(values.resCurrent), static_cast<double>(values.stdCond), values.recommended,
                          r.version};
            const bool valuesDiffer = !sameBits(change.oldResCurrent, change.newResCurrent) ||
                                      !sameBits(change.oldStdCond, change.newStdCond) ||
                                      !sameBits(change.oldRecommended, change.newRecommended);
            // Counted even when the values are identical, because the recorded version still
            // changes.
            ++perType.changed;
            ++summary_.changed;
            if (valuesDiffer) {
                ++perType.valuesChanged;
                // For example, an old StdCond of 100 and a new one of 103 give a delta of 3 and 3
                // percent.
                const double delta = std::abs(change.newStdCond - change.oldStdCond);
                perType.largestChange = std::max(perType.largestChange, delta);
                // An old StdCond of 0 leaves no percentage to take.
                if (change.oldStdCond != 0)
                    perType.largestPercent = std::max(perType.largestPercent, delta / std::abs(change.oldStdCond) * 100.0);
            }
            if (write) {
                // Values are written only when their bits differ; the version is set in either
                // case, keyed by sensor and date.
                if (valuesDiffer) table.setValues(r.rowid, change.newResCurrent, change.newStdCond, change.newRecommended);
                table.setVersion(r.arrester, r.myDate, currentId);
            }
            if (onChange) onChange(change);
        }
        // The next slice starts after the last rowid of this one.
        after = slice.back().rowid;
        // For example, after 4096 of a last rowid of 8192 gives 0.5. An empty table (last of 0)
        // reports no fraction here.
        if (progress && last > 0) progress(double(after) / double(last));
    }
    // Reported even when the table was empty, so a progress display always ends full.
    if (progress) progress(1.0);
    return Outcome::Done;
}

}  // namespace varnek
