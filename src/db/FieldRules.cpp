/*
 * Checks one value of an incoming row against the rule of its field and returns why it does not
 * fit. The field's kind comes from the table definitions, which are read once per process. Named
 * fields then get extra checks on range, form or size. problem() stops at the first check that
 * fails. It returns a sentence naming the field, a shortened form of the value and the reason, or
 * an empty string when the value fits. The order matters: NULL is judged first, then the kind,
 * then the content.
 */
#include "db/FieldRules.h"

#include <QDate>
#include <QTime>

#include <sqlite3.h>

#include <limits>
#include <map>
#include <vector>

namespace varnek::db::FieldRules {

namespace {

// The upper bound for ID and Arrester. These key fields are held to this range instead of the
// 32-bit range that other whole numbers must fit.
constexpr std::int64_t kLargestSerial = 99999999;
constexpr int kNoteLength = 20;
constexpr int kWaveformBytes = 400;

struct Field {
    QString name;
    int kind = SQLITE_NULL;  // as the definition names it right after the field's name
};

// The fields of every table, read once from their definitions: the rules run for every value of
// an archive.
const std::vector<Field>& fieldsOf(Table table) {
    // A function-local static, so C++ builds the map once, even with concurrent first callers;
    // every later call is only a lookup.
    static const std::map<Table, std::vector<Field>> all = [] {
        std::map<Table, std::vector<Field>> made;
        // A column type other than Integer, Real or Blob is treated as text. A table is in the map
        // only if it has at least one column definition.
        for (const TableInfo& t : allTables())
            for (const ColumnDefinition& c : columnDefinitions(t.table))
                made[t.table].push_back({c.name, c.type == ColumnType::Integer ? SQLITE_INTEGER
                                                 : c.type == ColumnType::Real  ? SQLITE_FLOAT
                                                 : c.type == ColumnType::Blob  ? SQLITE_BLOB
                                                                               : SQLITE_TEXT});
        return made;
    }();
    // at() throws std::out_of_range for a table that has no entry.
    return all.at(table);
}

QString kindWord(int kind) {
    switch (kind) {
    case SQLITE_INTEGER: return QStringLiteral("a whole number");
    case SQLITE_FLOAT: return QStringLiteral("a real number");
    case SQLITE_BLOB: return QStringLiteral("a byte block");
    case SQLITE_TEXT: return QStringLiteral("a text");
    // SQLITE_NULL and any unknown code both read as nothing.
    default: return QStringLiteral("nothing");
    }
}

QString shown(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_BLOB: return QStringLiteral("%1 bytes").arg(sqlite3_value_bytes(value));
    case SQLITE_NULL: return QStringLiteral("NULL");
    default: {
        // Integers and reals are shown through SQLite's text form. Text longer than 40 characters
        // is cut, so a 45-character text shows its first 40 characters followed by three dots.
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                               sqlite3_value_bytes(value));
        return QLatin1Char('\'') + (text.size() > 40 ? text.left(40) + QStringLiteral("...") : text) + QLatin1Char('\'');
    }
    }
}

// "yyyy-MM-dd HH:mm:ss" of a real date and time: stored by the program in exactly this form;
// anything else would sort and compare wrongly.
bool isDateTime(const QString& text) {
    // The form has exactly nineteen characters: 4 year digits, then five pairs of digits, each
    // pair after a separator.
    if (text.size() != 19) return false;
    int numbers[6] = {};
    int n = 0, digits = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Positions 4 and 7 must hold '-', position 10 a space, and 13 and 16 ':'. Each separator
        // moves on to the next of the six numbers.
        const QChar separator = i == 4 || i == 7 ? QLatin1Char('-') : i == 10 ? QLatin1Char(' ') : i == 13 || i == 16 ? QLatin1Char(':') : QChar();
        if (!separator.isNull()) {
            if (c != separator) return false;
            ++n;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        // Digits build up the current number, so a time part of 12:34:56 yields 12, 34 and 56.
        numbers[n] = numbers[n] * 10 + (c.unicode() - '0');
        ++digits;
    }
    // QDate and QTime reject values that have the right shape but are impossible, such as month
    // 13, day 31 of a 30-day month, or hour 24.
    return digits == 14 && QDate(numbers[0], numbers[1], numbers[2]).isValid() && QTime(numbers[3], numbers[4], numbers[5]).isValid();
}

}  // namespace

QString problem(Table table, int field, sqlite3_value* value) {
    const std::vector<Field>& fields = fieldsOf(table);
    // A field index outside the table's definitions is reported as a problem, not thrown.
    if (field < 0 || field >= int(fields.size())) return QStringLiteral("field %1 of %2 does not exist").arg(field).arg(tableInfo(table).sqlName);
    const QString& name = fields[std::size_t(field)].name;
    const int kind = fields[std::size_t(field)].kind;
    const int type = sqlite3_value_type(value);
    const auto refuse = [&](const QString& why) { return QStringLiteral("%1 %2: %3").arg(name, shown(value), why); };
    // Whether a field is a key or a date is decided by its name alone, in any table that has a
    // field of that name.
    const bool key = name == QStringLiteral("ID") || name == QStringLiteral("Arrester");
    const bool date = name == QStringLiteral("MyDate") || name == QStringLiteral("UPDATED");

    // NULL passes every field except the two keys and MyDate.
    if (type == SQLITE_NULL) {
        if (key || name == QStringLiteral("MyDate")) return refuse(QStringLiteral("the field cannot be empty"));
        return {};
    }
    // Only one kind crossing is allowed: an integer where a real is defined. A real in an integer
    // field reads "a real number, not a whole number".
    const bool kindFits = type == kind || (kind == SQLITE_FLOAT && type == SQLITE_INTEGER);
    if (!kindFits) return refuse(QStringLiteral("%1, not %2").arg(kindWord(type), kindWord(kind)));

    if (kind == SQLITE_INTEGER) {
        const std::int64_t n = sqlite3_value_int64(value);
        if (key && (n < 0 || n > kLargestSerial)) return refuse(QStringLiteral("not a sensor serial number"));
        if (name == QStringLiteral("Ampere") && n != 10 && n != 100 && n != 1000 && n != 5000 && n != 10000)
            return refuse(QStringLiteral("not an amplitude class"));
        if (name == QStringLiteral("SeqNr") && (n < 0 || n > 9999)) return refuse(QStringLiteral("not a surge sequence number"));
        // Other whole numbers must fit in a 32-bit int. Keys skip this check because their own
        // bound is tighter.
        if (!key && (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()))
            return refuse(QStringLiteral("out of range"));
    }
    if (kind == SQLITE_TEXT) {
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
        // A date field's text must match the stored form exactly, or it would sort and compare
        // wrongly.
        if (date && !isDateTime(text)) return refuse(QStringLiteral("not a date and time"));
        // Counted in characters, as the table's own rule counts them.
        if (name == QStringLiteral("Note") && text.toUcs4().size() > kNoteLength)
            return refuse(QStringLiteral("longer than %1 characters").arg(kNoteLength));
    }
    // Any non-NULL Measurements value must be exactly 400 bytes long.
    if (name == QStringLiteral("Measurements") && sqlite3_value_bytes(value) != kWaveformBytes)
        return refuse(QStringLiteral("not %1 bytes of waveform").arg(kWaveformBytes));
    return {};
}

}  // namespace varnek::db::FieldRules
