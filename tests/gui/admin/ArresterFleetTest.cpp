// The fleet server from the administration window's Database menu, against a real PostgreSQL
// cluster: set up with "Fleet server...", synchronised with "Synchronise with fleet server", as a
// user does it.
#include "AdminHarness.h"

#include "PgCluster.h"

#include "admin/FleetMenu.h"
#include "admin/Fleetserverform.h"
#include "db/FleetServerSchema.h"
#include "db/FleetSync.h"
#include "db/PgConnection.h"

#include <QDialogButtonBox>
#include <QInputDialog>
#include <QProgressDialog>
#include <QRegularExpression>

using namespace varnek;
using namespace varnek::admin;
using namespace varnek::admin::testing;

namespace {

varnek::testing::PgCluster& cluster() {
    static varnek::testing::PgCluster c;
    return c;
}

// A fresh fleet database with its schema, field1 and field2 granted.
bool freshServer() {
    if (!cluster().ok()) return false;
    cluster().recreateFleetDatabase();
    const auto owner = db::PgConnection::connect(cluster().conninfo(QStringLiteral("fleetadmin")));
    db::FleetServerSchema::init(*owner, {QStringLiteral("field1"), QStringLiteral("field2")});
    return true;
}

// Types `text` into a line input after clicking into it.
void typeInto(QLineEdit* input, const QString& text) {
    user::click(input);
    user::key(Qt::Key_End);
    user::key(Qt::Key_Home, Qt::ShiftModifier);
    user::type(text);
}

}  // namespace

class ArresterFleetTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(cluster().ok(), qPrintable(cluster().error())); }

    // The dialog fills the setting from its fields, tests the connection in plain words, and keeps
    // no password.
    void fleetServerDialogTestsAndSavesTheConnection() {
        QVERIFY(freshServer());
        Harness h;
        auto w = h.window();
        QString result;
        user::Questions questions;
        bool filled = false;
        questions.onDialog([&](QWidget* modal) {
            auto* form = qobject_cast<TFormFleetServer*>(modal);
            if (!form) return;
            QCOMPARE(form->windowTitle(), QStringLiteral("Fleet server"));
            typeInto(form->txtHost, QStringLiteral("127.0.0.1"));
            typeInto(form->txtPort, QString::number(cluster().port()));
            typeInto(form->txtDatabase, QStringLiteral("fleet"));
            typeInto(form->txtUser, QStringLiteral("field1"));
            // A failed step must not leave the dialog open over the test.
            filled = user::choose(form->ComboTls, QStringLiteral("disable")) && user::click(form->btnTest) &&
                     QTest::qWaitFor([&] { return form->lblResult->text().startsWith(QStringLiteral("The fleet server")); }, 15000);
            result = form->lblResult->text();
            if (filled) user::click(form->buttons->button(QDialogButtonBox::Ok));
            else form->reject();
        });
        QVERIFY(user::menu(w.get(), {"Database", "Fleet server..."}));
        QVERIFY(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }, 20000));
        QVERIFY2(filled, qPrintable(result));
        QCOMPARE(result, QStringLiteral("The fleet server answers, the login is right and the fleet schema is there (version 2)."));
        const QString stored = h.settings->value(ProgramSettings::kFleetServerConnection).toString();
        QCOMPARE(stored, QStringLiteral("host='127.0.0.1' port='%1' dbname='fleet' user='field1' sslmode='disable'").arg(cluster().port()));
        QVERIFY(!QFile(h.dir.filePath(QStringLiteral("user.ini"))).open(QIODevice::ReadOnly) ||
                !QFile(h.dir.filePath(QStringLiteral("user.ini"))).readAll().contains("secret"));
    }

    // Another PC's sensor comes, this PC's goes, the summary is told; the lists show what came.
    void synchroniseShowsTheSummaryAndThePulledSensors() {
        QVERIFY(freshServer());
        {
            QTemporaryDir other;
            const QString lcm = other.filePath(QStringLiteral("lcmdata"));
            db::ArresterTable(*db::Database::open(lcm)).insert(sensor(10600001, "North", "L1", "S"));
            db::FleetSync(lcm, cluster().conninfo(QStringLiteral("field2")), [] { return kNow; }).run();
        }
        Harness h;
        h.seed({sensor(10500001, "AB", "T1", "R")});
        h.settings->setValue(ProgramSettings::kFleetServerConnection, cluster().conninfo(QStringLiteral("field1")));
        auto w = h.window();
        QCOMPARE(user::entries(w->ComboSerial), QStringList{"10500001"});
        user::Questions questions;
        questions.answer(QStringLiteral("OK"));
        QVERIFY(user::menu(w.get(), {"Database", "Synchronise with fleet server"}));
        QVERIFY(QTest::qWaitFor([&] { return !questions.asked().isEmpty() && questions.pending() == 0; }, 30000));
        QCOMPARE(questions.asked().front().icon, QMessageBox::Information);
        QCOMPARE(questions.texts().front(),
                 QStringLiteral("Synchronised with the fleet server.\n\n"
                                "pushed: 1 sensor(s), 0 resistive reading(s), 0 total reading(s), 0 surge(s)\n"
                                "pulled: 1 sensor(s), 0 resistive reading(s), 0 total reading(s), 0 surge(s)"));
        QVERIFY(QTest::qWaitFor([&] { return user::entries(w->ComboSerial) == QStringList({"10500001", "10600001"}); }, 5000));
        clickInto(w->ComboStation);
        QCOMPARE(user::entries(w->ComboStation), QStringList({"AB", "North"}));
    }

    // A long first sync: the bar says what it is doing and moves; Cancel stops it at the next safe
    // point, leaves the server's table as it was, and the next sync completes the work.
    void aLongFirstSyncShowsItsStepAndCancelStopsIt() {
        QVERIFY(freshServer());
        Harness h;
        h.seed({sensor(10500001, "AB", "T1", "R")});
        const QDateTime first(QDate(2015, 1, 1), QTime(0, 0));
        {
            auto db = h.database();
            db::Transaction tx(*db);
            auto total = db->prepare(QStringLiteral("INSERT INTO TOTALLEAKAGE VALUES (10500001, ?1, 19, ?2, '')"));
            for (int i = 0; i < 60000; ++i) {
                total.reset();
                total.bind(1, first.addSecs(qint64(i) * 3600)).bind(2, 0.3 + i * 1e-6).run();
            }
            tx.commit();
        }
        h.settings->setValue(ProgramSettings::kFleetServerConnection, cluster().conninfo(QStringLiteral("field1")));
        auto w = h.window();
        // The server holds the load at its 30 000th reading until the test lets it go on (or the
        // test ends: the lock goes with its connection, before the window).
        const auto holder = db::PgConnection::connect(cluster().conninfo(QStringLiteral("superuser")));
        holder->execScript("SELECT pg_advisory_lock(4242)");
        cluster().superuserSql(QStringLiteral(
            "CREATE FUNCTION public.hold() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "IF NEW.mydate = '%1' THEN PERFORM pg_advisory_lock_shared(4242); PERFORM pg_advisory_unlock_shared(4242); END IF; "
            "RETURN NEW; END $$; "
            "CREATE TRIGGER hold BEFORE INSERT ON fleet.totalleakage FOR EACH ROW EXECUTE FUNCTION public.hold()")
                                   .arg(first.addSecs(qint64(30000) * 3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        {
            // The answers of this run's one message, apart from the next run's.
            user::Questions stopped;
            stopped.answer(QStringLiteral("OK"));
            QVERIFY(user::menu(w.get(), {"Database", "Synchronise with fleet server"}));
            QProgressDialog* bar = nullptr;
            // Where the bar stands while the server is held depends on how much the connection takes
            // in meanwhile; it is past the start.
            static const QRegularExpression midway(QStringLiteral("^Pushing total readings \\([246]0000 of 60000\\)\\.\\.\\.$"));
            QVERIFY2(QTest::qWaitFor([&] {
                         bar = w->findChild<QProgressDialog*>(QStringLiteral("SyncProgress"));
                         return bar && bar->isVisible() && midway.match(bar->labelText()).hasMatch() && bar->value() > 0;
                     },
                                     30000),
                     qPrintable(bar ? bar->labelText() : QStringLiteral("no bar")));
            QCOMPARE(bar->windowTitle(), QStringLiteral("Synchronise with fleet server"));
            user::screenshot(bar, QStringLiteral("sync-progress"));
            auto* cancel = bar->findChild<QPushButton*>();
            QVERIFY(cancel && cancel->text() == QStringLiteral("Cancel"));
            QVERIFY(user::click(cancel));
            QTRY_COMPARE(bar->labelText(), QStringLiteral("Stopping at the next safe point..."));
            holder->execScript("SELECT pg_advisory_unlock(4242)");
            QVERIFY(QTest::qWaitFor([&] { return !stopped.asked().isEmpty() && stopped.pending() == 0; }, 30000));
            QCOMPARE(stopped.texts().front(),
                     QStringLiteral("The sync was stopped. What the server had taken stays there; the next sync completes the work."));
        }
        const auto owner = db::PgConnection::connect(cluster().conninfo(QStringLiteral("fleetadmin")));
        QCOMPARE(owner->exec("SELECT count(*) FROM fleet.totalleakage").text(0, 0), QStringLiteral("0"));

        cluster().superuserSql(QStringLiteral("DROP TRIGGER hold ON fleet.totalleakage"));
        user::Questions done;
        done.answer(QStringLiteral("OK"));
        QVERIFY(user::menu(w.get(), {"Database", "Synchronise with fleet server"}));
        QVERIFY(QTest::qWaitFor([&] { return !done.asked().isEmpty() && done.pending() == 0; }, 30000));
        QCOMPARE(done.texts().front(), QStringLiteral("Synchronised with the fleet server.\n\n"
                                                      "pushed: 1 sensor(s), 0 resistive reading(s), 60000 total reading(s), 0 surge(s)\n"
                                                      "pulled: 0 sensor(s), 0 resistive reading(s), 0 total reading(s), 0 surge(s)"));
        QCOMPARE(owner->exec("SELECT count(*) FROM fleet.totalleakage").text(0, 0), QStringLiteral("60000"));
    }

    // A failure names the server and libpq's reason; the password the server asks for is asked.
    void failuresAndThePasswordAreSaid() {
        QVERIFY(freshServer());
        Harness h;
        h.seed({sensor(10500001, "AB", "T1", "R")});
        auto w = h.window();
        h.settings->setValue(ProgramSettings::kFleetServerConnection,
                             QStringLiteral("host=127.0.0.1 port=1 dbname=fleet user=field1"));
        {
            user::Questions questions;
            questions.answer(QStringLiteral("OK"));
            QVERIFY(user::menu(w.get(), {"Database", "Synchronise with fleet server"}));
            QVERIFY(QTest::qWaitFor([&] { return !questions.asked().isEmpty(); }, 30000));
            QCOMPARE(questions.asked().front().icon, QMessageBox::Critical);
            QVERIFY2(questions.texts().front().startsWith(QStringLiteral("Synchronising failed: fleet server 127.0.0.1:1/fleet: ")),
                     qPrintable(questions.texts().front()));
            QVERIFY(questions.texts().front().contains(QStringLiteral("Connection refused")));
        }
        // No password file entry for this server: the program asks, and the sync goes on.
        h.settings->setValue(ProgramSettings::kFleetServerConnection,
                             cluster().conninfo(QStringLiteral("field1")) + QStringLiteral(" passfile=/nonexistent"));
        QString asked;
        w->fleetMenu().setPasswordAsker([&](QWidget*, const QString& user, const QString& server) {
            asked = user + QLatin1Char('@') + server;
            return std::optional<FleetMenu::AskedPassword>({QStringLiteral("field-secret-3"), false});
        });
        {
            user::Questions questions;
            questions.answer(QStringLiteral("OK"));
            QVERIFY(user::menu(w.get(), {"Database", "Synchronise with fleet server"}));
            QVERIFY(QTest::qWaitFor([&] { return !questions.asked().isEmpty() && questions.pending() == 0; }, 30000));
            QCOMPARE(asked, QStringLiteral("field1@127.0.0.1"));
            QVERIFY2(questions.texts().front().contains(QStringLiteral("pushed: 1 sensor(s)")), qPrintable(questions.texts().front()));
        }

        // A wrong password typed: said with the server's reason, and not asked again in a loop.
        int asks = 0;
        w->fleetMenu().setPasswordAsker([&](QWidget*, const QString&, const QString&) {
            ++asks;
            return std::optional<FleetMenu::AskedPassword>({QStringLiteral("not-the-password"), false});
        });
        user::Questions wrong;
        wrong.answer(QStringLiteral("OK"));
        QVERIFY(user::menu(w.get(), {"Database", "Synchronise with fleet server"}));
        QVERIFY(QTest::qWaitFor([&] { return !wrong.asked().isEmpty() && wrong.pending() == 0; }, 30000));
        QCOMPARE(asks, 1);
        QCOMPARE(wrong.asked().front().icon, QMessageBox::Critical);
        QVERIFY2(wrong.texts().front().contains(QStringLiteral("password authentication failed for user \"field1\"")),
                 qPrintable(wrong.texts().front()));
    }

};

QTEST_MAIN(ArresterFleetTest)
#include "ArresterFleetTest.moc"
