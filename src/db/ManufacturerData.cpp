/*
 * Opens the encrypted manufacturer table read-only. open reads the whole file, has
 * ManufacturerCipher decrypt it, copies the plaintext into an SQLite buffer, wipes the caller's
 * copy and deserializes it into an in-memory read-only connection. It then reads the column names
 * to build the layout. Every failure passes through fail, which puts the file path into the text
 * and keeps the Reason. The queries read every column in rowid order, so "the file's order" means
 * rowid order.
 */
#include "db/ManufacturerData.h"

#include "base/ProgramSettings.h"
#include "db/ManufacturerCipher.h"
#include "db/ManufacturerError.h"
#include "db/Statement.h"

#include <QFile>
#include <QFileInfo>

#include <sodium.h>
#include <sqlite3.h>

#include <cstring>

namespace varnek::db {

namespace {

using Reason = ManufacturerError::Reason;

// Marked noreturn, so callers need no return after a failure.
[[noreturn]] void fail(Reason reason, const QString& path, const QString& why) {
    throw ManufacturerError(reason, QStringLiteral("Cannot open the manufacturer data \"%1\": %2.").arg(path, why));
}

QString selectAll() { return QStringLiteral("SELECT * FROM %1").arg(QLatin1String(ManufacturerLayout::kTableName)); }

// An in-memory connection over the decrypted image. SQLite takes the buffer and frees it on
// close; the read-only flag makes every write fail with SQLITE_READONLY.
sqlite3* openImage(QByteArray& image, const QString& path) {
    // An empty in-memory database whose "main" schema the deserialize call below replaces.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        fail(Reason::Unreadable, path, QStringLiteral("no memory for the database"));
    }
    const auto size = static_cast<sqlite3_uint64>(image.size());
    // sqlite3_malloc64(0) returns NULL, so an empty image asks for one byte and is not mistaken
    // for a lack of memory.
    auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(size ? size : 1));
    if (!buffer) {
        sqlite3_close(db);
        fail(Reason::Unreadable, path, QStringLiteral("no memory for the database"));
    }
    std::memcpy(buffer, image.constData(), size);
    // The caller's plaintext is zeroed once it has been copied, leaving the decrypted bytes only
    // in SQLite's buffer.
    sodium_memzero(image.data(), static_cast<size_t>(image.size()));
    // FREEONCLOSE hands the buffer to SQLite, so this code never frees it itself; closing the
    // connection releases it.
    const int rc = sqlite3_deserialize(db, "main", buffer, static_cast<sqlite3_int64>(size),
                                       static_cast<sqlite3_int64>(size),
                                       SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
    // query_only also refuses writes for every statement run on this connection.
    if (rc != SQLITE_OK || sqlite3_exec(db, "PRAGMA query_only = ON", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        fail(Reason::BadLayout, path, QStringLiteral("the decrypted contents are not a database"));
    }
    return db;
}

QStringList columnNames(sqlite3* db) {
    // LIMIT 0 returns no rows, but the prepared statement still reports the columns, so the names
    // come without reading data.
    Statement s(db, selectAll() + QStringLiteral(" LIMIT 0"));
    QStringList names;
    for (int i = 0; i < s.columnCount(); ++i) names << s.columnName(i);
    return names;
}

}  // namespace

std::unique_ptr<ManufacturerData> ManufacturerData::open(const QString& filePath, const QString& password) {
    if (!QFileInfo::exists(filePath)) fail(Reason::MissingFile, filePath, QStringLiteral("the file does not exist"));
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) fail(Reason::Unreadable, filePath, file.errorString());
    const QByteArray sealed = file.readAll();
    // readAll() does not throw, so a read error shows only in file.error().
    if (file.error() != QFileDevice::NoError) fail(Reason::Unreadable, filePath, file.errorString());

    QByteArray image;
    try {
        image = ManufacturerCipher::open(sealed, password);
    } catch (const ManufacturerError& e) {
        // The cipher's reason is kept and its text is rewrapped with the file path.
        fail(e.reason(), filePath, e.text());
    }
    sqlite3* db = openImage(image, filePath);
    try {
        // A DbError from reading the columns or building the layout closes the connection and is
        // reported as BadLayout. On success the new object owns the handle and closes it in its
        // destructor.
        auto layout = std::make_shared<const ManufacturerLayout>(columnNames(db));
        return std::unique_ptr<ManufacturerData>(new ManufacturerData(db, filePath, std::move(layout)));
    } catch (const DbError& e) {
        sqlite3_close(db);
        fail(Reason::BadLayout, filePath, e.text());
    }
}

std::unique_ptr<ManufacturerData> ManufacturerData::open(const QString& filePath,
                                                         const ProgramSettings& settings) {
    // An empty password counts as none, and the file is not read at all.
    const QString password = settings.value(ProgramSettings::kManufacturerPassword).toString();
    if (password.isEmpty())
        fail(Reason::NoPassword, filePath,
             QStringLiteral("the program settings hold no %1").arg(ProgramSettings::kManufacturerPassword));
    return open(filePath, password);
}

ManufacturerData::ManufacturerData(sqlite3* db, QString filePath, std::shared_ptr<const ManufacturerLayout> layout)
    : db_(db), filePath_(std::move(filePath)), layout_(std::move(layout)) {}

ManufacturerData::~ManufacturerData() { sqlite3_close_v2(db_); }

// Binding the type avoids quoting it. With duplicate types, rowid order makes the first row win,
// the same row MakerDataVersion keeps.
std::optional<ManufacturerRow> ManufacturerData::findType(const QString& type) const {
    // Column 0 is "Arrester type"; the layout check made sure of it.
    Statement s(db_, selectAll() + QStringLiteral(" WHERE \"Arrester type\" = ?1 ORDER BY rowid LIMIT 1"));
    s.bind(1, type);
    if (!s.step()) return std::nullopt;
    QVariantList values;
    for (int i = 0; i < s.columnCount(); ++i) values << s.value(i);
    return ManufacturerRow(layout_, std::move(values));
}

// Built from rows(), so duplicate types appear once per row.
QStringList ManufacturerData::types() const {
    QStringList result;
    for (const ManufacturerRow& row : rows()) result << row.type();
    return result;
}

// Runs the full query on each call; no rows are cached.
std::vector<ManufacturerRow> ManufacturerData::rows() const {
    Statement s(db_, selectAll() + QStringLiteral(" ORDER BY rowid"));
    std::vector<ManufacturerRow> result;
    while (s.step()) {
        QVariantList values;
        for (int i = 0; i < s.columnCount(); ++i) values << s.value(i);
        result.emplace_back(layout_, std::move(values));
    }
    return result;
}

}  // namespace varnek::db
