// Import from the administration window replaces the table files under the open window; the
// window must let go of them, take up the new ones and go on working.
#include "AdminHarness.h"

#include "admin/ArchiveTexts.h"
#include "admin/DatabaseMenu.h"
#include "admin/ExportOperation.h"
#include "admin/OpeningNotice.h"
#include "base/SaveLocations.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

using namespace varnek;
using namespace varnek::admin;
using namespace varnek::admin::testing;
using Button = Prompter::Button;

namespace {

// An archive of one sensor, written from a data directory inside `dir`.
QString exportOneSensor(const QTemporaryDir& dir) {
    const QString data = dir.filePath(QStringLiteral("lcmdata"));
    {
        auto db = db::Database::open(data);
        db::ArresterTable(*db).insert(sensor(10600001, "North", "L1", "S"));
    }
    const QString archive = dir.filePath(QStringLiteral("export.zip"));
    ScriptedPrompter quiet;
    ExportOperation(data).run(archive, quiet);
    return archive;
}


}  // namespace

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
            questions.answer(QStringLiteral("OK")).answer(QStringLiteral("OK"));
            QVERIFY(user::menu(w.get(), {"Database", "Import"}));
            QVERIFY(QTest::qWaitFor([&] { return user::entries(w->ComboSerial) == QStringList{"10600001"}; }, 10000));
            QVERIFY(QTest::qWaitFor([&] { return questions.pending() == 0; }, 10000));
            // Asked first, then told what was taken: the window now shows the imported tables.
            QCOMPARE(questions.texts(),
                     (QStringList{QStringLiteral("Overwrite existing database?"),
                                  QStringLiteral("1 sensor, 0 resistive readings, 0 total leakage readings and 0 surges "
                                                 "imported from Zip file")}));
            QCOMPARE(questions.asked().at(1).icon, QMessageBox::Information);
        }
        clickInto(w->ComboStation);
        QCOMPARE(user::entries(w->ComboStation), QStringList{"North"});

        // The replaced files sit beside the new ones as backups.
        const QStringList backups =
            QDir(h.context.paths.lcmdataDir).entryList({QStringLiteral("*.BAK")}, QDir::Files);
        // The five replaced tables and the record of which maker data evaluated the readings.
        QCOMPARE(backups.size(), 6);
    }

    // Import with the real file dialog. A file that is no archive is refused before anything is
    // asked; for an archive, Enter and Esc on "Overwrite existing database?" keep the database.
    void importLooksAtTheFileFirstAndEnterKeepsTheDatabase() {
        QTemporaryDir other;
        const QString archive = exportOneSensor(other);
        const QString notes = other.filePath(QStringLiteral("notes.zip"));
        {
            QFile f(notes);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Field notes, Millbrook T2: readings taken 30 June.\n");
        }

        Harness h;
        h.seed({sensor(10500001, "AB", "T1", "R")});
        auto w = h.window();
        const auto backups = [&] { return QDir(h.context.paths.lcmdataDir).entryList({QStringLiteral("*.BAK")}, QDir::Files); };
        {
            user::Questions questions;
            questions.onDialog(user::fileDialogAnswer(notes));
            questions.answer(QStringLiteral("OK"));
            QVERIFY(user::menu(w.get(), {"Database", "Import"}));
            QVERIFY(QTest::qWaitFor([&] { return questions.asked().size() == 1 && questions.pending() == 0; }, 10000));
            QVERIFY2(questions.texts().front().startsWith(texts::kImportErroneous + QStringLiteral("\nThe file is not a readable zip archive")),
                     qPrintable(questions.texts().front()));
            QCOMPARE(questions.asked().front().icon, QMessageBox::Critical);
            QVERIFY(questions.unexpected().isEmpty());
            QVERIFY(QTest::qWaitFor([&] { return !w->databaseMenu().busy(); }, 5000));
        }
        for (const QString& answer : {QStringLiteral("Enter"), QStringLiteral("Esc")}) {
            user::Questions questions;
            questions.onDialog(user::fileDialogAnswer(archive));
            questions.answer(answer);
            QVERIFY(user::menu(w.get(), {"Database", "Import"}));
            QVERIFY(QTest::qWaitFor([&] { return questions.asked().size() == 1 && questions.pending() == 0; }, 10000));
            QVERIFY(QTest::qWaitFor([&] { return !w->databaseMenu().busy(); }, 5000));
            user::settle();
            QCOMPARE(questions.texts(), QStringList{QStringLiteral("Overwrite existing database?")});
            QCOMPARE(questions.asked().front().defaultButton, QStringLiteral("Cancel"));
            QVERIFY2(questions.unexpected().isEmpty(), qPrintable(questions.unexpected().join(QLatin1Char('\n'))));
            QVERIFY2(backups().isEmpty(), qPrintable(answer));
            QCOMPARE(user::entries(w->ComboSerial), QStringList{"10500001"});
        }
    }

    // Export's save dialog starts in the folder last used for archives on a dated name; Enter
    // writes the archive there, and the open dialog of the next import starts there too.
    void exportSuggestsADatedNameInTheLastArchiveFolder() {
        Harness h;
        h.seed({sensor(10500001, "AB", "T1", "R")});
        QTemporaryDir archives;
        h.settings->setValue(SaveLocations::settingsKey(SaveLocations::kArchive), archives.path());
        auto w = h.window();
        QString folder, name;
        {
            user::Questions questions;
            questions.onDialog([&](QWidget* d) {
                auto* dialog = qobject_cast<QFileDialog*>(d);
                if (!dialog) return;
                (void)QTest::qWaitForWindowActive(dialog, 5000);
                folder = dialog->directory().absolutePath();
                name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
                user::key(Qt::Key_Return);
            });
            questions.answer(QStringLiteral("OK"));
            QVERIFY(user::menu(w.get(), {"Database", "Export"}));
            QVERIFY(QTest::qWaitFor([&] { return questions.asked().size() == 1; }, 10000));
            QCOMPARE(questions.texts(), QStringList{QStringLiteral("8 files added to Zip file for export")});
            // The window takes input again once the run on the menu's worker has ended.
            QVERIFY(QTest::qWaitFor([&] { return !w->databaseMenu().busy(); }, 5000));
        }
        QCOMPARE(folder, archives.path());
        QCOMPARE(name, QStringLiteral("varnek-export-2026-04-02.zip"));
        QVERIFY(QFileInfo::exists(archives.filePath(name)));

        // The import's dialog opens where the archive went; Esc there leaves everything alone.
        user::Questions questions;
        questions.onDialog([&](QWidget* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            if (!dialog) return;
            (void)QTest::qWaitForWindowActive(dialog, 5000);
            folder = dialog->directory().absolutePath();
            user::key(Qt::Key_Escape);
        });
        folder.clear();
        QVERIFY(user::menu(w.get(), {"Database", "Import"}));
        QVERIFY(QTest::qWaitFor([&] { return !folder.isEmpty(); }, 10000));
        QCOMPARE(folder, archives.path());
        QVERIFY(questions.asked().isEmpty());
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

    // A history grown campaign by campaign: when the window opens the user is told once in the
    // run that it lies scattered and pointed to "Compact database"; compacted, nothing is said.
    void aScatteredHistoryIsToldOnceAndCompactingPutsItInOrder() {
        Harness h;
        h.seed({sensor(10500001, "AB", "T1", "R")});
        {
            const auto db = h.database();
            auto total = db->prepare(QStringLiteral("INSERT INTO TOTALLEAKAGE VALUES (?1, ?2, 19, 0.5, '')"));
            for (int c = 0; c < 120; ++c) {
                db::Transaction t(*db);
                for (int s = 0; s < 500; ++s) {
                    total.reset();
                    total.bind(1, 10500000 + s).bind(2, QDateTime(QDate(2015, 1, 1), QTime(8, 0)).addDays(c * 30).addSecs(s * 60)).run();
                }
                t.commit();
            }
        }
        std::unique_ptr<TFormArrester> w;
        {
            user::Questions notice;
            notice.answer(QStringLiteral("OK"));
            w = h.window();
            QVERIFY(QTest::qWaitFor([&] { return notice.asked().size() == 1 && notice.pending() == 0; }, 20000));
            QCOMPARE(notice.asked().front().icon, QMessageBox::Information);
            QCOMPARE(notice.texts().front(), scatteredHistoryNotice());
            QVERIFY(notice.texts().front().contains(QStringLiteral("Database > Compact database")));
        }

        {
            user::Questions compact;
            compact.answer(QStringLiteral("OK")).answer(QStringLiteral("OK"));
            QVERIFY(user::menu(w.get(), {"Database", "Compact database"}));
            QVERIFY(QTest::qWaitFor([&] { return compact.asked().size() == 2 && compact.pending() == 0; }, 60000));
            QVERIFY2(compact.texts().at(1).startsWith(QStringLiteral("The database is compacted: ")), qPrintable(compact.texts().at(1)));
        }
        w.reset();

        // In order now: a window opened in a later run (nothing told yet) says nothing.
        h.context.toldOnce->clear();
        user::Questions none;
        auto again = h.window();
        QTest::qWait(3000);
        QVERIFY2(none.asked().isEmpty(), qPrintable(none.texts().join(QLatin1Char('|'))));
    }
};

QTEST_MAIN(ArresterImportTest)
#include "ArresterImportTest.moc"
