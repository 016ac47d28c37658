/*
 * Drives the database menu's export, import and merge actions through a Qt test. Harness builds a
 * temporary source database with one sensor and one surge, plus an empty current database. Every
 * prompter the menu asks for forwards to one ScriptedPrompter, so all messages land in one
 * recorded list. Each test sets an archive chooser that returns a fixed path, starts an action,
 * waits for the finished signal, then checks the messages and the files. Import's close and reopen
 * callbacks are recorded to check their order, and that a refused archive calls neither.
 */
#include "admin/ArchiveTexts.h"
#include "admin/DatabaseMenu.h"
#include "admin/ExportOperation.h"
#include "widgets/AppContext.h"
#include "db/Database.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace varnek;
using namespace varnek::admin;

namespace {

// Hands the menu a prompter that answers from one shared script.
struct Harness {
    QTemporaryDir dir;
    // With no script it answers Ok to every question, so confirmations go ahead; asked() keeps
    // every question for the checks.
    ScriptedPrompter prompter{{}, Prompter::Button::Ok};
    AppContext context;
    QWidget owner;
    QString archive = dir.filePath(QStringLiteral("moved.zip"));
    QString source = dir.filePath(QStringLiteral("source/lcmdata"));

    Harness() {
        // The current database lives in "here", apart from source/lcmdata, so import and merge
        // move rows between two different databases.
        context.paths = DataPaths::forDataDir(dir.filePath(QStringLiteral("here")), dir.path());
        // Each call makes a new forwarder that holds a reference to the harness's prompter, so the
        // harness must outlive the menu.
        context.makePrompter = [this](QWidget*) {
            struct Forward : Prompter {
                Prompter& to;
                explicit Forward(Prompter& p) : to(p) {}
                Button answer(const Question& q) override { return to.answer(q); }
            };
            return std::make_unique<Forward>(prompter);
        };
        // These rows make import report "1 sensor … and 1 surge" and merge report "1 surge added".
        auto db = db::Database::open(source);
        db->exec(QStringLiteral("INSERT INTO ARRESTER (ID, STATION, POS, PHASE) VALUES (10200001, 'N', 'T1', 'R')"));
        db->exec(QStringLiteral("INSERT INTO SURGE2 VALUES (10200001, '2025-03-04 01:00:00', 100, 7)"));
        // Opening creates the empty current database on disk, so import has table files to back up
        // and merge has a database to add to.
        db::Database::open(context.paths.lcmdataDir);
    }

    // Waits for the run the menu started on its worker to end, its messages answered.
    static bool ranToEnd(DatabaseMenu& menu) {
        // The spy is attached after the action started; wait processes events for up to 20 seconds
        // and returns false if finished never comes.
        QSignalSpy finished(&menu, &DatabaseMenu::finished);
        return finished.wait(20000);
    }

    // Opens the current database afresh on each call, so it counts what is on disk at that moment.
    std::int64_t sensorsHere() const { return db::Database::open(context.paths.lcmdataDir)->count(db::Table::Arrester); }
};

}  // namespace

class DatabaseMenuTest : public QObject {
    Q_OBJECT
private slots:
    void exportWritesTheChosenArchive() {
        Harness h;
        // Export reads the current database, so it is pointed at the source to give the archive
        // rows.
        h.context.paths.lcmdataDir = h.source;
        DatabaseMenu menu(&h.owner, h.context);
        bool saving = false;
        // Records which kind of dialog was requested; export must ask for a file to save.
        menu.setArchiveChooser([&](QWidget*, bool forSaving) {
            saving = forSaving;
            return h.archive;
        });
        menu.Export1Click();
        QVERIFY(Harness::ranToEnd(menu));
        QVERIFY(saving);
        QVERIFY(QFile::exists(h.archive));
        QCOMPARE(h.prompter.asked().size(), std::size_t(1));
        QCOMPARE(h.prompter.asked()[0].text, QStringLiteral("8 files added to Zip file for export"));
    }

