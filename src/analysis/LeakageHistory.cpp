/*
 * Reads one sensor's shown history through db::Readings and turns the listed rows into the full
 * records the reports take. The listing field lists are the table fields with the Measurements
 * blob taken out.
 */
#include "analysis/LeakageHistory.h"

#include "db/Database.h"
#include "db/Schema.h"

namespace varnek::analysis {

namespace {

QStringList withoutBlob(db::Table table) {
    QStringList fields = db::fieldNames(table);
    // The name is compared without case, so the blob is dropped whatever its case in the schema.
    fields.removeIf([](const QString& f) { return f.compare(QStringLiteral("Measurements"), Qt::CaseInsensitive) == 0; });
    return fields;
}

}  // namespace

std::vector<ResistiveRow> loadResistiveHistory(const db::Database& db, std::int64_t arrester,
                                               const QDateTime& updated) {
    return db::Readings(db).resistiveAfterUpdated(arrester, updated);
}

std::vector<TotalRow> loadTotalHistory(const db::Database& db, std::int64_t arrester, const QDateTime& updated) {
    return db::Readings(db).totalAfterUpdated(arrester, updated);
}

QByteArray loadMeasurements(const db::Database& db, std::int64_t arrester, const QString& myDate) {
    return db::Readings(db).measurements(arrester, myDate);
}

db::LCDataRecord toRecord(const ResistiveRow& row, const QByteArray& measurements) {
    db::LCDataRecord r;
    r.arrester = row.arrester;
    // The row holds the date as stored text; fromDbText turns it into the record's date.
    r.myDate = db::fromDbText(row.myDate);
    r.temp = row.temp;
    r.voltage = row.voltage;
    r.resCurrent = row.resCurrent;
    r.stdCond = row.stdCond;
    r.recommended = row.recommended;
    r.note = row.note;
    // Empty unless the caller loaded the blob, so listings and reports do not carry waveforms by
    // default.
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
