// "Re-evaluate with current maker data" from the administration window: readings evaluated with
// an earlier manufacturer table, whose row of VX-24 has changed since (the harness's table), and
// a reading of VX-12, whose row is the same in both.
#include "AdminHarness.h"

#include "admin/Reevaluateform.h"
#include "analysis/FleetEvaluation.h"
#include "db/DatabaseLock.h"
#include "db/MakerDataVersion.h"
#include "db/ManufacturerData.h"
#include "db/ReadingSources.h"
#include "db/Statement.h"
#include "evaluation/Waveforms.h"

#include <QCheckBox>
#include <QMenu>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QProgressBar>
#include <QTableWidget>

#include <cmath>

using namespace varnek;
using namespace varnek::admin;
using namespace varnek::admin::testing;

namespace {

const QDateTime kRead1(QDate(2026, 2, 1), QTime(10, 0, 0));
const QDateTime kRead2(QDate(2026, 3, 1), QTime(10, 0, 0));

// 50 Hz, one period per 36 samples: 10 mA with 5 % third on the current channel, 100 µA with 10 %
// third on the probe.
QByteArray blob() {
    Waveforms w;
    const double twoPi = 6.283185307179586;
    for (int j = 0; j < kSamplesPerChannel; ++j) {
        w.current[j] = static_cast<float>(32768.0 + 3200 * std::cos(twoPi * j / 36) + 160 * std::cos(3 * twoPi * j / 36));
        w.probe[j] = static_cast<float>(32768.0 + 1950 * std::cos(twoPi * j / 36) + 195 * std::cos(3 * twoPi * j / 36));
    }
    return encodeMeasurements(w);
}

// The harness's table as it was before the maker changed VX-24: it recommended 312.5 µA.
db::MakerDataVersion earlierVersion(const QString& dir) {
    db::ManufacturerWriter writer;
    const int numbers = writer.layout().columnCount() - 1;
    for (const char* type : {"VX-12", "VX-24", "VX-36"}) {
        std::vector<double> values(numbers, 1.0);
        if (QLatin1String(type) == QLatin1String("VX-24")) values[0] = 312.5;
        writer.addRow(QString::fromLatin1(type), values);
    }
    const QString file = QDir(dir).filePath(QStringLiteral("earlier.DB"));
    writer.save(file, QStringLiteral("pw"), db::ManufacturerKdfLimits::minimum());
    return db::MakerDataVersion::of(*db::ManufacturerData::open(file, QStringLiteral("pw")));
}

// Sensor 10500001 (VX-24) with two readings, 10500002 (VX-12) with one, all stored with values
// of the earlier table (StdCond 50 of 312.5: "ok") and recorded as evaluated with it.
void seedReadings(const Harness& h) {
    auto vx12 = sensor(10500002, "AB", "T1", "S");
    vx12.type = QStringLiteral("VX-12");
    h.seed({sensor(10500001, "AB", "T1", "R"), vx12});
    const auto db = h.database();
    const db::ReadingSources sources(*db);
    const std::int64_t earlier = sources.record(earlierVersion(h.dir.path()), kEarlier);
    for (const auto& [serial, when] : {std::pair{10500001, kRead1}, {10500001, kRead2}, {10500002, kRead2}}) {
        db::Statement s = db->prepare(QStringLiteral(
            "INSERT INTO LCDATA (Arrester, MyDate, Temp, Voltage, ResCurrent, StdCond, Recommended, Note, Measurements) "
            "VALUES (?1, ?2, 21, 130, 45, 50, 312.5, '', ?3)"));
        s.bind(1, std::int64_t(serial)).bind(2, when).bind(3, blob());
        s.run();
        sources.setSaved(serial, db::toDbText(when), earlier);
    }
}

// StdCond and Recommended of each stored reading, "serial MyDate" -> "StdCond/Recommended".
QMap<QString, QString> storedValues(const Harness& h) {
    QMap<QString, QString> out;
    db::Statement s = h.database()->prepare(QStringLiteral("SELECT Arrester, MyDate, StdCond, Recommended FROM LCDATA"));
    while (s.step()) out.insert(s.text(0) + QLatin1Char(' ') + s.text(1), s.text(2) + QLatin1Char('/') + s.text(3));
    return out;
}

// The data directory's files and their contents.
QMap<QString, QByteArray> files(const QString& dir) {
    QMap<QString, QByteArray> out;
    for (QDirIterator it(dir, QDir::Files); it.hasNext();) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly)) out.insert(it.fileName(), QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
    }
    return out;
}

