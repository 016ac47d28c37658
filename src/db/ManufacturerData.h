#pragma once

#include "db/ManufacturerLayout.h"
#include "db/ManufacturerRow.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace varnek {
class ProgramSettings;
}

namespace varnek::db {

// The manufacturer arrester data (`ozrdata.DB`), opened read-only. The file is decrypted into
// memory only; the database behind this object refuses every change, and no handle to it is
// handed out. Every window that needs the data opens its own.
class ManufacturerData {
public:
    // Throws ManufacturerError (a DbError) whose text names the file and says what is wrong:
    // missing or unreadable file, not a manufacturer data file, wrong password, damaged contents,
    // or a table without the columns the program reads.
    static std::unique_ptr<ManufacturerData> open(const QString& filePath, const QString& password);
    // The same with the password kept in the program settings under
    // ProgramSettings::kManufacturerPassword.
    static std::unique_ptr<ManufacturerData> open(const QString& filePath, const ProgramSettings& settings);

    ~ManufacturerData();
    ManufacturerData(const ManufacturerData&) = delete;
    ManufacturerData& operator=(const ManufacturerData&) = delete;

    const QString& filePath() const { return filePath_; }
    const ManufacturerLayout& layout() const { return *layout_; }

    // Exact, case-sensitive match on "Arrester type", as the arrester records store it.
    std::optional<ManufacturerRow> findType(const QString& type) const;
    // Every type, in the file's order.
    QStringList types() const;
    // Every row, in the file's order.
    std::vector<ManufacturerRow> rows() const;

private:
    ManufacturerData(sqlite3* db, QString filePath, std::shared_ptr<const ManufacturerLayout> layout);

    sqlite3* db_;
    QString filePath_;
    std::shared_ptr<const ManufacturerLayout> layout_;
};

}  // namespace varnek::db
