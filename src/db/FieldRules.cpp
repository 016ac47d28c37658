#include "db/FieldRules.h"

#include "db/Statement.h"

#include <sqlite3.h>

#include <limits>

namespace varnek::db::FieldRules {

namespace {

constexpr std::int64_t kLargestSerial = 99999999;
constexpr int kNoteLength = 20;
constexpr int kWaveformBytes = 400;

// The kind a field's definition names right after the field's name.
int declaredKind(Table table, int field) {
    const QString columns = QString::fromLatin1(tableInfo(table).columns);
    // Definitions are separated by commas outside parentheses (as fieldNames reads them).
    int depth = 0, index = 0;
    QString current;
    for (const QChar c : columns + QLatin1Char(',')) {
        if (c == QLatin1Char('(')) ++depth;
        if (c == QLatin1Char(')')) --depth;
        if (c == QLatin1Char(',') && depth == 0) {
            if (index++ == field) {
                const QString kind = current.simplified().section(QLatin1Char(' '), 1, 1).toUpper();
                if (kind == QStringLiteral("INTEGER")) return SQLITE_INTEGER;
                if (kind == QStringLiteral("REAL")) return SQLITE_FLOAT;
                if (kind == QStringLiteral("BLOB")) return SQLITE_BLOB;
                return SQLITE_TEXT;
            }
            current.clear();
        } else {
            current += c;
        }
    }
    return SQLITE_NULL;
}

QString kindWord(int kind) {
    switch (kind) {
    case SQLITE_INTEGER: return QStringLiteral("a whole number");
    case SQLITE_FLOAT: return QStringLiteral("a real number");
    case SQLITE_BLOB: return QStringLiteral("a byte block");
    case SQLITE_TEXT: return QStringLiteral("a text");
    default: return QStringLiteral("nothing");
    }
}

QString shown(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_BLOB: return QStringLiteral("%1 bytes").arg(sqlite3_value_bytes(value));
    case SQLITE_NULL: return QStringLiteral("NULL");
    default: {
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                               sqlite3_value_bytes(value));
        return QLatin1Char('\'') + (text.size() > 40 ? text.left(40) + QStringLiteral("...") : text) + QLatin1Char('\'');
    }
    }
}

bool isDateTime(const QString& text) {
    // Stored by the program in exactly this form; anything else would sort and compare wrongly.
    return text.size() == 19 && toDbText(fromDbText(text)) == text;
}

}  // namespace

QString problem(Table table, int field, sqlite3_value* value) {
    const QString name = fieldNames(table).value(field);
    const int kind = declaredKind(table, field);
    const int type = sqlite3_value_type(value);
    const auto refuse = [&](const QString& why) { return QStringLiteral("%1 %2: %3").arg(name, shown(value), why); };
    const bool key = name == QStringLiteral("ID") || name == QStringLiteral("Arrester");
    const bool date = name == QStringLiteral("MyDate") || name == QStringLiteral("UPDATED");

    if (type == SQLITE_NULL) {
        if (key || name == QStringLiteral("MyDate")) return refuse(QStringLiteral("the field cannot be empty"));
        return {};
    }
    const bool kindFits = type == kind || (kind == SQLITE_FLOAT && type == SQLITE_INTEGER);
    if (!kindFits) return refuse(QStringLiteral("%1, not %2").arg(kindWord(type), kindWord(kind)));

    if (kind == SQLITE_INTEGER) {
        const std::int64_t n = sqlite3_value_int64(value);
        if (key && (n < 0 || n > kLargestSerial)) return refuse(QStringLiteral("not a sensor serial number"));
        if (name == QStringLiteral("Ampere") && n != 10 && n != 100 && n != 1000 && n != 5000 && n != 10000)
            return refuse(QStringLiteral("not an amplitude class"));
        if (name == QStringLiteral("SeqNr") && (n < 0 || n > 9999)) return refuse(QStringLiteral("not a surge sequence number"));
        if (!key && (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()))
            return refuse(QStringLiteral("out of range"));
    }
    if (kind == SQLITE_TEXT) {
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
        if (date && !isDateTime(text)) return refuse(QStringLiteral("not a date and time"));
        // Counted in characters, as the table's own rule counts them.
        if (name == QStringLiteral("Note") && text.toUcs4().size() > kNoteLength)
            return refuse(QStringLiteral("longer than %1 characters").arg(kNoteLength));
    }
    if (name == QStringLiteral("Measurements") && sqlite3_value_bytes(value) != kWaveformBytes)
        return refuse(QStringLiteral("not %1 bytes of waveform").arg(kWaveformBytes));
    return {};
}

}  // namespace varnek::db::FieldRules
