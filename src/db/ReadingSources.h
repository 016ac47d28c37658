#pragma once

#include "db/MakerDataVersion.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

struct sqlite3;

namespace varnek::db {

class Database;

// Which manufacturer data each saved resistive reading was evaluated with.
//
// Kept in a file of its own beside the tables, `LCDataSource.DB`, attached as `lcsource`:
//   MAKERDATA         Version (local number), Fingerprint, FirstUsed: each version of the
//                     manufacturer data this database has evaluated with
//   MAKERDATATYPE     Version, Type, Digest, Vals: the row of every type as it was in that version
//   LCDATASOURCE      Arrester, MyDate, Version: keyed as the readings of LCDATA are
//   LCDATATEMPSOURCE  Arrester, TempID, Version: the same for the receive session's readings
// The eight table files stay as earlier versions of the program made them, so those still open
// them; a reading without a row here was evaluated with data nobody recorded ("unknown").
class ReadingSources {
public:
    static constexpr const char* kFileName = "LCDataSource.DB";
    static constexpr const char* kSchema = "lcsource";

    explicit ReadingSources(const Database& db) : db_(db) {}

    // Attaches the file of `directory` to `db` and creates what is missing. A file holding
    // anything but these tables is refused (DbError), never written into.
    static void attach(sqlite3* db, const QString& directory);
    // A compacted copy of the file `from` written to `to` (which must not exist); nothing when
    // `from` does not exist. Throws DbError.
    static void copyFile(const QString& from, const QString& to);

    struct Version {
        std::int64_t id = 0;
        QByteArray fingerprint;
        QString firstUsed;  // as stored, "yyyy-MM-dd HH:mm:ss"
        QString name() const;  // "3fa2c1d0 (first used 2024-05-02)"
    };

    // The version's number, recording it (with `now` as its first use and its rows) when it is new.
    std::int64_t record(const MakerDataVersion& version, const QDateTime& now) const;
    std::optional<std::int64_t> find(const QByteArray& fingerprint) const;
    std::map<std::int64_t, Version> versions() const;
    // Type -> digest of its row in the version.
    QHash<QString, QByteArray> typeDigests(std::int64_t version) const;

    // The version of a reading of the receive session, waiting for its save; none forgets it.
    void setTemporary(std::int64_t serial, int tempId, std::optional<std::int64_t> version) const;
    // The version of one saved reading; none makes it unknown.
    void setSaved(std::int64_t serial, const QString& myDate, std::optional<std::int64_t> version) const;
    // MyDate -> version of a sensor's readings that have one.
    // (Deleting a sensor's readings deletes their rows here too: Readings::removeSensor.)
    QHash<QString, std::int64_t> ofSensor(std::int64_t serial) const;

    // Each registered sensor with each version its readings were evaluated with, once, and the
    // sensor's arrester type; with `shownOnly` only of its readings later than its UPDATED (those
    // the analysis windows show). One walk along the readings' key, none per sensor.
    struct SensorVersion {
        std::int64_t serial = 0;
        QString type;
        std::int64_t version = 0;
    };
    void sensorVersions(bool shownOnly, const std::function<void(const SensorVersion&)>& each) const;

private:
    const Database& db_;
};

// Whether a reading evaluated with the version whose type digests are `recorded` would come out
// otherwise with `current`: the type's row differs, or is missing from either.
bool typeChanged(const QHash<QString, QByteArray>& recorded, const QHash<QString, QByteArray>& current, const QString& type);

}  // namespace varnek::db
