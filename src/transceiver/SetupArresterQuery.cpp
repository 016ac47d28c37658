/*
 * Answers the setup window's questions about arresters and their last surge from the database.
 * Each method builds a fresh db::ArresterTable or db::Surges on db_ for that one call and keeps no
 * state between calls. Stored setup fields are copied into SetupArrester values field by field.
 */
#include "transceiver/SetupArresterQuery.h"

#include "db/ArresterTable.h"
#include "db/Database.h"
#include "db/Surges.h"

namespace varnek::setup {

namespace {

SetupArrester toSetupArrester(const db::SetupFields& f) {
    SetupArrester a;
    a.phase = f.phase;
    a.id = f.id;
    a.staPosPha = f.staPosPha;
    a.sysVoltage = f.sysVoltage;
    a.frequency = f.frequency;
    a.mode = f.mode;
    a.ratVoltage = f.ratVoltage;
    return a;
}

}  // namespace

QStringList SetupArresterQuery::stations() const { return db::ArresterTable(db_).stations(); }

QStringList SetupArresterQuery::positions(const QString& station) const {
    return db::ArresterTable(db_).positions(station);
}

std::vector<SetupArrester> SetupArresterQuery::arrestersAt(const QString& station, const QString& pos) const {
    std::vector<SetupArrester> rows;
    for (const db::SetupFields& f : db::ArresterTable(db_).setupFieldsAt(station, pos)) rows.push_back(toSetupArrester(f));
    return rows;
}

// Empty when no arrester with this id exists.
std::optional<SetupArrester> SetupArresterQuery::arrester(std::int64_t id) const {
    const auto fields = db::ArresterTable(db_).setupFields(id);
    if (!fields) return std::nullopt;
    return toSetupArrester(*fields);
}

std::optional<SetupLastSurge> SetupArresterQuery::lastSurge(std::int64_t id) const {
    const auto stored = db::Surges(db_).last(id);
    // Empty when the arrester has no stored surge; only the date and sequence number are passed
    // on.
    if (!stored) return std::nullopt;
    SetupLastSurge last;
    last.myDate = stored->myDate;
    last.seqNr = stored->seqNr;
    return last;
}

// Keeps the order of entryTexts and skips any entry whose serial text is not a whole number or
// names no stored arrester. Repeated entries give repeated rows.
std::vector<db::ArresterRecord> SetupArresterQuery::reportRows(const QStringList& entryTexts) const {
    const db::ArresterTable table(db_);
    std::vector<db::ArresterRecord> rows;
    for (const QString& entry : entryTexts) {
        bool ok = false;
        const std::int64_t id = setupEntrySerial(entry).toLongLong(&ok);
        if (!ok) continue;
        if (auto row = table.findById(id)) rows.push_back(std::move(*row));
    }
    return rows;
}

}  // namespace varnek::setup
