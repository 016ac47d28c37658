#pragma once

#include "db/MakerDataVersion.h"
#include "db/ReadingSources.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <set>

namespace varnek::db {
class Database;
}

namespace varnek::analysis {

// Which manufacturer data evaluated each shown resistive reading of one sensor, and whether that
// is the current data for the sensor's arrester type, as the user is told it:
//   "3fa2c1d0 (first used 2024-05-02), current"
//   "3fa2c1d0 (first used 2024-05-02), superseded"
//   "unknown"   (saved before this was recorded, or brought by an archive that did not carry it)
class ReadingProvenance {
public:
    enum class State { Unknown, Current, Superseded };

    // `current` is the manufacturer data in use; without it no recorded version counts as current.
    ReadingProvenance(const db::Database& db, const std::optional<db::MakerDataVersion>& current);

    // Takes up the sensor's readings and its arrester type.
    void loadSensor(std::int64_t serial, const QString& type);

    State state(const QString& myDate) const;
    QString text(const QString& myDate) const;
    // Whether any reading of the sensor rests on superseded data.
    bool anySuperseded() const;

    // The registered sensors with a reading that rests on superseded data; with `shownOnly`, of
    // the readings the analysis windows show. None without current data: then nothing is known
    // to be superseded.
    std::set<std::int64_t> supersededSensors(bool shownOnly) const;

    static QString unknownText() { return QStringLiteral("unknown"); }

private:
    const db::Database& db_;
    QHash<QString, QByteArray> currentDigests_;
    std::optional<QByteArray> currentFingerprint_;
    std::map<std::int64_t, db::ReadingSources::Version> versions_;
    std::map<std::int64_t, QHash<QString, QByteArray>> digests_;
    QHash<QString, std::int64_t> ofSensor_;
    QString type_;
};

}  // namespace varnek::analysis
