#pragma once

#include "db/ManufacturerKeyCache.h"
#include "db/ManufacturerLayout.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace varnek::db {

// Builds a manufacturer data file: the table in a private in-memory database, serialised and
// sealed with the password. Only the tools and tests write these files; the program reads them
// through ManufacturerData.
class ManufacturerWriter {
public:
    // Column 0 holds the type text, every other column a real number. Throws ManufacturerError
    // (BadLayout) for names the program could not read back.
    explicit ManufacturerWriter(QStringList columns = ManufacturerLayout::standardColumns());

    const ManufacturerLayout& layout() const { return layout_; }

    // `numbers` holds one value per column after the type. Throws ManufacturerError (BadLayout)
    // for a wrong count, an empty or repeated type, or a value that is not a finite number.
    void addRow(const QString& type, const std::vector<double>& numbers);
    int rowCount() const { return static_cast<int>(rows_.size()); }

    // The SQLite database image of the table.
    QByteArray image() const;
    // Writes the sealed file in one step (a failed write leaves an earlier file as it was).
    // Throws ManufacturerError.
    void save(const QString& filePath, const QString& password, const ManufacturerKdfLimits& limits) const;

private:
    struct Row {
        QString type;
        std::vector<double> numbers;
    };

    ManufacturerLayout layout_;
    std::vector<Row> rows_;
};

}  // namespace varnek::db
