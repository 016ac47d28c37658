// Import from the administration window replaces the table files under the open window; the
// window must let go of them, take up the new ones and go on working.
#include "AdminHarness.h"

#include "admin/DatabaseMenu.h"
#include "admin/ExportOperation.h"

using namespace varnek;
using namespace varnek::admin;
using namespace varnek::admin::testing;
using Button = Prompter::Button;

class ArresterImportTest : public QObject {
    Q_OBJECT
private slots:
    void importReplacesTheTablesUnderTheOpenWindow() {
        // The archive holds one sensor, written from another data directory.
        QTemporaryDir other;
        const QString otherData = other.filePath(QStringLiteral("lcmdata"));
        {
            auto db = db::Database::open(otherData);
            db::ArresterTable(*db).insert(sensor(10600001, "North", "L1", "S"));
        }
        const QString archive = other.filePath(QStringLiteral("export.zip"));
        ScriptedPrompter quiet;
        QVERIFY(ExportOperation(otherData).run(archive, quiet).outcome == ArchiveResult::Outcome::Done);

        Harness h;
        h.seed({sensor(10500001, "AB", "T1", "R")});
        auto w = h.window();
        QCOMPARE(user::entries(w->ComboSerial), QStringList{"10500001"});

        w->databaseMenu().setArchiveChooser([&](QWidget*, bool) { return archive; });
        {
            user::Questions questions;
            questions.answer(QStringLiteral("OK"));
            QVERIFY(user::menu(w.get(), {"Database", "Import"}));
            QVERIFY(QTest::qWaitFor([&] { return user::entries(w->ComboSerial) == QStringList{"10600001"}; }, 10000));
            // Asked first, then told nothing: the window now shows the imported tables.
            QCOMPARE(questions.texts(), QStringList{QStringLiteral("Overwrite existing database?")});
        }
        clickInto(w->ComboStation);
        QCOMPARE(user::entries(w->ComboStation), QStringList{"North"});

        // The replaced files sit beside the new ones as backups.
        const QStringList backups =
            QDir(h.context.paths.lcmdataDir).entryList({QStringLiteral("*.BAK")}, QDir::Files);
        // The five table files and the record of which maker data evaluated the readings.
        QCOMPARE(backups.size(), 6);
    }

    // "Compact database": asked first (Cancel the default, Esc declines), then the bar, then what
    // it gave back; the window goes on showing the same tables.
    void compactThroughTheMenu() {
        Harness h;
        h.seed({sensor(10500001, "AB", "T1", "R"), sensor(10500002, "AB", "T1", "S")});
        auto w = h.window();
        {
            user::Questions questions;
            questions.answer(QStringLiteral("Esc"));
            QVERIFY(user::menu(w.get(), {"Database", "Compact database"}));
            QVERIFY(QTest::qWaitFor([&] { return questions.pending() == 0; }, 5000));
            QCOMPARE(questions.asked().size(), 1);
            QCOMPARE(questions.asked().front().defaultButton, QStringLiteral("Cancel"));
            QVERIFY(!w->databaseMenu().compacting());
        }
        user::Questions questions;
        questions.answer(QStringLiteral("OK")).answer(QStringLiteral("OK"));
        QVERIFY(user::menu(w.get(), {"Database", "Compact database"}));
        QVERIFY(QTest::qWaitFor([&] { return questions.asked().size() == 2 && questions.pending() == 0; }, 20000));
        QVERIFY2(questions.texts().at(1).startsWith(QStringLiteral("The database is compacted: its tables took ")),
                 qPrintable(questions.texts().at(1)));
        QVERIFY(questions.unexpected().isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return user::entries(w->ComboSerial) == QStringList({"10500001", "10500002"}); }, 5000));
        QCOMPARE(h.count(), 2);
    }
};

QTEST_MAIN(ArresterImportTest)
#include "ArresterImportTest.moc"
