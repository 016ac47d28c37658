// An earlier installation taken over from the administration window: its lcmdata folder through
// "Adopt earlier installation", its archive through "Import"; the window lets go of its tables,
// takes up the new ones and shows them.
#include "AdminHarness.h"

#include "admin/ArchiveTexts.h"
#include "admin/DatabaseMenu.h"

#include <array>

using namespace varnek;
using namespace varnek::admin;
using namespace varnek::admin::testing;

namespace {

// Root folder of the test fixtures; the odd-lcmdata folder and the archives folder are under it.
const QString kFixtures = QStringLiteral(VARNEK_PARADOX_FIXTURES);
// The serial list expected once the earlier installation's sensors have replaced the seeded
// 10500001, compared as a whole list, so order matters too.
const QStringList kLegacySerials = {"10400002", "10400003", "10510001"};

}  // namespace

class ArresterLegacyTest : public QObject {
    Q_OBJECT
private slots:
    void adoptingTheFolderShowsItsSensorsAndWhatWasTaken() {
        Harness h;
        h.seed({sensor(10500001, "AB", "T1", "R")});
        auto w = h.window();
        // The folder chooser is replaced, so the menu item reads the fixture folder without
        // opening a dialog.
        w->databaseMenu().setFolderChooser([](QWidget*) { return kFixtures + QStringLiteral("/odd-lcmdata"); });
        {
            user::Questions questions;
            // Two answers are queued: one for the overwrite question and one for the report of
            // what was taken.
            questions.answer(QStringLiteral("OK")).answer(QStringLiteral("OK"));
            QVERIFY(user::menu(w.get(), {"Database", "Adopt earlier installation"}));
            // Both dialogs must have been shown and answered before their texts are read.
            QVERIFY(QTest::qWaitFor([&] { return questions.asked().size() == 2 && questions.pending() == 0; }, 10000));
            const QStringList texts = questions.texts();
            QCOMPARE(texts.value(0), QStringLiteral("Overwrite existing database?"));
            // The report has one line per finding: the counts come first, then the records that
            // were not taken, each with its reason.
            const QStringList told = texts.value(1).split(QLatin1Char('\n'));
            QCOMPARE(told.value(0), QStringLiteral("Taken over: 3 sensors, 6 resistive readings, 3 total leakage readings, 4 surges."));
            QVERIFY2(told.contains(QStringLiteral("Not taken over: 4 records.")), qPrintable(texts.value(1)));
            QVERIFY2(told.contains(QStringLiteral("LCData.DB record 7: Measurements 396 bytes: not 400 bytes of waveform")),
                     qPrintable(texts.value(1)));
        }
        // The serial list changes only after the window has taken up the new tables, so it is
        // polled.
        QVERIFY(QTest::qWaitFor([&] { return user::entries(w->ComboSerial) == kLegacySerials; }, 10000));
        clickInto(w->ComboStation);
        // A station name with non-ASCII letters must come through the adopted tables unchanged.
        QVERIFY(user::entries(w->ComboStation).contains(QStringLiteral("Växjö")));
        // The five replaced tables and the record of which maker data evaluated the readings.
        QCOMPARE(QDir(h.context.paths.lcmdataDir).entryList({QStringLiteral("*.BAK")}, QDir::Files).size(), 6);
    }

