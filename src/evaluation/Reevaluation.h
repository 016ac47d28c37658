#pragma once

#include "base/Clock.h"
#include "db/ReadingSources.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace varnek {

namespace db {
class Database;
class ManufacturerData;
}

// Stored resistive readings evaluated again from their waveforms with the current manufacturer
// data: the receive path's own arithmetic (ResistiveConversion) on the stored Temp, Voltage and
// waveforms and the sensor's registration as it stands.
//
// Chosen are the readings whose recorded maker data version differs from the current one in the
// row of their arrester's type (a version that changed other types leaves them alone), with
// `all` also those without a recorded version, and with `types` only those of these types.
// A reading the current data cannot evaluate keeps its values and is told with the reason.
//
// apply() is all or nothing: under the directory's writer lock, after a copy of the two files it
// changes under dated ".BAK" names, in one transaction; stopped or failed, nothing has changed.
class Reevaluation {
public:
    struct Options {
        bool all = false;
        QStringList types;  // empty: every type
    };

    // A reading whose stored values or recorded version change.
    struct Change {
        std::int64_t serial = 0;
        QString myDate;
        QString type;
        double oldResCurrent = 0, oldStdCond = 0, oldRecommended = 0;
        double newResCurrent = 0, newStdCond = 0, newRecommended = 0;
        std::optional<std::int64_t> oldVersion;
    };
    // A chosen reading that keeps its values.
    struct Kept {
        std::int64_t serial = 0;
        QString myDate;
        QString type;
        QString reason;  // "Arrester type not present in database"
    };
    struct TypeSummary {
        std::int64_t changed = 0;       // readings whose values or version change
        std::int64_t valuesChanged = 0;  // of them, those whose values change
        std::int64_t kept = 0;
        double largestChange = 0;  // largest |new - old| StdCond, µA peak
        double largestPercent = 0;  // the same as a percentage of the old StdCond
    };
    struct Summary {
        std::int64_t examined = 0;  // readings chosen
        std::int64_t changed = 0;
        std::int64_t kept = 0;
        std::map<QString, TypeSummary> types;
        // The first kKeptListed of the kept readings (onKept is told of every one), so a database
        // whose readings mostly cannot be evaluated does not fill the memory with them.
        std::vector<Kept> keptReadings;
    };
    enum class Outcome { Done, Cancelled };
    static constexpr std::size_t kKeptListed = 1000;

    using OnChange = std::function<void(const Change&)>;
    using OnKept = std::function<void(const Kept&)>;
    using Progress = std::function<void(double)>;  // 0 … 1

    // `data` is the current manufacturer data; both must outlive this object.
    Reevaluation(const db::Database& db, const db::ManufacturerData& data, Clock clock);

    // Lists what apply() would change; reads only. Throws DbError.
    Outcome dryRun(const Options& options, const OnChange& onChange = {}, const OnKept& onKept = {},
                   const Progress& progress = {}, const std::atomic<bool>* stop = nullptr);
    // Changes it. Throws DbError (the writer lock refused, a backup not made, an engine error);
    // nothing has changed then.
    Outcome apply(const Options& options, const OnChange& onChange = {}, const OnKept& onKept = {},
                  const Progress& progress = {}, const std::atomic<bool>* stop = nullptr);

    const Summary& summary() const { return summary_; }
    // The backups the last apply() made (full paths).
    const QStringList& backups() const { return backups_; }
    const db::MakerDataVersion& current() const { return current_; }
    // How the version `id` is named to the user; "unknown" for none.
    QString versionName(std::optional<std::int64_t> id) const;

private:
    Outcome pass(const Options& options, bool write, std::int64_t currentId, const OnChange& onChange, const OnKept& onKept,
                 const Progress& progress, const std::atomic<bool>* stop);

    const db::Database& db_;
    const db::ManufacturerData& data_;
    Clock clock_;
    db::MakerDataVersion current_;
    Summary summary_;
    QStringList backups_;
};

}  // namespace varnek
