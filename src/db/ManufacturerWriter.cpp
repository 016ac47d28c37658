/*
 * Collects arrester rows, checking each as it is added, and turns them into a sealed SQLite file.
 * Constructing the layout checks the column names first, so a writer exists only for names the
 * readers accept. image() creates the one table in an in-memory database, inserts every row in a
 * transaction, vacuums it and serialises it. save() seals that image with the password and
 * replaces the target file in one commit.
 */
#include "db/ManufacturerWriter.h"

#include "db/ManufacturerCipher.h"
#include "db/ManufacturerError.h"
#include "db/Statement.h"

#include <QSaveFile>

#include <sqlite3.h>

#include <cmath>
#include <memory>

namespace varnek::db {

namespace {

using Reason = ManufacturerError::Reason;

// Column names come from the input file, so they are quoted as identifiers, never pasted bare.
QString quoted(QString name) { return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }

// This deleter closes the connection on every exit from image(), including exceptions thrown by
// later statements.
struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

void exec(sqlite3* db, const QString& sql) {
    Statement(db, sql).run();
}

}  // namespace

ManufacturerWriter::ManufacturerWriter(QStringList columns) : layout_(std::move(columns)) {}

void ManufacturerWriter::addRow(const QString& type, const std::vector<double>& numbers) {
    // This is the 1-based number of the row being added, used in messages: with three rows stored,
    // the next call reports row 4.
    const int line = rowCount() + 1;
    if (type.trimmed().isEmpty())
        throw ManufacturerError(Reason::BadLayout, QStringLiteral("row %1: the arrester type is empty").arg(line));
    // The comparison is exact and case-sensitive; catching a repeat here makes the message name
    // the row, instead of the primary-key insert in image() failing.
    for (const Row& r : rows_)
        if (r.type == type)
            throw ManufacturerError(Reason::BadLayout,
                                    QStringLiteral("row %1: arrester type \"%2\" is already present").arg(QString::number(line), type));
    // There is one value per column after the type, so the 31 standard columns need 30 numbers.
    if (static_cast<int>(numbers.size()) != layout_.columnCount() - 1)
        throw ManufacturerError(Reason::BadLayout, QStringLiteral("row %1 (\"%2\"): %3 values, expected %4")
                                                       .arg(QString::number(line), type, QString::number(numbers.size()),
                                                            QString::number(layout_.columnCount() - 1)));
    for (std::size_t i = 0; i < numbers.size(); ++i)
        if (!std::isfinite(numbers[i]))
            throw ManufacturerError(Reason::BadLayout, QStringLiteral("row %1 (\"%2\"), column \"%3\": not a finite number")
                                                           .arg(QString::number(line), type,
                                                                layout_.columns().at(static_cast<int>(i) + 1)));
    rows_.push_back({type, numbers});
}

QByteArray ManufacturerWriter::image() const {
    sqlite3* raw = nullptr;
    // The handle may be allocated even when opening fails, so it is closed before throwing;
    // sqlite3_close accepts null.
    if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(raw);
        throw ManufacturerError(Reason::Unreadable, QStringLiteral("no memory for the database"));
    }
    std::unique_ptr<sqlite3, Closer> db(raw);

    const QStringList& columns = layout_.columns();
    // The parameters ?1 … ?N follow the columns in order, so numbers[i] binds to ?(i + 2): with 31
    // columns that is ?2 … ?31.
    QStringList definitions{quoted(columns.at(0)) + QStringLiteral(" TEXT NOT NULL PRIMARY KEY")};
    QStringList parameters{QStringLiteral("?1")};
    for (int i = 1; i < columns.size(); ++i) {
        definitions << quoted(columns.at(i)) + QStringLiteral(" REAL NOT NULL");
        parameters << QStringLiteral("?%1").arg(i + 1);
    }
    const QString table = QLatin1String(ManufacturerLayout::kTableName);
    exec(db.get(), QStringLiteral("CREATE TABLE %1 (%2)").arg(table, definitions.join(QStringLiteral(", "))));

    exec(db.get(), QStringLiteral("BEGIN"));
    Statement insert(db.get(), QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, parameters.join(QStringLiteral(", "))));
    for (const Row& row : rows_) {
        // The one prepared insert is reset before each row's bindings, so it is reused for every
        // row.
        insert.reset();
        insert.bind(1, row.type);
        for (std::size_t i = 0; i < row.numbers.size(); ++i) insert.bind(static_cast<int>(i) + 2, row.numbers[i]);
        insert.run();
    }
    exec(db.get(), QStringLiteral("COMMIT"));
    // SQLite refuses VACUUM inside a transaction, so it runs after COMMIT and rewrites the
    // database without free pages before it is serialised.
    exec(db.get(), QStringLiteral("VACUUM"));

    sqlite3_int64 size = 0;
    // With flags 0 the engine returns its own allocated copy, which is copied into the QByteArray
    // and released with sqlite3_free.
    unsigned char* bytes = sqlite3_serialize(db.get(), "main", &size, 0);
    if (!bytes) throw ManufacturerError(Reason::Unreadable, QStringLiteral("the database cannot be serialised"));
    QByteArray result(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    sqlite3_free(bytes);
    return result;
}

void ManufacturerWriter::save(const QString& filePath, const QString& password,
                              const ManufacturerKdfLimits& limits) const {
    // The image is built and sealed first, so any failure there throws before the file is touched.
    const QByteArray sealed = ManufacturerCipher::seal(image(), password, limits);
    QSaveFile file(filePath);
    // QSaveFile writes to a temporary file and replaces the target only in commit(); a failed
    // open, a short write or a failed commit throws and leaves an earlier file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(sealed) != sealed.size() || !file.commit())
        throw ManufacturerError(Reason::Unreadable,
                                QStringLiteral("cannot write \"%1\": %2").arg(filePath, file.errorString()));
}

}  // namespace varnek::db
