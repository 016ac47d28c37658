/*
 * Reads and writes comma-separated text in the spreadsheet convention the header describes. parse
 * walks the text one character at a time with two flags, quoted for being inside quotes and
 * wasQuoted for a quoted field already closed, and builds fields and records through the endField
 * and endRecord lambdas. It counts physical lines so that each record and each error can name one.
 * format goes the other way: it passes every field through quoteIfNeeded and ends each record with
 * LF.
 */
#include "CsvTable.h"

#include <stdexcept>

namespace varnek::mfrdb {

namespace {

// Throws the runtime_error that parse documents, with the message "line N: reason"; build in
// main.cpp puts the file name in front.
[[noreturn]] void malformed(int line, const char* why) {
    throw std::runtime_error(QStringLiteral("line %1: %2").arg(line).arg(QLatin1String(why)).toStdString());
}

}  // namespace

std::vector<CsvTable::Record> CsvTable::parse(const QString& text) {
    std::vector<Record> records;
    Record current;
    QString field;
    bool quoted = false;       // inside a quoted field
    bool wasQuoted = false;    // the current field was quoted (and has been closed)
    bool recordStarted = false;
    int line = 1;

    // Closes the current field; wasQuoted is reset here so that the next field may again open with
    // a quote.
    const auto endField = [&] {
        current.fields << field;
        field.clear();
        wasQuoted = false;
    };
    // A record of one empty field comes from an empty line, and also from a line holding only "",
    // so both are dropped; Record{} sets line back to 0 until the next character stamps it.
    const auto endRecord = [&] {
        endField();
        const bool blank = current.fields.size() == 1 && current.fields.first().isEmpty();
        if (!blank) records.push_back(current);
        current = Record{};
        recordStarted = false;
    };

    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The first character of each record, even a line break, stamps the record with the line
        // it starts on.
        if (!recordStarted) {
            current.line = line;
            recordStarted = true;
        }
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // A doubled quote inside quotes is one literal quote: "a""b" yields a"b, and i
                // skips the second quote.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                    wasQuoted = true;
                }
            } else {
                // Line breaks inside quotes stay in the field but still advance line, so later
                // records and errors name the physical line.
                if (c == QLatin1Char('\n')) ++line;
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char(',')) {
            endField();
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // CR LF counts as one break, and a lone CR also ends a record.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
            endRecord();
            ++line;
        } else if (c == QLatin1Char('"')) {
            // A quote may only open a field: x"y fails here, and so does a second opening quote in
            // a field that was already quoted and closed.
            if (!field.isEmpty() || wasQuoted) malformed(line, "a quote inside an unquoted field");
            quoted = true;
        } else {
            // After a closing quote only a comma or a line break may follow, so "ab"c fails.
            if (wasQuoted) malformed(line, "text after a closing quote");
            field += c;
        }
    }
    // An unclosed quote is reported at the line where its record began, not at the end of the
    // text.
    if (quoted) malformed(current.line, "a quoted field is not closed");
    // Text without a final line break still yields its last record; empty text yields no records.
    if (recordStarted) endRecord();
    return records;
}

QString CsvTable::quoteIfNeeded(const QString& field) {
    const bool needs = field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) ||
                       field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'));
    // A field without comma, quote or line break is written as it is, so 12.5 stays 12.5.
    if (!needs) return field;
    QString q = field;
    // Inner quotes are doubled and the whole field is wrapped: say "hi" becomes "say ""hi""",
    // which parse reads back as say "hi".
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString CsvTable::format(const std::vector<QStringList>& records) {
    QString out;
    for (const QStringList& record : records) {
        QStringList fields;
        // An empty record gives an empty line, which parse would skip as blank.
        for (const QString& f : record) fields << quoteIfNeeded(f);
        out += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return out;
}

}  // namespace varnek::mfrdb
