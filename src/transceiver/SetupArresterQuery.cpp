#include "transceiver/SetupArresterQuery.h"

#include "db/ArresterTable.h"
#include "db/Database.h"

namespace varnek::setup {

namespace {

const QString kArresterFields =
    QStringLiteral("SELECT PHASE, ID, STAPOSPHA, SYSVOLTAGE, FREQUENCY, MODE, RATVOLTAGE FROM ARRESTER");

SetupArrester fromRow(const db::Statement& row) {
    SetupArrester a;
    a.phase = row.text(0);
    a.id = row.integer(1);
    a.staPosPha = row.text(2);
    a.sysVoltage = row.real(3);
    a.frequency = static_cast<int>(row.integer(4));
    a.mode = static_cast<int>(row.integer(5));
    a.ratVoltage = row.real(6);
    return a;
}

QStringList firstColumn(db::Statement& s) {
    QStringList values;
    while (s.step()) values << s.text(0);
    return values;
}

}  // namespace

QStringList SetupArresterQuery::stations() const {
    db::Statement s = db_.prepare(QStringLiteral("SELECT DISTINCT STATION FROM ARRESTER ORDER BY STATION"));
    return firstColumn(s);
}

QStringList SetupArresterQuery::positions(const QString& station) const {
    db::Statement s =
        db_.prepare(QStringLiteral("SELECT DISTINCT POS FROM ARRESTER WHERE ARRESTER.STATION = ?1 ORDER BY POS"));
    s.bind(1, station);
    return firstColumn(s);
}

std::vector<SetupArrester> SetupArresterQuery::arrestersAt(const QString& station, const QString& pos) const {
    db::Statement s = db_.prepare(kArresterFields +
                                  QStringLiteral(" WHERE ARRESTER.POS = ?1 AND ARRESTER.STATION = ?2 ORDER BY ID"));
    s.bind(1, pos);
    s.bind(2, station);
    std::vector<SetupArrester> rows;
    while (s.step()) rows.push_back(fromRow(s));
    return rows;
}

std::optional<SetupArrester> SetupArresterQuery::arrester(std::int64_t id) const {
    db::Statement s = db_.prepare(kArresterFields + QStringLiteral(" WHERE ARRESTER.ID = ?1"));
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    return fromRow(s);
}

std::optional<SetupLastSurge> SetupArresterQuery::lastSurge(std::int64_t id) const {
    db::Statement s = db_.prepare(QStringLiteral("SELECT MyDate, SeqNr FROM SURGE2LAST WHERE Arrester = ?1"));
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    SetupLastSurge last;
    if (!s.isNull(0)) last.myDate = s.dateTime(0);
    last.seqNr = static_cast<int>(s.integer(1));
    return last;
}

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
