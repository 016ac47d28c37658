/*
 * Shared helpers for the transfer tests. TransferTest builds, in a temporary directory, a source
 * database with two sensors and their readings, total leakage readings and surges, and a target
 * with one sensor of its own, each filled in one transaction. The add helpers insert rows with
 * fixed values around the given ones. rows and fileHashes turn a table or a whole directory tree
 * into comparable values, so a test can take them before an operation and check afterwards that
 * nothing, or only the expected rows, changed. waveform, at and the archive helpers give
 * repeatable blobs, dates and zip files.
 */
#pragma once

#include "SensorRecord.h"
#include "admin/ArchiveEntries.h"
#include "admin/ArchiveReader.h"
#include "admin/ArchiveWriter.h"
#include "base/Prompter.h"
#include "db/ArresterTable.h"
#include "db/Database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <map>
#include <memory>

// Readable failure output.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace varnek::admin::testing {

inline const QDateTime kImportTime(QDate(2024, 1, 31), QTime(14, 25, 1));

// A clock that stands still.
inline auto fixedClock(QDateTime at = kImportTime) {
    // The lambda holds its own copy of `at`, so every call returns the same instant.
    return [at] { return at; };
}

// 400 bytes of waveform: 100 little-endian floats that depend on `seed`.
inline QByteArray waveform(int seed) {
    // All 400 bytes are written by the loop below, four per float.
    QByteArray bytes(400, Qt::Uninitialized);
    // Float i is seed*0.5 + i*1.25, so seed 2 gives 1.0, 2.25, 3.5, and so on; each seed shifts
    // every value, which gives each seed a blob of its own.
    for (int i = 0; i < 100; ++i)
        qToLittleEndian<float>(float(seed) * 0.5f + float(i) * 1.25f, bytes.data() + 4 * i);
    return bytes;
}

// Every moment falls in March 2025 with zero seconds; at(2, 10) is the 2025-03-02 10:00:00 that
// rows shows as text.
inline QDateTime at(int day, int hour, int minute = 0) { return QDateTime(QDate(2025, 3, day), QTime(hour, minute, 0)); }

inline void addSensor(const db::Database& db, std::int64_t id, const QString& station) {
    // Each sensor gets the same two fixed fields and an update time of at(1, 8).
    db::ArresterTable(db).insert(varnek::test::SensorRecord(id).at(station, QStringLiteral("T1"), QStringLiteral("R")).updated(at(1, 8)));
}

inline void addReading(const db::Database& db, std::int64_t arrester, const QDateTime& when, double current,
                       const QByteArray& blob) {
    // Columns three, four, seven and eight are fixed at 21, 130, 300 and 'n', and the fifth is
    // current*1.1, so a current of 80.0 shows up as 80|88 in a row.
    db.prepare(QStringLiteral("INSERT INTO LCDATA VALUES (?1, ?2, 21, 130, ?3, ?4, 300, 'n', ?5)"))
        .bind(1, arrester).bind(2, when).bind(3, current).bind(4, current * 1.1).bind(5, blob).run();
}

inline void addTotal(const db::Database& db, std::int64_t arrester, const QDateTime& when, double current) {
    // Only the sensor, the time and the current vary; the third column is always 19 and the last
    // an empty string.
    db.prepare(QStringLiteral("INSERT INTO TOTALLEAKAGE VALUES (?1, ?2, 19, ?3, '')"))
        .bind(1, arrester).bind(2, when).bind(3, current).run();
}

inline void addSurge(const db::Database& db, std::int64_t arrester, const QDateTime& when, int ampere, int seq) {
    db.prepare(QStringLiteral("INSERT INTO SURGE2 VALUES (?1, ?2, ?3, ?4)"))
        .bind(1, arrester).bind(2, when).bind(3, ampere).bind(4, seq).run();
}

inline void addLastSurge(const db::Database& db, std::int64_t arrester, const QDateTime& when, int seq) {
    db.prepare(QStringLiteral("INSERT INTO SURGE2LAST VALUES (?1, ?2, ?3)")).bind(1, arrester).bind(2, when).bind(3, seq).run();
}

// Every row of a table as text, blobs in hex, sorted.
inline QStringList rows(const db::Database& db, db::Table table) {
    // The SQL name comes from tableInfo, so one Table value works on any open database.
    const QString name = QString::fromLatin1(db::tableInfo(table).sqlName);
    auto s = db.prepare(QStringLiteral("SELECT * FROM %1").arg(name));
    QStringList out;
    while (s.step()) {
        QStringList cells;
        for (int c = 0; c < s.columnCount(); ++c) {
            const QVariant v = s.value(c);
            // Blobs become hex so that waveforms compare as plain text; every other value is
            // turned into text by QVariant.
            cells << (v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex()) : v.toString());
        }
        out << cells.join(QLatin1Char('|'));
    }
    // Sorting lets two tables compare equal whatever order SELECT returned their rows in.
    out.sort();
    return out;
}

