#include "TransferFixture.h"

#include "admin/ArchiveTexts.h"
#include "admin/ExportOperation.h"
#include "admin/ImportOperation.h"
#include "admin/MergeOperation.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace varnek::admin::testing {
namespace {

using Button = Prompter::Button;
using Outcome = ArchiveResult::Outcome;

void sqlExec(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

const QStringList kNames = {"lcdata.DB",       "surge2.DB", "surge2last.DB", "arrester.DB",
                            "TotalLeakage.DB", "lcdata.MB", "arrester.PX",   "arrester.VAL"};

// A sound archive unpacked, to be put together again with one fault.
class BrokenArchiveTest : public TransferTest {
protected:
    QString parts = work.filePath(QStringLiteral("parts"));
    QString broken = work.filePath(QStringLiteral("broken.zip"));

    void SetUp() override {
        TransferTest::SetUp();
        ScriptedPrompter prompter;
        ASSERT_TRUE(ExportOperation(sourceDir).run(archive, prompter).done());
        QDir().mkpath(parts);
        unpackAll(archive, parts);
    }

    QString part(const QString& name) const { return QDir(parts).filePath(name); }

    // The eight parts under their names, `replace` swapping some for other files, `extra` appended.
    void zipParts(const std::map<QString, QString>& replace = {}, const std::vector<std::pair<QString, QString>>& extra = {},
                  const QStringList& leaveOut = {}) {
        std::vector<std::pair<QString, QString>> entries;
        for (const QString& n : kNames)
            if (!leaveOut.contains(n)) entries.push_back({n, replace.count(n) ? replace.at(n) : part(n)});
        for (const auto& e : extra) entries.push_back(e);
        zipFiles(broken, entries);
    }

    QString altered(const QString& name, const QByteArray& bytes) const {
        const QString path = work.filePath(QStringLiteral("alt-") + name);
        writeFile(path, bytes);
        return path;
    }
    QString alteredTable(const QString& name, const char* sql) const {
        const QString path = work.filePath(QStringLiteral("alt-") + name);
        QFile::remove(path);
        QFile::copy(part(name), path);
        sqlExec(path, sql);
        return path;
    }
};

TEST_F(BrokenArchiveTest, RefusedWithTheLocalDatabaseUntouched) {
    QByteArray sound;
    {
        QFile f(archive);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        sound = f.readAll();
    }
    const QString otherFields = work.filePath(QStringLiteral("other-fields.DB"));
    sqlExec(otherFields, "CREATE TABLE SURGE2 (Arrester INTEGER, MyDate TEXT, SeqNr INTEGER, Ampere INTEGER)");
    struct Case {
        const char* name;
        std::function<void()> build;
        QString reason;  // part of the reason shown below the message
        // Told from the zip's directory and the tables' first bytes, so refused before the
        // question rather than after the user agreed to overwrite.
        bool atAGlance = false;
    };
    const Case cases[] = {
        {"not a zip", [&] { writeFile(broken, "PK this is not an archive at all"); }, "not a readable zip archive", true},
        {"truncated", [&] { writeFile(broken, sound.left(sound.size() / 2)); }, "not a readable zip archive", true},
        {"entry missing", [&] { zipParts({}, {}, {"arrester.VAL"}); }, "arrester.VAL is missing from the archive", true},
        {"parent entry", [&] { zipParts({}, {{"../lcdata.DB", part("lcdata.DB")}}); }, "\"../lcdata.DB\", which is not a bare file name", true},
        {"absolute entry", [&] { zipParts({}, {{"/tmp/arrester.DB", part("arrester.DB")}}); }, "\"/tmp/arrester.DB\"", true},
        {"entry in a folder", [&] { zipParts({}, {{"lcmdata/surge2.DB", part("surge2.DB")}}); }, "\"lcmdata/surge2.DB\"", true},
        {"drive entry", [&] { zipParts({}, {{"C:surge2.DB", part("surge2.DB")}}); }, "\"C:surge2.DB\"", true},
        {"backslash entry", [&] { zipParts({}, {{"..\\surge2.DB", part("surge2.DB")}}); }, "\"..\\surge2.DB\"", true},
        {"entry twice", [&] { zipParts({}, {{"LCDATA.db", part("lcdata.DB")}}); }, "lcdata.DB is in the archive more than once", true},
        {"table not SQLite", [&] { zipParts({{"surge2.DB", altered("surge2.DB", QByteArray(8192, 'z'))}}); },
         "surge2.DB cannot be unpacked: entry is not a table file", true},
        {"table of other fields", [&] { zipParts({{"surge2.DB", otherFields}}); }, "surge2.DB has the fields Arrester,MyDate,SeqNr,Ampere"},
        {"table with a trigger",
         [&] {
             zipParts({{"surge2last.DB", alteredTable("surge2last.DB",
                                                      "CREATE TRIGGER t AFTER INSERT ON SURGE2LAST BEGIN DELETE FROM SURGE2LAST; END")}});
         },
         "surge2last.DB holds trigger t"},
        {"foreign companion", [&] { zipParts({{"arrester.PX", altered("arrester.PX", "OTHER-INDEX 1\ntable ARRESTER\n")}}); },
         "arrester.PX is not a VARNEK-PX file"},
        {"companion of a later version",
         [&] { zipParts({{"arrester.VAL", altered("arrester.VAL", "VARNEK-VAL 2\ntable ARRESTER\n")}}); },
         "arrester.VAL is of version 2"},
        {"blob companion of other blobs",
         [&] { zipParts({{"lcdata.DB", alteredTable("lcdata.DB", "UPDATE LCDATA SET Measurements = zeroblob(400) WHERE rowid = 2")}}); },
         "lcdata.MB does not match the tables of the archive"},
        {"index companion of another table",
         [&] { zipParts({{"arrester.DB", alteredTable("arrester.DB", "DROP INDEX ARRESTER_SPP")}}); },
         "arrester.PX does not match the tables of the archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.build();
        const auto before = fileHashes(targetDir);

        int released = 0;
        ScriptedPrompter importing({Button::Ok});
        const ArchiveResult imported = ImportOperation(targetDir, fixedClock()).run(broken, importing, {}, [&] { ++released; });
        EXPECT_EQ(imported.outcome, Outcome::Refused);
        EXPECT_EQ(released, 0);
        EXPECT_TRUE(imported.message.startsWith(texts::kImportErroneous + QLatin1Char('\n'))) << imported.message.toStdString();
        EXPECT_TRUE(imported.message.contains(c.reason)) << imported.message.toStdString();
        EXPECT_EQ(askedTexts(importing).size(), c.atAGlance ? 1 : 2) << askedTexts(importing).join(" / ").toStdString();
        EXPECT_EQ(importing.asked().back().kind, Prompter::Kind::Error);
        EXPECT_EQ(fileHashes(targetDir), before);

        ScriptedPrompter merging({Button::Ok});
        const ArchiveResult merged = MergeOperation(targetDir).run(broken, merging);
        EXPECT_EQ(merged.outcome, Outcome::Refused);
        EXPECT_TRUE(merged.message.startsWith(texts::kMergeErroneous + QLatin1Char('\n'))) << merged.message.toStdString();
        EXPECT_TRUE(merged.message.contains(c.reason)) << merged.message.toStdString();
        EXPECT_EQ(askedTexts(merging).size(), c.atAGlance ? 1 : 2) << askedTexts(merging).join(" / ").toStdString();
        EXPECT_EQ(merging.asked().back().kind, Prompter::Kind::Error);
        EXPECT_EQ(fileHashes(targetDir), before);
    }
    // Nothing was written beside the database directory either.
    EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("target/lcdata.DB"))));
}

