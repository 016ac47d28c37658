// The record an import's table swap leaves: whatever step a killed import reached, opening the
// directory afterwards puts the old tables back. The kill test meets these states by chance; here
// each one is made on purpose.

#include "db/Database.h"
#include "db/DbError.h"
#include "db/TableFileSwap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace varnek::test {
namespace {

const QStringList kTables = {QStringLiteral("lcdata.DB"), QStringLiteral("surge2.DB"), QStringLiteral("arrester.DB")};
const QString kReplacements = QStringLiteral(".import-AbC123");
const int kSteps = 2 * int(kTables.size());

QString backupOf(const QString& table) { return table + QStringLiteral("_240131_142501.BAK"); }

bool write(const QString& path, const QByteArray& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArrayLiteral("<missing>");
}

// A directory with old tables (text files do, the swap only renames) and their replacements,
// recorded as an import records them.
class SwapDirectory {
public:
    // `lastIsNew`: the last table did not exist before the import.
    explicit SwapDirectory(bool lastIsNew = false) : lastIsNew_(lastIsNew) {
        QDir(dir_.path()).mkdir(kReplacements);
        for (const QString& t : kTables) {
            if (existed(t)) write(path(t), "old " + t.toUtf8());
            write(path(kReplacements + QLatin1Char('/') + t), "new " + t.toUtf8());
        }
        std::vector<db::TableFileSwap::Table> tables;
        for (const QString& t : kTables) tables.push_back({t, backupOf(t), existed(t)});
        db::TableFileSwap(dir_.path()).begin(tables, kReplacements);
    }

    QString path(const QString& name) const { return dir_.filePath(name); }
    bool existed(const QString& table) const { return !(lastIsNew_ && table == kTables.last()); }

    // The import's renames in their order: every table aside, then every replacement in place.
    void doSteps(int count) const {
        int step = 0;
        for (const QString& t : kTables) {
            if (step++ < count && existed(t)) {
                EXPECT_TRUE(QFile::rename(path(t), path(backupOf(t))));
            }
        }
        for (const QString& t : kTables) {
            if (step++ < count) {
                EXPECT_TRUE(QFile::rename(path(kReplacements + QLatin1Char('/') + t), path(t)));
            }
        }
    }

    void expectOldTables() const {
        for (const QString& t : kTables) {
            SCOPED_TRACE(t.toStdString());
            if (existed(t))
                EXPECT_EQ(read(path(t)), "old " + t.toUtf8());
            else
                EXPECT_FALSE(QFile::exists(path(t)));
            EXPECT_FALSE(QFile::exists(path(backupOf(t))));
        }
        EXPECT_FALSE(QDir(path(kReplacements)).exists());
        EXPECT_FALSE(QFile::exists(path(QStringLiteral(".table-swap"))));
    }

    QString directory() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    bool lastIsNew_;
};

TEST(TableSwapUndo, EveryStepOfAnInterruptedSwapIsPutBack) {
    for (bool lastIsNew : {false, true}) {
        for (int done = 0; done <= kSteps; ++done) {
            SCOPED_TRACE(testing::Message() << done << " steps done, last table new: " << lastIsNew);
            const SwapDirectory d(lastIsNew);
            d.doSteps(done);
            db::TableFileSwap::undoInterrupted(d.directory());
            d.expectOldTables();
        }
    }
}

TEST(TableSwapUndo, AnUndoThatWasItselfInterruptedIsFinished) {
    const SwapDirectory d;
    d.doSteps(kSteps);
    // The undo had put the last table back when it died.
    const QString last = kTables.last();
    ASSERT_TRUE(QFile::remove(d.path(last)));
    ASSERT_TRUE(QFile::rename(d.path(backupOf(last)), d.path(last)));
    db::TableFileSwap::undoInterrupted(d.directory());
    d.expectOldTables();
}

TEST(TableSwapUndo, AFinishedSwapLeavesNothingToUndo) {
    const SwapDirectory d;
    d.doSteps(kSteps);
    db::TableFileSwap(d.directory()).end();
    db::TableFileSwap::undoInterrupted(d.directory());
    for (const QString& t : kTables) {
        EXPECT_EQ(read(d.path(t)), "new " + t.toUtf8());
        EXPECT_EQ(read(d.path(backupOf(t))), "old " + t.toUtf8());
    }
}

TEST(TableSwapUndo, OpeningTheDatabaseUndoesTheSwap) {
    QTemporaryDir dir;
    const QString lcmdata = dir.filePath(QStringLiteral("lcmdata"));
    db::Database::open(lcmdata)->exec(QStringLiteral("INSERT INTO ARRESTER (ID, STATION) VALUES (10500001, 'Old')"));
    ASSERT_TRUE(QDir(lcmdata).mkdir(kReplacements));
    const QString backup = backupOf(QStringLiteral("arrester.DB"));
    db::TableFileSwap(lcmdata).begin({{QStringLiteral("arrester.DB"), backup, true}}, kReplacements);
    // Killed after moving the table aside: opening would otherwise make an empty one.
    ASSERT_TRUE(QFile::rename(lcmdata + QStringLiteral("/arrester.DB"), lcmdata + QLatin1Char('/') + backup));
    const auto db = db::Database::open(lcmdata);
    db::Statement q = db->prepare(QStringLiteral("SELECT STATION FROM ARRESTER"));
    ASSERT_TRUE(q.step());
    EXPECT_EQ(q.text(0), QStringLiteral("Old"));
}

TEST(TableSwapUndo, AGarbledRecordIsRefusedRatherThanGuessedAt) {
    QTemporaryDir dir;
    ASSERT_TRUE(write(dir.filePath(QStringLiteral(".table-swap")), "VARNEK-SWAP 1\ntable ../x.DB\ty\t1\n"));
    EXPECT_THROW(db::TableFileSwap::undoInterrupted(dir.path()), db::DbError);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral(".table-swap"))));
}

}  // namespace
}  // namespace varnek::test
