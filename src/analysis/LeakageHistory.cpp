#include "analysis/LeakageHistory.h"

#include "db/Database.h"
#include "db/Schema.h"

namespace varnek::analysis {

namespace {

// The lower bound of the shown history. A record without UPDATED hides nothing: the empty
// text sorts before every stored time stamp.
QString historyStart(const QDateTime& updated) {
    return updated.isValid() ? db::toDbText(updated) : QStringLiteral("");
}

QStringList withoutBlob(db::Table table) {
    QStringList fields = db::fieldNames(table);
    fields.removeIf([](const QString& f) { return f.compare(QStringLiteral("Measurements"), Qt::CaseInsensitive) == 0; });
    return fields;
}

}  // namespace

std::vector<ResistiveRow> loadResistiveHistory(const db::Database& db, std::int64_t arrester,
                                               const QDateTime& updated) {
    db::Statement s = db.prepare(QStringLiteral(
        "SELECT Arrester, MyDate, Temp, Voltage, ResCurrent, StdCond, Recommended, Note FROM LCDATA "
        "WHERE LCDATA.ARRESTER = :arrester AND LCDATA.MYDATE > :pArresterDate ORDER BY MYDATE"));
    s.bind(":arrester", arrester).bind(":pArresterDate", historyStart(updated));
    std::vector<ResistiveRow> rows;
    while (s.step()) {
        ResistiveRow r;
        r.arrester = s.integer(0);
        r.myDate = s.text(1);
        r.temp = static_cast<int>(s.integer(2));
        r.voltage = static_cast<int>(s.integer(3));
        r.resCurrent = s.real(4);
        r.stdCond = s.real(5);
        r.recommended = s.real(6);
        r.note = s.text(7);
        rows.push_back(std::move(r));
    }
    return rows;
}

std::vector<TotalRow> loadTotalHistory(const db::Database& db, std::int64_t arrester, const QDateTime& updated) {
    db::Statement s = db.prepare(QStringLiteral(
        "SELECT Arrester, MyDate, Temp, TotCurrent, Note FROM TOTALLEAKAGE "
        "WHERE TOTALLEAKAGE.ARRESTER = :arrester AND TOTALLEAKAGE.MYDATE > :pArresterDate ORDER BY MYDATE"));
    s.bind(":arrester", arrester).bind(":pArresterDate", historyStart(updated));
    std::vector<TotalRow> rows;
    while (s.step()) {
        TotalRow r;
        r.arrester = s.integer(0);
        r.myDate = s.text(1);
        r.temp = static_cast<int>(s.integer(2));
        r.totCurrent = s.real(3);
        r.note = s.text(4);
        rows.push_back(std::move(r));
    }
    return rows;
}

QByteArray loadMeasurements(const db::Database& db, std::int64_t arrester, const QString& myDate) {
    db::Statement s = db.prepare(QStringLiteral(
        "SELECT Measurements FROM LCDATA WHERE LCDATA.ARRESTER = :arrester AND LCDATA.MYDATE = :myDate"));
    s.bind(":arrester", arrester).bind(":myDate", myDate);
    return s.step() ? s.blob(0) : QByteArray();
}

db::LCDataRecord toRecord(const ResistiveRow& row, const QByteArray& measurements) {
    db::LCDataRecord r;
    r.arrester = row.arrester;
    r.myDate = db::fromDbText(row.myDate);
    r.temp = row.temp;
    r.voltage = row.voltage;
    r.resCurrent = row.resCurrent;
    r.stdCond = row.stdCond;
    r.recommended = row.recommended;
    r.note = row.note;
    r.measurements = measurements;
    return r;
}

db::TotalLeakageRecord toRecord(const TotalRow& row) {
    db::TotalLeakageRecord r;
    r.arrester = row.arrester;
    r.myDate = db::fromDbText(row.myDate);
    r.temp = row.temp;
    r.totCurrent = row.totCurrent;
    r.note = row.note;
    return r;
}

QStringList resistiveListingFields() { return withoutBlob(db::Table::LCData); }
QStringList totalListingFields() { return withoutBlob(db::Table::TotalLeakage); }

}  // namespace varnek::analysis