QStringList gridRow(const QTableWidget* grid, int row) {
    QStringList out;
    for (int c = 0; c < grid->columnCount(); ++c) out << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return out;
}

analysis::FleetStatus statusOf(const Harness& h, std::int64_t serial) {
    for (const auto& row : analysis::evaluateFleet(*h.database(), kNow.date(), {}))
        if (row.id == serial) return row.status;
    return analysis::FleetStatus::NoData;
}

// Waits until the window's run has ended and it offers its buttons again.
bool idle(TFormReevaluate* form) {
    return QTest::qWaitFor([form] { return form->btnClose->isEnabled(); }, 20000);
}

}  // namespace

class ArresterReevaluateTest : public QObject {
    Q_OBJECT
private slots:
    // The item, last in the Database menu: the dry run's table and what it does to the fleet,
    // then asked, applied, and told; the stored values and the fleet are what the table said.
    void reevaluateThroughTheMenu() {
        Harness h;
        seedReadings(h);
        const QMap<QString, QString> before = storedValues(h);
        QCOMPARE(statusOf(h, 10500001), analysis::FleetStatus::Ok);

        user::Questions notice;
        notice.answer(QStringLiteral("OK"));
        auto w = h.window();
        // Said once, when the window opens, in plain words, pointing to the item.
        QVERIFY(QTest::qWaitFor([&] { return notice.asked().size() == 1 && notice.pending() == 0; }, 10000));
        QCOMPARE(notice.texts().front(), supersededNotice(1));
        QVERIFY(notice.texts().front().contains(QStringLiteral("Database > Re-evaluate with current maker data")));
        QCOMPARE(w->findChild<QMenu*>(QStringLiteral("menuDatabase"))->actions().last()->text(),
                 QStringLiteral("Re-evaluate with current maker data"));

        QStringList shown;
        QString fleet, status, toldAtEnd;
        bool applied = false;
        notice.onDialog([&](QWidget* modal) {
            auto* form = qobject_cast<TFormReevaluate*>(modal);
            if (!form) return;
            if (!idle(form)) return (void)form->close();
            for (int r = 0; r < form->gridTypes->rowCount(); ++r) shown << gridRow(form->gridTypes, r).join(QLatin1Char('|'));
            fleet = form->lblFleet->text();
            user::screenshot(form, QStringLiteral("reevaluate-preview"));
            user::Questions asked;
            asked.answer(QStringLiteral("OK")).answer(QStringLiteral("OK"));
            applied = user::click(form->btnApply) &&
                      QTest::qWaitFor([&] { return asked.asked().size() == 2 && asked.pending() == 0; }, 20000) && idle(form);
            status = form->lblStatus->text();
            if (asked.asked().size() == 2) {
                QCOMPARE(asked.asked().front().defaultButton, QStringLiteral("Cancel"));
                toldAtEnd = asked.texts().at(1);
            }
            user::screenshot(form, QStringLiteral("reevaluate-applied"));
            user::click(form->btnClose);
        });
        QVERIFY(user::menu(w.get(), {"Database", "Re-evaluate with current maker data"}));
        QVERIFY(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }, 30000));

        // Only VX-24 changed: its two readings; the same change for both (same waveforms).
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.front().startsWith(QStringLiteral("VX-24|2|2|0|")), qPrintable(shown.front()));
        QCOMPARE(fleet, QStringLiteral("The fleet status of 1 sensor would change: 1 from \"ok\" to \"replace\"."));
        QVERIFY(applied);
        QVERIFY2(status.startsWith(QStringLiteral("Re-evaluated with the current maker data ")), qPrintable(status));
        QVERIFY2(toldAtEnd.contains(QStringLiteral(".BAK")), qPrintable(toldAtEnd));
        QVERIFY(notice.unexpected().isEmpty());

        // What the table said happened: VX-24's values changed, VX-12's did not, and the fleet
        // judges the sensor as the preview foretold.
        const QMap<QString, QString> after = storedValues(h);
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (it.key().startsWith(QStringLiteral("10500002"))) QCOMPARE(after.value(it.key()), it.value());
            else QVERIFY2(after.value(it.key()).section(QLatin1Char('/'), 1).toDouble() == 1.0, qPrintable(after.value(it.key())));
        }
        QCOMPARE(statusOf(h, 10500001), analysis::FleetStatus::Replace);
        QCOMPARE(QDir(h.context.paths.lcmdataDir).entryList({QStringLiteral("*.BAK")}, QDir::Files).size(), 2);

        // Told once in a run: the window opened again says nothing, and nothing is left to say.
        w.reset();
        user::Questions again;
        auto w2 = h.window();
        QTest::qWait(500);
        QVERIFY(again.asked().isEmpty());
    }

    // Nothing changes when the user declines the question, or when another writer holds the
    // database (told with the engine's reason); the table files stay byte for byte.
    void declinedOrRefusedLeavesTheDatabaseAsItWas() {
        Harness h;
        seedReadings(h);
        h.context.toldOnce->insert(QStringLiteral("superseded maker data"));  // the notice is another test's
        auto w = h.window();
        const QMap<QString, QByteArray> before = files(h.context.paths.lcmdataDir);

        struct Case {
            const char* name;
            QString answer;  // to "Re-evaluate ...?"
            bool lockHeld;
        };
        for (const Case& c : {Case{"Esc", QStringLiteral("Esc"), false}, Case{"Cancel", QStringLiteral("Cancel"), false},
                              Case{"another writer", QStringLiteral("OK"), true}}) {
            std::unique_ptr<db::DatabaseLock> held;
            if (c.lockHeld) held = h.database()->lockForWriting(QStringLiteral("the test"));
            user::Questions outer;
            QStringList asked;
            bool ok = false;
            outer.onDialog([&](QWidget* modal) {
                auto* form = qobject_cast<TFormReevaluate*>(modal);
                if (!form) return;
                if (!idle(form)) return (void)form->close();
                user::Questions inner;
                inner.answer(c.answer);
                if (c.lockHeld) inner.answer(QStringLiteral("OK"));
                ok = user::click(form->btnApply) &&
                     QTest::qWaitFor([&] { return inner.pending() == 0 && !inner.asked().isEmpty(); }, 20000) && idle(form);
                QTest::qWait(100);
                asked = inner.texts();
                // Declined, the same preview stays on offer.
                if (!c.lockHeld) ok = ok && form->btnApply->isEnabled();
                user::key(Qt::Key_Escape);
            });
            QVERIFY(user::menu(w.get(), {"Database", "Re-evaluate with current maker data"}));
            QVERIFY(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }, 30000));
            QVERIFY2(ok, c.name);
            if (c.lockHeld) {
                QCOMPARE(asked.size(), 2);
                QVERIFY2(asked.at(1).contains(QStringLiteral("the test")), qPrintable(asked.at(1)));
            } else {
                QCOMPARE(asked.size(), 1);
            }
            QVERIFY2(files(h.context.paths.lcmdataDir) == before, c.name);
        }
    }

    // Readings whose maker data nobody recorded are taken only when the user asks for them.
    void unknownReadingsOnlyWhenAskedFor() {
        Harness h;
        seedReadings(h);
        h.context.toldOnce->insert(QStringLiteral("superseded maker data"));
        {
            // The VX-12 reading forgets its maker data.
            const auto db = h.database();
            db::ReadingSources(*db).setSaved(10500002, db::toDbText(kRead2), std::nullopt);
        }
        auto w = h.window();
        QStringList without, with;
        user::Questions questions;
        questions.onDialog([&](QWidget* modal) {
            auto* form = qobject_cast<TFormReevaluate*>(modal);
            if (!form) return;
            if (!idle(form)) return (void)form->close();
            for (int r = 0; r < form->gridTypes->rowCount(); ++r) without << form->gridTypes->item(r, 0)->text();
            // Ticking the box checks again; the run starts with the click.
            if (!user::click(form->chkUnknown) || !idle(form)) return (void)form->close();
            for (int r = 0; r < form->gridTypes->rowCount(); ++r) with << form->gridTypes->item(r, 0)->text();
            user::click(form->btnClose);
        });
        QVERIFY(user::menu(w.get(), {"Database", "Re-evaluate with current maker data"}));
        QVERIFY(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }, 30000));
        QCOMPARE(without, QStringList{QStringLiteral("VX-24")});
        QCOMPARE(with, QStringList({QStringLiteral("VX-12"), QStringLiteral("VX-24")}));
    }
};

QTEST_MAIN(ArresterReevaluateTest)
#include "ArresterReevaluateTest.moc"
