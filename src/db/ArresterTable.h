#pragma once

#include "db/Database.h"
#include "db/Records.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace varnek::db {

// The fields the administration window's selection chain offers at one station and position;
// a number field without a value has none.
struct PositionFields {
    QString phase;
    std::optional<double> sysVoltage;
    std::optional<double> ratVoltage;
    QString aId;
    std::optional<double> opVoltage;
};

// What a transceiver setup list names of a sensor.
struct SetupFields {
    std::int64_t id = 0;
    QString phase;
    QString staPosPha;
    double sysVoltage = 0;
    int frequency = 0;
    int mode = 0;
    double ratVoltage = 0;
};

// A record as a listing prints it: UPDATED stays the text it is stored as.
struct ListedArrester {
    ArresterRecord record;  // without `updated`
    QString updatedText;
};

// Registered sensors in `arrester.DB`.
class ArresterTable {
public:
    explicit ArresterTable(const Database& db) : db_(db) {}

    std::optional<ArresterRecord> findById(std::int64_t id) const;
    std::optional<ArresterRecord> findByStationPosPhase(const QString& station, const QString& pos,
                                                        const QString& phase) const;
    // All records in ascending ID.
    std::vector<ArresterRecord> all() const;
    // The same, with UPDATED as stored.
    std::vector<ListedArrester> listing() const;
    // Serial numbers of every record, ascending.
    std::vector<std::int64_t> serials() const;

    // Each station once, sorted.
    QStringList stations() const;
    // Each position at the station once, sorted.
    QStringList positions(const QString& station) const;
    // The phase of every record at the station and position, in ID order.
    QStringList phases(const QString& station, const QString& pos) const;
    std::vector<PositionFields> positionFields(const QString& station, const QString& pos) const;
    std::vector<SetupFields> setupFieldsAt(const QString& station, const QString& pos) const;
    std::optional<SetupFields> setupFields(std::int64_t id) const;

    // Appends a record; a used ID throws DbError "Key violation.".
    void insert(const ArresterRecord& record) const;
    // Replaces the record stored under `oldId` (which may differ from record.id).
    void update(std::int64_t oldId, const ArresterRecord& record) const;
    void remove(std::int64_t id) const;

    static ArresterRecord fromRow(const Statement& row);

private:
    const Database& db_;
};

}  // namespace varnek::db