// Name -> SHA-256 of every file below `dir`, hidden ones included.
inline std::map<QString, QByteArray> fileHashes(const QString& dir) {
    std::map<QString, QByteArray> hashes;
    // Directories are listed too, under the marker "dir", so a folder that appears or goes away
    // changes the map even when it is empty.
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        QByteArray hash = "dir";
        // A file that cannot be opened also keeps the marker "dir".
        if (it.fileInfo().isFile() && f.open(QIODevice::ReadOnly))
            hash = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
        // Keys are relative to `dir`, so the same tree gives equal maps before and after, and
        // std::map keeps them sorted by name.
        hashes[QDir(dir).relativeFilePath(path)] = hash;
    }
    return hashes;
}

// Folders a killed import or merge leaves beside the database (each with an unpacked table), and
// look-alikes of other names that are not theirs to remove.
struct PlantedFolders {
    // These are ".merge-" or ".import-" followed by six characters; the others differ only in
    // length, the leading dot or the prefix, and the tests expect them to stay.
    QStringList leftovers = {QStringLiteral(".merge-Ab12cd"), QStringLiteral(".import-zz99ZZ")};
    QStringList others = {QStringLiteral(".merge-short"), QStringLiteral("merge-Ab12cd"), QStringLiteral(".importer-Ab12cd")};

    // Each folder gets a sub folder holding a small LCData.DB, so a folder can only go away
    // together with what is inside it.
    explicit PlantedFolders(const QString& dir) {
        for (const QString& name : leftovers + others) {
            QDir(dir).mkpath(name + QStringLiteral("/sub"));
            QFile f(QDir(dir).filePath(name + QStringLiteral("/sub/LCData.DB")));
            if (f.open(QIODevice::WriteOnly)) f.write("unpacked");
        }
    }
};

// Gives the text of every question in the order asked; value(1) on the result gives the report
// after a merge, or an empty string if fewer were asked.
inline QStringList askedTexts(const ScriptedPrompter& p) {
    QStringList out;
    for (const auto& a : p.asked()) out << a.text;
    return out;
}

// The entries of an archive unpacked into `dir` under their names.
inline void unpackAll(const QString& archive, const QString& dir) {
    ArchiveReader reader(archive);
    const QStringList names = reader.entryNames();
    // Each entry is written to a file of its own name inside `dir`.
    for (qsizetype i = 0; i < names.size(); ++i) reader.extract(i, QDir(dir).filePath(names[i]), {});
}

// Writes an archive of the given files (entry name -> path), in the given order.
inline void zipFiles(const QString& archive, const std::vector<std::pair<QString, QString>>& entries) {
    std::vector<ArchiveWriter::File> files;
    // ArchiveWriter::File is built as {path, name}, the reverse of the order of the pairs.
    for (const auto& [name, path] : entries) files.push_back({path, name});
    // Whatever is at the archive path is removed first, so no earlier file remains there.
    QFile::remove(archive);
    ArchiveWriter::write(archive, files, {});
}

// Two databases to move data between: `source` with two sensors and their measurements,
// `target` with one sensor of its own.
class TransferTest : public ::testing::Test {
protected:
    // Every path below lies inside this temporary directory, which is removed together with the
    // fixture.
    QTemporaryDir work;
    // Both database paths end in lcmdata; TransferCliTest takes their parent as the data
    // directory.
    QString sourceDir = work.filePath(QStringLiteral("source/lcmdata"));
    QString targetDir = work.filePath(QStringLiteral("target/lcmdata"));
    QString archive = work.filePath(QStringLiteral("export.zip"));

    void SetUp() override {
        auto src = db::Database::open(sourceDir);
        // Rows are inserted inside one transaction and are committed together at the end.
        db::Transaction sourceRows(*src);
        // Eight measurements in all, three resistive readings, two total leakage readings and
        // three surges, plus one last surge; MergeTest's counts of added and present rows rest on
        // these.
        addSensor(*src, 10200001, QStringLiteral("North"));
        addSensor(*src, 10600002, QStringLiteral("South"));
        addReading(*src, 10200001, at(2, 10), 55.5, waveform(1));
        addReading(*src, 10200001, at(3, 10), 57.25, waveform(2));
        addReading(*src, 10600002, at(2, 11), 80.0, waveform(3));
        addTotal(*src, 10200001, at(2, 10), 1.5);
        addTotal(*src, 10600002, at(2, 11), 2.25);
        addSurge(*src, 10200001, at(4, 1), 100, 7);
        addSurge(*src, 10200001, at(4, 2), 1000, 8);
        addSurge(*src, 10600002, at(4, 1), 10, 1);
        addLastSurge(*src, 10200001, at(4, 1), 7);
        sourceRows.commit();

        auto dst = db::Database::open(targetDir);
        db::Transaction targetRows(*dst);
        // The target's sensor 10300003 shares no key with the source, so its rows stay apart from
        // anything an import or merge brings in.
        addSensor(*dst, 10300003, QStringLiteral("East"));
        addReading(*dst, 10300003, at(5, 9), 40.0, waveform(9));
        addTotal(*dst, 10300003, at(5, 9), 0.75);
        addSurge(*dst, 10300003, at(5, 3), 5000, 2);
        addLastSurge(*dst, 10300003, at(5, 3), 2);
        targetRows.commit();
    }

    // Each call opens the database anew, and the caller owns the returned object.
    std::unique_ptr<db::Database> source() const { return db::Database::open(sourceDir); }
    std::unique_ptr<db::Database> target() const { return db::Database::open(targetDir); }
};

}  // namespace varnek::admin::testing
