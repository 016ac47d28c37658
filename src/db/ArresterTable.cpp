/*
 * Reads and writes rows of the ARRESTER table through prepared Statements on db_. Whole records
 * come from kSelect, whose column order readFieldsButUpdated relies on. fromRow adds UPDATED as a
 * date and time, while listing keeps its stored text. Narrower queries feed the station, position
 * and phase choices and the setup fields. insert and update check the serial number rule before
 * binding all fourteen fields.
 */
#include "db/ArresterTable.h"

#include "db/DbError.h"
#include "db/SerialNumber.h"

namespace varnek::db {

namespace {

// This column order is what readFieldsButUpdated and fromRow read by position: index 12 is
// UPDATED, 13 is MODEMNO.
const QString kSelect = QStringLiteral(
    "SELECT ID, STATION, POS, PHASE, STAPOSPHA, TYPE, MODE, FREQUENCY, SYSVOLTAGE, RATVOLTAGE, "
    "OPVOLTAGE, A_ID, UPDATED, MODEMNO FROM ARRESTER");

void bindFields(Statement& s, const ArresterRecord& r) {
    s.bind(1, r.id);
    s.bind(2, r.station);
    s.bind(3, r.pos);
    s.bind(4, r.phase);
    s.bind(5, r.staPosPha);
    s.bind(6, r.type);
    s.bind(7, r.mode);
    s.bind(8, r.frequency);
    s.bind(9, r.sysVoltage);
    s.bind(10, r.ratVoltage);
    // An absent operating voltage is stored as NULL rather than 0.
    if (r.opVoltage) s.bind(11, *r.opVoltage); else s.bindNull(11);
    s.bind(12, r.aId);
    s.bind(13, r.updated);
    // A null modem number becomes NULL, while an empty but non-null text is stored as an empty
    // string.
    if (r.modemNo.isNull()) s.bindNull(14); else s.bind(14, r.modemNo);
}

// The rule holds for every store, also in a table file made before it existed.
void checkSerial(std::int64_t id) {
    if (!isSerialNumber(id)) throw DbError(serialNumberRuleText());
}

// By position: every caller passes a row of kSelect, which names the fields in their stored order;
// looking each one up by name cost more than the rest of reading a row. Every field but UPDATED,
// whose conversion the listing leaves out.
void readFieldsButUpdated(const Statement& row, ArresterRecord& r) {
    r.id = row.integer(0);
    r.station = row.text(1);
    r.pos = row.text(2);
    r.phase = row.text(3);
    r.staPosPha = row.text(4);
    r.type = row.text(5);
    r.mode = static_cast<int>(row.integer(6));
    r.frequency = static_cast<int>(row.integer(7));
    r.sysVoltage = row.real(8);
    r.ratVoltage = row.real(9);
    // A NULL OPVOLTAGE leaves opVoltage untouched.
    if (!row.isNull(10)) r.opVoltage = row.real(10);
    r.aId = row.text(11);
    // Column 12, UPDATED, is skipped here; fromRow and listing each fill it in their own way.
    r.modemNo = row.text(13);
}

}  // namespace

ArresterRecord ArresterTable::fromRow(const Statement& row) {
    ArresterRecord r;
    readFieldsButUpdated(row, r);
    r.updated = row.dateTime(12);
    return r;
}

std::optional<ArresterRecord> ArresterTable::findById(std::int64_t id) const {
    Statement s = db_.prepare(kSelect + QStringLiteral(" WHERE ID = ?1"));
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    return fromRow(s);
}

std::optional<ArresterRecord> ArresterTable::findByStationPosPhase(const QString& station,
                                                                   const QString& pos,
                                                                   const QString& phase) const {
    Statement s = db_.prepare(kSelect +
                              QStringLiteral(" WHERE STATION = ?1 AND POS = ?2 AND PHASE = ?3 "
                                             "ORDER BY ID LIMIT 1"));
    s.bind(1, station).bind(2, pos).bind(3, phase);
    if (!s.step()) return std::nullopt;
    return fromRow(s);
}

std::vector<ArresterRecord> ArresterTable::all() const {
    Statement s = db_.prepare(kSelect + QStringLiteral(" ORDER BY ID"));
    std::vector<ArresterRecord> out;
    while (s.step()) out.push_back(fromRow(s));
    return out;
}

std::vector<ListedArrester> ArresterTable::listing() const {
    Statement s = db_.prepare(kSelect + QStringLiteral(" ORDER BY ID"));
    std::vector<ListedArrester> out;
    while (s.step()) {
        ListedArrester listed;
        readFieldsButUpdated(s, listed.record);
        listed.updatedText = s.text(12);
        out.push_back(std::move(listed));
    }
    return out;
}

std::vector<std::int64_t> ArresterTable::serials() const {
    Statement s = db_.prepare(QStringLiteral("SELECT ID FROM ARRESTER ORDER BY ID"));
    std::vector<std::int64_t> out;
    while (s.step()) out.push_back(s.integer(0));
    return out;
}

QStringList ArresterTable::stations() const {
    // DISTINCT gives each station once, sorted by name.
    Statement s = db_.prepare(QStringLiteral("SELECT DISTINCT STATION FROM ARRESTER ORDER BY STATION"));
    QStringList out;
    while (s.step()) out << s.text(0);
    return out;
}

QStringList ArresterTable::positions(const QString& station) const {
    Statement s =
        db_.prepare(QStringLiteral("SELECT DISTINCT POS FROM ARRESTER WHERE ARRESTER.STATION = ?1 ORDER BY POS"));
    s.bind(1, station);
    QStringList out;
    while (s.step()) out << s.text(0);
    return out;
}

QStringList ArresterTable::phases(const QString& station, const QString& pos) const {
    Statement s = db_.prepare(
        QStringLiteral("SELECT PHASE FROM ARRESTER WHERE ARRESTER.POS = ?1 AND ARRESTER.STATION = ?2 ORDER BY ID"));
    s.bind(1, pos).bind(2, station);
    QStringList out;
    while (s.step()) out << s.text(0);
    // Phases come in ID order, the same order that positionFields and setupFieldsAt use for that
    // position.
    return out;
}

std::vector<PositionFields> ArresterTable::positionFields(const QString& station, const QString& pos) const {
    Statement s = db_.prepare(QStringLiteral(
        "SELECT PHASE, SYSVOLTAGE, RATVOLTAGE, A_ID, OPVOLTAGE FROM ARRESTER "
        "WHERE ARRESTER.POS = ?1 AND ARRESTER.STATION = ?2 ORDER BY ID"));
    s.bind(1, pos).bind(2, station);
    // NULL voltages become empty optionals, so a missing value is not read as 0; the lambda reads
    // the current row of s.
    const auto number = [&s](int column) { return s.isNull(column) ? std::nullopt : std::optional(s.real(column)); };
    std::vector<PositionFields> out;
    while (s.step()) out.push_back({s.text(0), number(1), number(2), s.text(3), number(4)});
    return out;
}

namespace {

const QString kSetupSelect =
    QStringLiteral("SELECT PHASE, ID, STAPOSPHA, SYSVOLTAGE, FREQUENCY, MODE, RATVOLTAGE FROM ARRESTER");

// By position in kSetupSelect: phase first, then ID, unlike kSelect.
SetupFields setupFieldsOf(const Statement& row) {
    SetupFields a;
    a.phase = row.text(0);
    a.id = row.integer(1);
    a.staPosPha = row.text(2);
    a.sysVoltage = row.real(3);
    a.frequency = static_cast<int>(row.integer(4));
    a.mode = static_cast<int>(row.integer(5));
    a.ratVoltage = row.real(6);
    return a;
}

}  // namespace

std::vector<SetupFields> ArresterTable::setupFieldsAt(const QString& station, const QString& pos) const {
    Statement s = db_.prepare(kSetupSelect +
                              QStringLiteral(" WHERE ARRESTER.POS = ?1 AND ARRESTER.STATION = ?2 ORDER BY ID"));
    s.bind(1, pos).bind(2, station);
    std::vector<SetupFields> out;
    while (s.step()) out.push_back(setupFieldsOf(s));
    return out;
}

// No row with that ID gives nullopt rather than a throw.
std::optional<SetupFields> ArresterTable::setupFields(std::int64_t id) const {
    Statement s = db_.prepare(kSetupSelect + QStringLiteral(" WHERE ARRESTER.ID = ?1"));
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    return setupFieldsOf(s);
}

void ArresterTable::insert(const ArresterRecord& record) const {
    Statement s = db_.prepare(QStringLiteral(
        "INSERT INTO ARRESTER (ID, STATION, POS, PHASE, STAPOSPHA, TYPE, MODE, FREQUENCY, "
        "SYSVOLTAGE, RATVOLTAGE, OPVOLTAGE, A_ID, UPDATED, MODEMNO) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)"));
    // The rule is checked before the statement runs, so a refused ID leaves the table unchanged;
    // update does the same.
    checkSerial(record.id);
    bindFields(s, record);
    s.run();
}

void ArresterTable::update(std::int64_t oldId, const ArresterRecord& record) const {
    // ID is among the set fields, so the serial can be changed: ?15 finds the row by its old ID,
    // and ?1 gives the new one.
    Statement s = db_.prepare(QStringLiteral(
        "UPDATE ARRESTER SET ID = ?1, STATION = ?2, POS = ?3, PHASE = ?4, STAPOSPHA = ?5, "
        "TYPE = ?6, MODE = ?7, FREQUENCY = ?8, SYSVOLTAGE = ?9, RATVOLTAGE = ?10, "
        "OPVOLTAGE = ?11, A_ID = ?12, UPDATED = ?13, MODEMNO = ?14 WHERE ID = ?15"));
    checkSerial(record.id);
    bindFields(s, record);
    // With no row under oldId, the UPDATE matches nothing.
    s.bind(15, oldId);
    s.run();
}

void ArresterTable::remove(std::int64_t id) const {
    // Deleting an ID that is not there matches no row.
    Statement s = db_.prepare(QStringLiteral("DELETE FROM ARRESTER WHERE ID = ?1"));
    s.bind(1, id);
    s.run();
}

}  // namespace varnek::db
