/*
 * Copies one Paradox table into a new SQLite file laid out as one of our tables. layoutOf first
 * matches each of our fields, by name, to a source field of an acceptable kind. copy then reads
 * each record and converts its values, and runs them through a "SELECT ?1,…" so the engine gives
 * them its own types. It judges them with FieldRules and a set of keys already taken, then inserts
 * them, all inside one transaction. With a skipped callback, bad records are reported and left
 * out; without one, the first bad record ends the copy, and a failed copy removes the target and
 * its journal.
 */
#include "db/ParadoxTableCopy.h"

#include "db/DbError.h"
#include "db/FieldRules.h"
#include "db/ParadoxTable.h"
#include "db/TableFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <cmath>
#include <memory>
#include <set>
#include <tuple>

namespace varnek::db {

namespace {

// How each of our columns is read: by the ColumnType of its definition, except that MyDate and
// UPDATED are dates whatever type they are declared with.
enum class OurKind { Whole, Real, DateTime, Text, Bytes };

struct OurField {
    QString name;
    OurKind kind;
};

// Our fields in columnDefinitions order, which is also the order of the placeholders ?1, ?2, … and
// of the insert's columns.
std::vector<OurField> ourFields(Table table) {
    std::vector<OurField> fields;
    for (const ColumnDefinition& c : columnDefinitions(table)) {
        const bool date = c.name == QStringLiteral("MyDate") || c.name == QStringLiteral("UPDATED");
        fields.push_back({c.name, date                            ? OurKind::DateTime
                                  : c.type == ColumnType::Integer ? OurKind::Whole
                                  : c.type == ColumnType::Real    ? OurKind::Real
                                  : c.type == ColumnType::Blob    ? OurKind::Bytes
                                                                  : OurKind::Text});
    }
    return fields;
}

// Key fields, which may also be fed from an Alpha field that holds digits.
bool isKey(const QString& name) { return name == QStringLiteral("ID") || name == QStringLiteral("Arrester"); }

// Whether a source field of that kind can feed ours. Number is taken for whole numbers because
// converted turns its integral values into qlonglong.
bool accepts(const OurField& ours, ParadoxKind kind) {
    switch (ours.kind) {
    case OurKind::Whole:
        return kind == ParadoxKind::ShortInteger || kind == ParadoxKind::LongInteger || kind == ParadoxKind::AutoIncrement ||
               kind == ParadoxKind::Number || (isKey(ours.name) && kind == ParadoxKind::Alpha);
    case OurKind::Real:
        return kind == ParadoxKind::Number || kind == ParadoxKind::Currency || kind == ParadoxKind::ShortInteger ||
               kind == ParadoxKind::LongInteger || kind == ParadoxKind::Bcd;
    case OurKind::DateTime: return kind == ParadoxKind::Timestamp || kind == ParadoxKind::Date;
    case OurKind::Text: return kind == ParadoxKind::Alpha || kind == ParadoxKind::Memo || kind == ParadoxKind::FormattedMemo;
    case OurKind::Bytes: return kind == ParadoxKind::Blob || kind == ParadoxKind::Bytes;
    }
    return false;
}

// The kind named in layoutOf's message; it names fewer kinds than accepts takes.
QString wanted(const OurField& ours) {
    switch (ours.kind) {
    case OurKind::Whole: return QStringLiteral("a whole number (short or long integer)");
    case OurKind::Real: return QStringLiteral("a number");
    case OurKind::DateTime: return QStringLiteral("a timestamp");
    case OurKind::Text: return QStringLiteral("alpha");
    case OurKind::Bytes: return QStringLiteral("a binary blob");
    }
    return {};
}

// The value as our field takes it; what does not fit stays as it is, for the field rules to name.
QVariant converted(const OurField& ours, ParadoxKind kind, const QVariant& v) {
    // A blank text field is a blank text, as the program stores one; the modem number, which the
    // program never writes, stays empty.
    if (v.isNull()) return ours.kind == OurKind::Text && ours.name != QStringLiteral("MODEMNO") ? QVariant(QStringLiteral("")) : v;
    // Number 42.0 becomes qlonglong 42, while 42.5 stays the double 42.5 for the field rules to
    // name. The 9e15 bound keeps to the range where a double still holds every integer exactly,
    // below 2^53.
    switch (ours.kind) {
    case OurKind::Whole:
        if (kind == ParadoxKind::Number) {
            const double d = v.toDouble();
            if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) return qlonglong(d);
            return d;
        }
        // An Alpha key " 17 " becomes 17. "+17" and "17a" stay strings.
        if (kind == ParadoxKind::Alpha) {
            bool ok = false;
            const QString text = v.toString().trimmed();
            const qlonglong n = text.toLongLong(&ok);
            return ok && !text.startsWith(QLatin1Char('+')) ? QVariant(n) : v;
        }
        return v;
    case OurKind::Real:
        // Bcd arrives as its decimal text: "-12.50" gives -12.5, and text that is not a number
        // gives 0.
        if (kind == ParadoxKind::Bcd) return v.toString().toDouble();
        return v.toDouble();
    case OurKind::DateTime:
        // Date "2001-05-03" becomes "2001-05-03 00:00:00", the same form a Timestamp takes.
        if (kind == ParadoxKind::Date) return v.toString() + QStringLiteral(" 00:00:00");
        return v;
    default: return v;
    }
}

// Binds by the QVariant's type: null, qlonglong, double or bytes; any other value goes as UTF-8
// text. SQLITE_TRANSIENT makes the engine copy the bytes, since b and t are destroyed at the end
// of their branch.
void bindVariant(sqlite3_stmt* stmt, int index, const QVariant& v) {
    if (v.isNull()) sqlite3_bind_null(stmt, index);
    else if (v.typeId() == QMetaType::LongLong) sqlite3_bind_int64(stmt, index, v.toLongLong());
    else if (v.typeId() == QMetaType::Double) sqlite3_bind_double(stmt, index, v.toDouble());
    else if (v.typeId() == QMetaType::QByteArray) {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob64(stmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
    } else {
        const QByteArray t = v.toString().toUtf8();
        sqlite3_bind_text64(stmt, index, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
}

using StatementPtr = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

// The statement is owned by StatementPtr, which finalizes it; a failed prepare throws DbError with
// the engine's message.
StatementPtr prepare(sqlite3* db, const QString& sql) {
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
    return StatementPtr(stmt, sqlite3_finalize);
}

// Runs SQL that returns no rows, throwing DbError on failure.
void exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
}

// Appends to sourceField the source index of each of our fields, or -1 for an absent MODEMNO. It
// returns the first mismatch as text, or empty when everything fits; sourceField is complete only
// in that last case.
QString layoutOf(const ParadoxTable& source, Table table, std::vector<int>& sourceField) {
    for (const OurField& ours : ourFields(table)) {
        const int at = source.fieldIndex(ours.name);
        sourceField.push_back(at);
        if (at < 0) {
            if (ours.name == QStringLiteral("MODEMNO")) continue;
            return QStringLiteral("has no field %1").arg(ours.name);
        }
        const ParadoxField& field = source.fields()[std::size_t(at)];
        if (!accepts(ours, field.kind))
            return QStringLiteral("has the field %1 as %2; it must be %3").arg(ours.name, ParadoxField::kindName(field.kind), wanted(ours));
    }
    return {};
}

}  // namespace

// Checks the layout without copying. With the default Protection::Refuse, a protected or
// unreadable table comes back as the problem text instead of as a thrown error.
QString ParadoxTableCopy::layoutProblem(const QString& paradoxPath, Table table) {
    try {
        const ParadoxTable source(paradoxPath);
        std::vector<int> sourceField;
        return layoutOf(source, table, sourceField);
    } catch (const DbError& e) {
        return QStringLiteral("is not a readable Paradox table (%1)").arg(e.text());
    }
}

// The result carries the counts of copied and skipped records. A non-empty problem means nothing
// was kept and the target file is gone.
ParadoxTableCopy::Result ParadoxTableCopy::copy(const QString& paradoxPath, Table table, const QString& target,
                                                const ProgressSpan& progress, const Skipped& skipped) {
    Result result;
    std::unique_ptr<ParadoxTable> source;
    std::vector<int> sourceField;
    try {
        source = std::make_unique<ParadoxTable>(paradoxPath);
        result.problem = layoutOf(*source, table, sourceField);
    } catch (const DbError& e) {
        result.problem = QStringLiteral("is not a readable Paradox table (%1)").arg(e.text());
    }
    if (!result.problem.isEmpty()) return result;

    const std::vector<OurField> fields = ourFields(table);
    QStringList quoted, places;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        quoted << QLatin1Char('"') + fields[i].name + QLatin1Char('"');
        places << QStringLiteral("?%1").arg(i + 1);
    }
    sqlite3* out = nullptr;
    try {
        // On failure open_v2 may still hand back a handle that carries the message. That handle is
        // closed below like any other.
        if (sqlite3_open_v2(target.toUtf8().constData(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE,
                            nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(out ? sqlite3_errmsg(out) : "out of memory"));
        // Extended codes let a failed insert be recognised as SQLITE_CONSTRAINT_PRIMARYKEY.
        sqlite3_extended_result_codes(out, 1);
        // Everything runs in one transaction, so nothing is kept unless COMMIT is reached.
        exec(out, "BEGIN");
        TableFile::create(out, QStringLiteral("main"), table);
        // The values go through the engine once, so the field rules judge them as they judge an
        // archive's stored values.
        const StatementPtr values = prepare(out, QStringLiteral("SELECT ") + places.join(QLatin1Char(',')));
        const StatementPtr insert = prepare(out, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                     .arg(QString::fromLatin1(tableInfo(table).sqlName), quoted.join(QLatin1Char(',')),
                                                          places.join(QLatin1Char(','))));
        const int serialField = 0;  // ID, Arrester: first in every table
        // indexOf gives -1 when the table lacks the field; the duplicate key then uses an empty
        // text or 0 in its place.
        const int dateField = fieldNames(table).indexOf(QStringLiteral("MyDate"));
        const int seqField = fieldNames(table).indexOf(QStringLiteral("SeqNr"));
        std::set<std::tuple<qlonglong, QString, qlonglong>> taken;
        const bool onePerSensor = table == Table::Arrester || table == Table::Surge2Last;
        // Record numbers are 1-based. Without a skipped callback, the problem set here ends the
        // loop and prevents the commit.
        const auto leaveOut = [&](int record, const QString& why) {
            if (!skipped) {
                result.problem = QStringLiteral("record %1: %2").arg(record).arg(why);
                return;
            }
            skipped(record, why);
            ++result.skipped;
        };
        const int records = source->recordCount();
        for (int r = 0; r < records && result.problem.isEmpty(); ++r) {
            std::vector<QVariant> row;
            try {
                // A record that cannot be read is left out the same way as one that breaks a rule.
                row = source->record(r);
            } catch (const DbError& e) {
                leaveOut(r + 1, e.text());
                continue;
            }
            // Reset before rebinding, since the previous step left the statement on its row.
            sqlite3_reset(values.get());
            for (std::size_t i = 0; i < fields.size(); ++i) {
                const int at = sourceField[i];
                // An absent MODEMNO is bound as a converted null, which stays null.
                bindVariant(values.get(), int(i) + 1,
                            at < 0 ? converted(fields[i], ParadoxKind::Alpha, QVariant())
                                   : converted(fields[i], source->fields()[std::size_t(at)].kind, row[std::size_t(at)]));
            }
            if (sqlite3_step(values.get()) != SQLITE_ROW) throw DbError(QString::fromUtf8(sqlite3_errmsg(out)));
            QString problem;
            for (std::size_t i = 0; i < fields.size() && problem.isEmpty(); ++i)
                problem = FieldRules::problem(table, int(i), sqlite3_column_value(values.get(), int(i)));
            if (!problem.isEmpty()) {
                leaveOut(r + 1, problem);
                continue;
            }
            const qlonglong serial = sqlite3_column_int64(values.get(), serialField);
            // Arrester and Surge2Last use the key (serial, "", 0), so a sensor's second record is
            // left out. Other tables key on serial, MyDate text and SeqNr, so repeats of one time
            // and number are left out.
            if (skipped) {
                // What one sensor can have only once: its record, its last surge, a reading at one
                // time, a surge of one number at one time.
                const auto key = std::make_tuple(serial,
                                                 onePerSensor || dateField < 0 ? QString()
                                                     : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(values.get(), dateField))),
                                                 onePerSensor || seqField < 0 ? 0 : qlonglong(sqlite3_column_int64(values.get(), seqField)));
                if (!taken.insert(key).second) {
                    leaveOut(r + 1, onePerSensor ? QStringLiteral("sensor %1 is there already").arg(serial)
                                                 : QStringLiteral("the same record of sensor %1 at %2 is there already").arg(serial).arg(std::get<1>(key)));
                    continue;
                }
            }
            sqlite3_reset(insert.get());
            for (std::size_t i = 0; i < fields.size(); ++i)
                sqlite3_bind_value(insert.get(), int(i) + 1, sqlite3_column_value(values.get(), int(i)));
            // A primary-key clash is left out like any other bad record. Any other failed step
            // aborts the whole copy.
            if (sqlite3_step(insert.get()) != SQLITE_DONE) {
                if (sqlite3_extended_errcode(out) == SQLITE_CONSTRAINT_PRIMARYKEY) {
                    leaveOut(r + 1, QStringLiteral("ID %1 is there more than once").arg(serial));
                    continue;
                }
                throw DbError(QString::fromUtf8(sqlite3_errmsg(out)));
            }
            ++result.copied;
            ++result.perSensor[serial];
            // Progress is reported every 256 records, starting with 0 at the first record.
            if (records > 0 && r % 256 == 0) progress.report(double(r) / double(records));
        }
        if (result.problem.isEmpty()) {
            exec(out, "COMMIT");
            progress.report(1);
        }
    } catch (const DbError& e) {
        result.problem = QStringLiteral("cannot be copied (%1)").arg(e.text());
    }
    // Closing a connection whose transaction was never committed rolls that transaction back.
    sqlite3_close_v2(out);
    if (!result.problem.isEmpty()) {
        // The rollback journal is removed too, so a failed copy leaves no file behind.
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-journal"));
    }
    return result;
}

}  // namespace varnek::db
