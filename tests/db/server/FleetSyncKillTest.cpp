// A sync cut off anywhere: the program killed at random moments of a large first sync, and the
// server stopped in the middle of one. The next sync completes the work, with nothing lost or
// doubled on either side.
#include "ServerFixture.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

using namespace varnek;
using namespace varnek::testing;
using namespace varnek::admin::testing;

namespace {

const QString kCli = QStringLiteral(VARNEK_BUILD_DIR "/varnek-cli");

// Many sensors with several batches of readings of each kind.
void largeDatabase(const db::Database& db, int sensors, int readingsEach) {
    db::Transaction tx(db);
    for (int s = 0; s < sensors; ++s) {
        const std::int64_t id = 10500000 + s;
        addSensor(db, id, s % 2 ? QStringLiteral("Millbrook") : QStringLiteral("Oslo"));
        for (int r = 0; r < readingsEach; ++r) {
            const QDateTime when = QDateTime(QDate(2020, 1, 1), QTime(10, 0)).addDays(r * 7);
            addReading(db, id, when, 10.0 + s * 0.01 + r * 0.001, waveform(s + r));
            addTotal(db, id, when, 0.4 + r * 0.0001);
            addSurge(db, id, when.addSecs(-60), 100, r);
        }
    }
    tx.commit();
}

// The server's count of each travelling table.
QStringList serverCounts(const QString& conninfo) {
    const auto s = db::PgConnection::connect(conninfo);
    QStringList out;
    for (const char* sql : {"SELECT count(*) FROM fleet.arrester", "SELECT count(*) FROM fleet.lcdata",
                            "SELECT count(*) FROM fleet.totalleakage", "SELECT count(*) FROM fleet.surge2"})
        out << s->exec(sql).text(0, 0);
    return out;
}

QStringList localCounts(const QString& dir) {
    const auto db = db::Database::open(dir + QStringLiteral("/lcmdata"));
    QStringList out;
    for (db::Table t : {db::Table::Arrester, db::Table::LCData, db::Table::TotalLeakage, db::Table::Surge2})
        out << QString::number(db->count(t));
    return out;
}

// Starts `varnek-cli sync` on `dir` and kills it after `ms`; whether it had finished by then.
bool syncKilledAfter(const QString& dir, const QString& conninfo, int ms) {
    QProcess p;
    p.start(kCli, {QStringLiteral("--data-dir"), dir, QStringLiteral("sync"), QStringLiteral("--server"), conninfo});
    if (!p.waitForStarted(10000)) return false;
    if (p.waitForFinished(ms)) return true;
    p.kill();
    p.waitForFinished(10000);
    return false;
}

}  // namespace

TEST_F(ServerTest, KilledAtRandomMomentsTheNextSyncCompletesTheWork) {
    const QString a = newDir(QStringLiteral("a"));
    largeDatabase(*open(a), 200, 500);  // 100 000 readings of each kind, five batches of each
    const QString conninfo = server(QStringLiteral("field1"));
    QRandomGenerator random(20261213);
    int killed = 0;
    for (int run = 0; run < 12; ++run) {
        if (!syncKilledAfter(a, conninfo, 30 + int(random.bounded(500)))) ++killed;
    }
    EXPECT_GE(killed, 3);  // some runs must have been cut off for the test to mean anything
    const CliRun done = sync(a);
    ASSERT_EQ(done.code, 0) << done.err.toStdString();
    EXPECT_EQ(done.out.count(QStringLiteral("conflict")), 0) << done.out.toStdString();
    EXPECT_EQ(serverCounts(conninfo), localCounts(a));

    const QString fresh = newDir(QStringLiteral("fresh"));
    for (int run = 0; run < 4; ++run) syncKilledAfter(fresh, server(QStringLiteral("field2")), 30 + int(random.bounded(800)));
    ASSERT_EQ(sync(fresh, QStringLiteral("field2")).code, 0);
    EXPECT_EQ(content(fresh), content(a));
}

TEST_F(ServerTest, TheServerStoppedDuringASyncTheNextSyncCompletes) {
    const QString a = newDir(QStringLiteral("a"));
    largeDatabase(*open(a), 120, 500);  // 60 000 readings of each kind: an empty server loads them in bulk
    const QString conninfo = server(QStringLiteral("field1"));
    QProcess p;
    p.start(kCli, {QStringLiteral("--data-dir"), a, QStringLiteral("sync"), QStringLiteral("--server"), conninfo});
    ASSERT_TRUE(p.waitForStarted(10000));
    QThread::msleep(400);
    cluster().stopImmediately();
    ASSERT_TRUE(p.waitForFinished(60000));  // a bounded time, with one line naming the server
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    if (p.exitCode() != 0) {
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(err.startsWith(QStringLiteral("varnek-cli: sync: fleet server 127.0.0.1:"))) << err.toStdString();
        EXPECT_EQ(err.count(QLatin1Char('\n')), 1) << err.toStdString();
    }
    cluster().start();
    ASSERT_TRUE(cluster().ok()) << cluster().error().toStdString();
    const CliRun done = sync(a);
    ASSERT_EQ(done.code, 0) << done.err.toStdString();
    EXPECT_EQ(serverCounts(conninfo), localCounts(a));
    const QString fresh = newDir(QStringLiteral("fresh"));
    ASSERT_EQ(sync(fresh, QStringLiteral("field2")).code, 0);
    EXPECT_EQ(content(fresh), content(a));
}

TEST_F(ServerTest, TwoPcsSyncingAtOnceBothComplete) {
    const QString a = newDir(QStringLiteral("a")), b = newDir(QStringLiteral("b"));
    largeDatabase(*open(a), 30, 300);
    {
        const auto db = open(b);
        db::Transaction tx(*db);
        for (int s = 0; s < 30; ++s) {
            addSensor(*db, 10700000 + s, QStringLiteral("Tarn"));
            for (int r = 0; r < 300; ++r)
                addReading(*db, 10700000 + s, QDateTime(QDate(2021, 1, 1), QTime(9, 0)).addDays(r), 5.0 + r, waveform(r));
        }
        tx.commit();
    }
    QProcess pa, pb;
    pa.start(kCli, {QStringLiteral("--data-dir"), a, QStringLiteral("sync"), QStringLiteral("--server"), server(QStringLiteral("field1"))});
    pb.start(kCli, {QStringLiteral("--data-dir"), b, QStringLiteral("sync"), QStringLiteral("--server"), server(QStringLiteral("field2"))});
    ASSERT_TRUE(pa.waitForFinished(120000));
    ASSERT_TRUE(pb.waitForFinished(120000));
    EXPECT_EQ(pa.exitCode(), 0) << pa.readAllStandardError().toStdString();
    EXPECT_EQ(pb.exitCode(), 0) << pb.readAllStandardError().toStdString();
    ASSERT_EQ(sync(a).code, 0);
    ASSERT_EQ(sync(b, QStringLiteral("field2")).code, 0);
    EXPECT_EQ(content(a), content(b));
    EXPECT_EQ(localCounts(a), (QStringList{QStringLiteral("60"), QStringLiteral("18000"), QStringLiteral("9000"), QStringLiteral("9000")}));
}