    void importingAnEarlierInstallationsArchive() {
        Harness h;
        h.seed({sensor(10500001, "AB", "T1", "R")});
        auto w = h.window();
        // The chooser captures archive by reference, so assigning a new path further down changes
        // what the second Import opens.
        QString archive = kFixtures + QStringLiteral("/archives/legacy-wrong-kind.zip");
        w->databaseMenu().setArchiveChooser([&](QWidget*, bool) { return archive; });
        {
            // A table of the wrong kind: refused with the reason, the window keeps its tables.
            user::Questions questions;
            questions.answer(QStringLiteral("OK")).answer(QStringLiteral("OK"));
            QVERIFY(user::menu(w.get(), {"Database", "Import"}));
            QVERIFY(QTest::qWaitFor([&] { return questions.asked().size() == 2 && questions.pending() == 0; }, 10000));
            // The first text is the overwrite question and the second is the refusal, with the
            // offending table and field named.
            QCOMPARE(questions.texts().value(1),
                     texts::withReason(texts::kImportErroneous,
                                       QStringLiteral("surge2.DB has the field Ampere as alpha; it must be a whole number (short or long integer).")));
            // The window takes input again once the run on the menu's worker has ended.
            QVERIFY(QTest::qWaitFor([&] { return !w->databaseMenu().busy(); }, 5000));
        }
        // After the refusal, the seeded sensor is still the only one listed.
        QCOMPARE(user::entries(w->ComboSerial), QStringList{"10500001"});

        archive = kFixtures + QStringLiteral("/archives/legacy.zip");
        {
            user::Questions questions;
            questions.answer(QStringLiteral("OK")).answer(QStringLiteral("OK"));
            QVERIFY(user::menu(w.get(), {"Database", "Import"}));
            QVERIFY(QTest::qWaitFor([&] { return user::entries(w->ComboSerial) == kLegacySerials; }, 10000));
            QVERIFY(QTest::qWaitFor([&] { return questions.pending() == 0; }, 10000));
            // Import reports its counts in one sentence, unlike adoption, which lists what was not
            // taken.
            QCOMPARE(questions.texts(), (QStringList{QStringLiteral("Overwrite existing database?"),
                                                     QStringLiteral("3 sensors, 6 resistive readings, 3 total leakage readings "
                                                                    "and 4 surges imported from Zip file")}));
        }
        clickInto(w->ComboStation);
        QVERIFY(user::entries(w->ComboStation).contains(QStringLiteral("Château-d'Œx")));
    }

    // Merged through the menu, the archive's measurements join the local ones and the local
    // registrations stay; merged again, it adds nothing.
    void mergingAnEarlierInstallationsArchiveTwice() {
        Harness h;
        h.seed({sensor(10500001, "AB", "T1", "R")});
        auto w = h.window();
        w->databaseMenu().setArchiveChooser([](QWidget*, bool) { return kFixtures + QStringLiteral("/archives/legacy.zip"); });
        // Each call opens a fresh database handle and counts LCData, TotalLeakage and Surge2, in
        // the same order as the readings in the report.
        const auto measurements = [&] {
            auto db = h.database();
            return std::array<std::int64_t, 3>{db->count(db::Table::LCData), db->count(db::Table::TotalLeakage),
                                               db->count(db::Table::Surge2)};
        };
        std::array<std::int64_t, 3> afterFirst{};
        // Both rounds use the same harness and window, so the second round finds all 13
        // measurements (6 + 3 + 4) already present.
        for (int round = 0; round < 2; ++round) {
            user::Questions questions;
            questions.answer(QStringLiteral("OK")).answer(QStringLiteral("OK"));
            QVERIFY(user::menu(w.get(), {"Database", "Merge"}));
            QVERIFY(QTest::qWaitFor([&] { return questions.asked().size() == 2 && questions.pending() == 0; }, 10000));
            QVERIFY(QTest::qWaitFor([&] { return !w->databaseMenu().busy(); }, 10000));
            QCOMPARE(questions.texts(),
                     (QStringList{texts::kMergeQuestion,
                                  round == 0 ? QStringLiteral("6 resistive readings, 3 total leakage readings and 4 surges added "
                                                              "from Zip file by merge; 0 were already present")
                                             : QStringLiteral("0 resistive readings, 0 total leakage readings and 0 surges added "
                                                              "from Zip file by merge; 13 were already present")}));
            // The merge report is an information box, not a warning.
            QCOMPARE(questions.asked().at(1).icon, QMessageBox::Information);
            // Any dialog beyond the two scripted ones fails the round.
            QVERIFY2(questions.unexpected().isEmpty(), qPrintable(questions.unexpected().join(QLatin1Char('\n'))));
            if (round == 0) {
                afterFirst = measurements();
                QVERIFY(afterFirst[0] > 0 && afterFirst[1] > 0 && afterFirst[2] > 0);
            } else {
                // The second merge must leave every count exactly as the first one left it.
                QCOMPARE(measurements(), afterFirst);
            }
        }
        // A merge adds no sensors to the serial list; only the seeded one is shown.
        QCOMPARE(user::entries(w->ComboSerial), QStringList{"10500001"});
    }
};

QTEST_MAIN(ArresterLegacyTest)
#include "ArresterLegacyTest.moc"
