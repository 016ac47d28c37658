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