TEST_F(BrokenArchiveTest, DamagedPageIsRefusedByImportAndMerge) {
    // The surge table's own page overwritten: the schema still reads, the rows do not.
    QFile table(part(QStringLiteral("surge2.DB")));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    QByteArray bytes = table.readAll();
    table.close();
    ASSERT_GE(bytes.size(), 2 * 4096);
    bytes.replace(4096, 4096, QByteArray(4096, '\xA5'));
    zipParts({{"surge2.DB", altered("surge2.DB", bytes)}});
    const auto before = fileHashes(targetDir);

    ScriptedPrompter importing({Button::Ok});
    const ArchiveResult imported = ImportOperation(targetDir, fixedClock()).run(broken, importing);
    EXPECT_EQ(imported.outcome, Outcome::Refused);
    EXPECT_TRUE(imported.message.contains(QStringLiteral("surge2.DB is damaged"))) << imported.message.toStdString();
    EXPECT_EQ(fileHashes(targetDir), before);

    // The merge reads every row as it takes the table in, and meets the damage there.
    ScriptedPrompter merging({Button::Ok});
    const ArchiveResult merged = MergeOperation(targetDir).run(broken, merging);
    EXPECT_EQ(merged.outcome, Outcome::Refused);
    EXPECT_TRUE(merged.message.startsWith(texts::kMergeErroneous + QLatin1Char('\n'))) << merged.message.toStdString();
    EXPECT_TRUE(merged.message.contains(QStringLiteral("surge2.DB is not readable"))) << merged.message.toStdString();
    EXPECT_TRUE(merged.message.contains(QStringLiteral("malformed"))) << merged.message.toStdString();
    EXPECT_EQ(fileHashes(targetDir), before);
}

TEST_F(BrokenArchiveTest, ExtraWellNamedEntriesAreLeftInTheArchive) {
    writeFile(work.filePath(QStringLiteral("readme.txt")), "made by hand");
    zipParts({}, {{"readme.txt", work.filePath(QStringLiteral("readme.txt"))}});
    ScriptedPrompter prompter({Button::Ok});
    ASSERT_TRUE(ImportOperation(targetDir, fixedClock()).run(broken, prompter).done());
    EXPECT_FALSE(QFileInfo::exists(QDir(targetDir).filePath(QStringLiteral("readme.txt"))));
}

TEST(EntryNames, OnlyBareFileNamesAreSafe) {
    for (const char* good : {"lcdata.DB", "arrester.PX", "a..b", "TotalLeakage.DB"})
        EXPECT_TRUE(isSafeEntryName(QString::fromLatin1(good))) << good;
    for (const char* bad : {"", ".", "..", "../lcdata.DB", "/etc/passwd", "dir/lcdata.DB", "..\\lcdata.DB", "C:lcdata.DB",
                            "C:\\lcdata.DB", "lcdata.DB\n", "dir/"})
        EXPECT_FALSE(isSafeEntryName(QString::fromLatin1(bad))) << bad;
}

}  // namespace
}  // namespace varnek::admin::testing