    void importClosesTheDatabaseBeforeAndReopensItAfter() {
        Harness h;
        ScriptedPrompter quiet;
        QVERIFY(ExportOperation(h.source).run(h.archive, quiet).done());
        // The fixed clock gives 2024-01-31 14:25:01, which becomes the "_240131_142501" suffix of
        // the backup checked at the end.
        DatabaseMenu menu(&h.owner, h.context, [] { return QDateTime(QDate(2024, 1, 31), QTime(14, 25, 1)); });
        menu.setArchiveChooser([&](QWidget*, bool) { return h.archive; });
        QStringList calls;
        menu.Import1Click([&] { calls << QStringLiteral("close"); }, [&] {
            calls << QStringLiteral("reopen");
            QCOMPARE(h.sensorsHere(), std::int64_t(1));  // the files are in place by then
        });
        QVERIFY(Harness::ranToEnd(menu));
        // Both callbacks ran exactly once, close before reopen.
        QCOMPARE(calls, (QStringList{"close", "reopen"}));
        QCOMPARE(h.prompter.asked().size(), std::size_t(2));
        QCOMPARE(h.prompter.asked()[0].text, texts::kOverwriteQuestion);
        QCOMPARE(h.prompter.asked()[1].text, QStringLiteral("1 sensor, 0 resistive readings, 0 total leakage readings and 1 surge "
                                                            "imported from Zip file"));
        QVERIFY(QFile::exists(QDir(h.context.paths.lcmdataDir).filePath(QStringLiteral("arrester.DB_240131_142501.BAK"))));
    }

    void refusedImportNeverClosesTheDatabase() {
        Harness h;
        // Four bytes that are no zip archive.
        QFile junk(h.archive);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("junk");
        junk.close();
        DatabaseMenu menu(&h.owner, h.context);
        menu.setArchiveChooser([&](QWidget*, bool) { return h.archive; });
        QStringList calls;
        menu.Import1Click([&] { calls << QStringLiteral("close"); }, [&] { calls << QStringLiteral("reopen"); });
        QVERIFY(Harness::ranToEnd(menu));
        // An archive refused at the check must not close the open database.
        QVERIFY(calls.isEmpty());
        // Refused before "Overwrite existing database?" is asked.
        QCOMPARE(h.prompter.asked().size(), std::size_t(1));
        QCOMPARE(h.prompter.asked()[0].kind, Prompter::Kind::Error);
        QVERIFY(h.prompter.asked()[0].text.startsWith(texts::kImportErroneous));
    }

    void mergeAddsTheArchivesMeasurements() {
        Harness h;
        ScriptedPrompter quiet;
        QVERIFY(ExportOperation(h.source).run(h.archive, quiet).done());
        DatabaseMenu menu(&h.owner, h.context);
        menu.setArchiveChooser([&](QWidget*, bool) { return h.archive; });
        menu.Merge1Click();
        QVERIFY(Harness::ranToEnd(menu));
        QCOMPARE(h.prompter.asked().size(), std::size_t(2));
        QCOMPARE(h.prompter.asked()[0].text, texts::kMergeQuestion);
        QCOMPARE(h.prompter.asked()[1].text, QStringLiteral("0 resistive readings, 0 total leakage readings and 1 surge added from "
                                                            "Zip file by merge; 0 were already present"));
        QCOMPARE(db::Database::open(h.context.paths.lcmdataDir)->count(db::Table::Surge2), std::int64_t(1));
        // Merge adds measurements but not sensors: the surge arrives while the sensor count stays
        // 0, although the archive holds one sensor.
        QCOMPARE(h.sensorsHere(), std::int64_t(0));
    }

    void cancelledFileChoiceDoesNothing() {
        Harness h;
        DatabaseMenu menu(&h.owner, h.context);
        // An empty path stands for a cancelled file dialog.
        menu.setArchiveChooser([](QWidget*, bool) { return QString(); });
        bool closed = false;
        // No wait follows these calls: an empty choice must end each action before any question is
        // asked or the database is closed.
        menu.Export1Click();
        menu.Import1Click([&] { closed = true; }, [] {});
        menu.Merge1Click();
        QVERIFY(!closed);
        QVERIFY(h.prompter.asked().empty());
    }
};

// QTEST_MAIN creates the application object that the widgets and signal waits need.
QTEST_MAIN(DatabaseMenuTest)
#include "DatabaseMenuTest.moc"
