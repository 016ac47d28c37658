#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace varnek::mfrdb {

// Comma-separated text as spreadsheets write it: fields with a comma, quote or line break are
// quoted, and a quote inside is doubled. Lines end in LF or CR LF.
class CsvTable {
public:
    struct Record {
        int line = 0;  // 1-based line on which the record starts
        QStringList fields;
    };

    // Blank lines are skipped. Throws std::runtime_error naming the line of a malformed quote.
    static std::vector<Record> parse(const QString& text);

    // One record per line, each ended by LF.
    static QString format(const std::vector<QStringList>& records);
    static QString quoteIfNeeded(const QString& field);
};

}  // namespace varnek::mfrdb
