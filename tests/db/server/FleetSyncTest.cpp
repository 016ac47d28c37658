// Synchronising data directories through a real PostgreSQL server.
#include "ServerFixture.h"

#include "db/FleetSync.h"
#include "db/FleetSyncState.h"

using namespace varnek;
using namespace varnek::testing;
using namespace varnek::admin::testing;

namespace {

QDateTime when(int day, int hour) { return QDateTime(QDate(2025, 4, day), QTime(hour, 0, 0)); }

// A sensor of `station` registered with a fixed UPDATED, and a reading, a total reading and a
// surge on each of `days`.
void campaign(const db::Database& db, std::int64_t id, const QString& station, std::initializer_list<int> days) {
    if (!db::ArresterTable(db).findById(id)) addSensor(db, id, station);
    int seq = 1;
    for (int d : days) {
        addReading(db, id, when(d, 10), 10.0 + d / 3.0, waveform(int(id % 1000) + d));
        addTotal(db, id, when(d, 10), 0.5 + d / 7.0);
        addSurge(db, id, when(d, 9), 1000, seq++);
    }
}

// Enough total readings of `sensors` sensors for a first sync to load an empty server in bulk.
void manyTotals(const db::Database& db, int sensors, int each) {
    db::Transaction tx(db);
    for (int s = 0; s < sensors; ++s) {
        addSensor(db, 10800000 + s, QStringLiteral("Kelso"));
        for (int r = 0; r < each; ++r)
            addTotal(db, 10800000 + s, QDateTime(QDate(2019, 1, 1), QTime(8, 0)).addSecs(qint64(r) * 3600), 0.3 + r * 1e-5);
    }
    tx.commit();
}

QString serverValue(const QString& conninfo, const char* sql) { return db::PgConnection::connect(conninfo)->exec(sql).text(0, 0); }

constexpr const char* kTotalIndexes =
    "SELECT string_agg(indexname, ' ' ORDER BY indexname) FROM pg_indexes WHERE schemaname = 'fleet' AND tablename = 'totalleakage'";

}  // namespace

TEST_F(ServerTest, AFirstSyncLoadsAnEmptyServerInBulkWithItsIndexesBuiltAgain) {
    const QString a = newDir(QStringLiteral("a"));
    manyTotals(*open(a), 60, 1000);
    campaign(*open(a), 10500001, QStringLiteral("Millbrook"), {1, 2});
    const QString conninfo = server(QStringLiteral("field1"));
    const CliRun first = sync(a);
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_EQ(first.out, QStringLiteral("pushed: 61 sensor(s), 2 resistive reading(s), 60002 total reading(s), 2 surge(s)\n"
                                        "pulled: 0 sensor(s), 0 resistive reading(s), 0 total reading(s), 0 surge(s)\n"));
    // The total readings came in bulk, the two resistive ones in a batch; the keys hold again.
    EXPECT_EQ(serverValue(conninfo, "SELECT string_agg(key, ' ' ORDER BY key) FROM fleet.meta WHERE key LIKE 'bulk_load.%'"),
              QStringLiteral("bulk_load.totalleakage"));
    EXPECT_EQ(serverValue(conninfo, kTotalIndexes), QStringLiteral("totalleakage_pkey totalleakage_txid"));
    EXPECT_EQ(serverValue(conninfo, "SELECT count(*) FROM fleet.totalleakage"), QStringLiteral("60002"));

    // Another PC's next readings go in by the batch, and each PC ends with everything.
    const QString b = newDir(QStringLiteral("b"));
    campaign(*open(b), 10800001, QStringLiteral("Kelso"), {20});
    const CliRun second = sync(b, QStringLiteral("field2"));
    ASSERT_EQ(second.code, 0) << second.err.toStdString();
    EXPECT_TRUE(second.out.startsWith(QStringLiteral("pushed: 0 sensor(s), 1 resistive reading(s), 1 total reading(s), 1 surge(s)\n"
                                                     "pulled: 60 sensor(s), 2 resistive reading(s), 60002 total reading(s), 2 surge(s)\n")))
        << second.out.toStdString();
    ASSERT_EQ(sync(a).code, 0);
    EXPECT_EQ(content(a), content(b));
}

TEST_F(ServerTest, ARepeatedKeyHereOrCancellingLeavesTheEmptyServerAsItWas) {
    const QString a = newDir(QStringLiteral("a"));
    manyTotals(*open(a), 60, 1000);
    const QString conninfo = server(QStringLiteral("field1"));

    // Cancelled while the readings stream: nothing of them stays, the indexes are there, and no
    // local file changed.
    const auto before = fileHashes(a + QStringLiteral("/lcmdata"));
    int steps = 0;
    QStringList said;
    db::FleetSync cancelled(a + QStringLiteral("/lcmdata"), conninfo, fixedClock());
    EXPECT_THROW(cancelled.run([&](const QString& what, std::int64_t, std::int64_t) {
        said << what;
        return ++steps < 4;  // stops before the second batch of the stream, the first one sent
    }),
                 db::SyncCancelled);
    EXPECT_TRUE(said.contains(QStringLiteral("pushing total readings"))) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(serverValue(conninfo, "SELECT count(*) FROM fleet.totalleakage"), QStringLiteral("0"));
    EXPECT_EQ(serverValue(conninfo, kTotalIndexes), QStringLiteral("totalleakage_pkey totalleakage_txid"));

    // A reading here twice under one key, with two values: the bulk load gives way to the
    // batches, which keep the first and tell of the second.
    {
        const auto db = open(a);
        addTotal(*db, 10800007, QDateTime(QDate(2019, 1, 1), QTime(8, 0)), 9.5);
    }
    const CliRun r = sync(a);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << r.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("pushed: 60 sensor(s), 0 resistive reading(s), 60000 total reading(s), 0 surge(s)"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("conflict: total reading of 10800007 at 2019-01-01 08:00:00: "))) << r.out.toStdString();
    EXPECT_EQ(serverValue(conninfo, "SELECT count(*) FROM fleet.meta WHERE key LIKE 'bulk_load.%'"), QStringLiteral("0"));
    EXPECT_EQ(serverValue(conninfo, kTotalIndexes), QStringLiteral("totalleakage_pkey totalleakage_txid"));
    EXPECT_EQ(serverValue(conninfo, "SELECT count(*) FROM fleet.totalleakage"), QStringLiteral("60000"));
}

TEST_F(ServerTest, ARoleGrantedBeforeTheBulkLoadSyncsByTheBatch) {
    cluster().superuserSql(QStringLiteral("REVOKE EXECUTE ON FUNCTION fleet.bulk_load_begin(text), fleet.bulk_load_end(text) FROM field1"));
    const QString a = newDir(QStringLiteral("a"));
    manyTotals(*open(a), 60, 1000);
    const CliRun r = sync(a);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("pushed: 60 sensor(s), 0 resistive reading(s), 60000 total reading(s), 0 surge(s)\n")))
        << r.out.toStdString();
    const QString conninfo = server(QStringLiteral("field1"));
    EXPECT_EQ(serverValue(conninfo, "SELECT count(*) FROM fleet.meta WHERE key LIKE 'bulk_load.%'"), QStringLiteral("0"));
    EXPECT_EQ(serverValue(conninfo, "SELECT count(*) FROM fleet.totalleakage"), QStringLiteral("60000"));
}

TEST_F(ServerTest, TwoPcsEndWithTheUnionAndASecondSyncChangesNothing) {
    const QString a = newDir(QStringLiteral("a")), b = newDir(QStringLiteral("b"));
    {
        const auto db = open(a);
        campaign(*db, 10500001, QStringLiteral("Millbrook"), {1, 2, 3});
        campaign(*db, 10500002, QStringLiteral("Millbrook"), {2});  // shared with B, same values
        addLastSurge(*db, 10500001, when(3, 9), 3);
        addLastSurge(*db, 10500002, when(1, 9), 1);
    }
    {
        const auto db = open(b);
        campaign(*db, 10500002, QStringLiteral("Millbrook"), {2, 5});
        campaign(*db, 10600003, QStringLiteral("Oslo"), {4});
        addLastSurge(*db, 10500002, when(5, 9), 2);  // later than A's: wins on both sides
        // A real number with every bit used, and a note at its longest.
        db->prepare(QStringLiteral("INSERT INTO LCDATA VALUES (10600003, '2025-04-09 11:22:33', -12, 131, 0.1, 1e-300, 2.0/3.0, "
                                   "'twenty characters ok', ?1)"))
            .bind(1, waveform(77))
            .run();
    }

    const CliRun first = sync(a);
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    const QStringList lines = first.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("pushed: 2 sensor(s), 4 resistive reading(s), 4 total reading(s), 4 surge(s)"));
    EXPECT_EQ(lines[1], QStringLiteral("pulled: 0 sensor(s), 0 resistive reading(s), 0 total reading(s), 0 surge(s)"));

    const CliRun second = sync(b, QStringLiteral("field2"));
    ASSERT_EQ(second.code, 0) << second.err.toStdString();
    EXPECT_TRUE(second.out.startsWith(QStringLiteral("pushed: 1 sensor(s), 3 resistive reading(s), 2 total reading(s), 2 surge(s)\n"
                                                 "pulled: 1 sensor(s), 3 resistive reading(s), 3 total reading(s), 3 surge(s)\n")))
        << second.out.toStdString();
    // 10500002 was registered on both with the same record: no conflict, nothing else either.
    EXPECT_EQ(second.out.count(QStringLiteral("conflict")), 0) << second.out.toStdString();

    const CliRun third = sync(a);
    ASSERT_EQ(third.code, 0) << third.err.toStdString();
    EXPECT_EQ(content(a), content(b));
    // The union: A's 4 and B's 3 new resistive readings, the later surge bookmark.
    EXPECT_EQ(rows(*open(a), db::Table::LCData).size(), 7);
    EXPECT_TRUE(rows(*open(a), db::Table::Surge2Last).contains(QStringLiteral("10500002|2025-04-05 09:00:00|2")));

    // Nothing new: nothing moves, nothing is said beyond the two zero lines.
    const QStringList before = content(a);
    for (const QString& dir : {a, b}) {
        const CliRun again = sync(dir);
        ASSERT_EQ(again.code, 0);
        EXPECT_EQ(again.out, QStringLiteral("pushed: 0 sensor(s), 0 resistive reading(s), 0 total reading(s), 0 surge(s)\n"
                                            "pulled: 0 sensor(s), 0 resistive reading(s), 0 total reading(s), 0 surge(s)\n"));
    }
    EXPECT_EQ(content(a), before);

    // A new laptop gets the whole fleet in one sync.
    const QString c = newDir(QStringLiteral("c"));
    ASSERT_EQ(sync(c, QStringLiteral("field3")).code, 0);
    EXPECT_EQ(content(c), content(a));
}

TEST_F(ServerTest, ConflictsAreReportedAndEachSideKeepsItsReading) {
    const QString a = newDir(QStringLiteral("a")), b = newDir(QStringLiteral("b"));
    {
        const auto db = open(a);
        addSensor(*db, 10500001, QStringLiteral("Millbrook"));
        addReading(*db, 10500001, when(2, 10), 11.5, waveform(1));
        addTotal(*db, 10500001, when(2, 10), 0.75);
    }
    {
        const auto db = open(b);
        addSensor(*db, 10500001, QStringLiteral("Millbrook"));
        addReading(*db, 10500001, when(2, 10), 12.25, waveform(1));  // same identity, other value
        addTotal(*db, 10500001, when(2, 10), 0.75);
    }
    ASSERT_EQ(sync(a).code, 0);
    const CliRun r = sync(b, QStringLiteral("field2"));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("conflict: resistive reading of 10500001 at 2025-04-02 10:00:00: here "
                                              "ResCurrent 12.25, StdCond 13.475000000000001; server ResCurrent 11.5, "
                                              "StdCond 12.65; each side keeps its own")))
        << r.out.toStdString();
    EXPECT_EQ(r.out.count(QStringLiteral("conflict")), 1) << r.out.toStdString();
    ASSERT_EQ(sync(a).code, 0);
    // Never a double, never an overwrite.
    EXPECT_EQ(rows(*open(a), db::Table::LCData).size(), 1);
    EXPECT_TRUE(rows(*open(a), db::Table::LCData).front().contains(QStringLiteral("|11.5|")));
    EXPECT_TRUE(rows(*open(b), db::Table::LCData).front().contains(QStringLiteral("|12.25|")));
}

TEST_F(ServerTest, RegistrationsTravelWholeAndTheLaterUpdatedWins) {
    const QString a = newDir(QStringLiteral("a")), b = newDir(QStringLiteral("b"));
    {
        const auto db = open(a);
        addSensor(*db, 10500001, QStringLiteral("Millbrook"));
        addSensor(*db, 10500002, QStringLiteral("Millbrook"));
    }
    ASSERT_EQ(sync(a).code, 0);
    ASSERT_EQ(sync(b, QStringLiteral("field2")).code, 0);
    ASSERT_EQ(content(a), content(b));

    const auto change = [](const QString& dir, std::int64_t id, const QString& type, const QDateTime& updated) {
        const auto db = open(dir);
        db::ArresterRecord r = *db::ArresterTable(*db).findById(id);
        r.type = type;
        r.updated = updated;
        db::ArresterTable(*db).update(id, r);
    };
    // 10500001 changed on both, B later; 10500002 changed on A only.
    change(a, 10500001, QStringLiteral("A-TYPE"), QDateTime(QDate(2025, 5, 1), QTime(8, 0)));
    change(b, 10500001, QStringLiteral("B-TYPE"), QDateTime(QDate(2025, 5, 2), QTime(8, 0)));
    change(a, 10500002, QStringLiteral("A-ONLY"), QDateTime(QDate(2025, 5, 1), QTime(9, 0)));

    ASSERT_EQ(sync(a).code, 0);
    const CliRun r = sync(b, QStringLiteral("field2"));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("conflict: sensor 10500001 changed here (UPDATED 2025-05-02 08:00:00) and on the "
                                              "server (UPDATED 2025-05-01 08:00:00): this PC's record is kept on both sides")))
        << r.out.toStdString();
    ASSERT_EQ(sync(a).code, 0);
    EXPECT_EQ(content(a), content(b));
    EXPECT_EQ(db::ArresterTable(*open(a)).findById(10500001)->type, QStringLiteral("B-TYPE"));
    EXPECT_EQ(db::ArresterTable(*open(b)).findById(10500002)->type, QStringLiteral("A-ONLY"));
    // UPDATED travels unchanged.
    EXPECT_EQ(db::ArresterTable(*open(a)).findById(10500001)->updated, QDateTime(QDate(2025, 5, 2), QTime(8, 0)));
}

TEST_F(ServerTest, DeletingASensorUnregistersItEverywhereAndKeepsEveryMeasurement) {
    const QString a = newDir(QStringLiteral("a")), b = newDir(QStringLiteral("b"));
    {
        const auto db = open(a);
        campaign(*db, 10500001, QStringLiteral("Millbrook"), {1, 2});
        campaign(*db, 10500002, QStringLiteral("Millbrook"), {1});
    }
    ASSERT_EQ(sync(a).code, 0);
    ASSERT_EQ(sync(b, QStringLiteral("field2")).code, 0);

    // Deleted on A as the administration window deletes it: the record and its measurements.
    {
        const auto db = open(a);
        db::ArresterTable(*db).remove(10500001);
        db->prepare(QStringLiteral("DELETE FROM LCDATA WHERE Arrester = 10500001")).run();
        db->prepare(QStringLiteral("DELETE FROM TOTALLEAKAGE WHERE Arrester = 10500001")).run();
        db->prepare(QStringLiteral("DELETE FROM SURGE2 WHERE Arrester = 10500001")).run();
    }
    const CliRun r = sync(a);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("pushed: 1 sensor(s), 0 resistive")));
    ASSERT_EQ(sync(b, QStringLiteral("field2")).code, 0);

    EXPECT_FALSE(db::ArresterTable(*open(b)).findById(10500001));
    EXPECT_TRUE(db::ArresterTable(*open(b)).findById(10500002));
    // B keeps its measurements of the sensor, and so does the server.
    EXPECT_EQ(rows(*open(b), db::Table::LCData).size(), 3);
    const auto s = db::PgConnection::connect(server(QStringLiteral("fleetadmin")));
    EXPECT_EQ(s->exec("SELECT count(*) FROM fleet.lcdata WHERE arrester = 10500001").integer(0, 0), 2);
    EXPECT_EQ(s->exec("SELECT count(*) FROM fleet.arrester WHERE id = 10500001").integer(0, 0), 0);
    // Who deleted it is on record.
    EXPECT_EQ(s->exec("SELECT deleted_by FROM fleet.unregistered WHERE id = 10500001").text(0, 0), QStringLiteral("field1"));

    // A new laptop gets the measurements, as merge keeps readings of unregistered sensors.
    const QString c = newDir(QStringLiteral("c"));
    ASSERT_EQ(sync(c, QStringLiteral("field3")).code, 0);
    EXPECT_EQ(rows(*open(c), db::Table::LCData).size(), 3);
    EXPECT_FALSE(db::ArresterTable(*open(c)).findById(10500001));
}

TEST_F(ServerTest, ADeletionDoesNotUndoALaterChangeElsewhere) {
    const QString a = newDir(QStringLiteral("a")), b = newDir(QStringLiteral("b"));
    addSensor(*open(a), 10500001, QStringLiteral("Millbrook"));
    ASSERT_EQ(sync(a).code, 0);
    ASSERT_EQ(sync(b, QStringLiteral("field2")).code, 0);
    {
        const auto db = open(b);
        db::ArresterRecord r = *db::ArresterTable(*db).findById(10500001);
        r.type = QStringLiteral("NEW");
        r.updated = QDateTime(QDate(2025, 6, 1), QTime(7, 0));
        db::ArresterTable(*db).update(10500001, r);
    }
    ASSERT_EQ(sync(b, QStringLiteral("field2")).code, 0);
    db::ArresterTable(*open(a)).remove(10500001);
    const CliRun r = sync(a);
    ASSERT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("conflict: sensor 10500001 deleted here but changed on the server since "
                                              "(UPDATED 2025-06-01 07:00:00)")))
        << r.out.toStdString();
    EXPECT_EQ(db::ArresterTable(*open(a)).findById(10500001)->type, QStringLiteral("NEW"));
}

TEST_F(ServerTest, RowsFromTheServerBreakingTheFieldRulesAreRefusedAndNothingIsTaken) {
    const QString a = newDir(QStringLiteral("a")), b = newDir(QStringLiteral("b"));
    campaign(*open(a), 10500001, QStringLiteral("Millbrook"), {1});
    ASSERT_EQ(sync(a).code, 0);
    // A damaged server: a note longer than the field takes, beside good rows.
    cluster().superuserSql(QStringLiteral("INSERT INTO fleet.totalleakage (arrester, mydate, temp, totcurrent, note) "
                                          "VALUES (10500001, '2025-04-20 10:00:00', 20, 1.5, 'a note of more than twenty characters')"));
    const auto before = fileHashes(b + QStringLiteral("/lcmdata"));
    const CliRun r = sync(b, QStringLiteral("field2"));
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("is refused, nothing was taken"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Note"))) << r.err.toStdString();
    EXPECT_EQ(rows(*open(b), db::Table::LCData).size(), 0);
    EXPECT_EQ(rows(*open(b), db::Table::Arrester).size(), 0);
    // Not a byte of the tables changed; only the sync's own bookkeeping file may have been made.
    auto after = fileHashes(b + QStringLiteral("/lcmdata"));
    after.erase(db::FleetSyncState::fileName());
    EXPECT_EQ(after, before);
}

TEST_F(ServerTest, FleetOnTheServerEqualsTheLocalFleet) {
    const QString a = newDir(QStringLiteral("a"));
    {
        const auto db = open(a);
        campaign(*db, 10500001, QStringLiteral("Millbrook"), {1, 2, 3, 20});
        campaign(*db, 10500002, QStringLiteral("Millbrook"), {2, 9});
        campaign(*db, 10600003, QStringLiteral("Oslo"), {4});
        addSensor(*db, 10600004, QStringLiteral("Oslo"));
    }
    ASSERT_EQ(sync(a).code, 0);
    for (const QStringList& extra : {QStringList{}, QStringList{QStringLiteral("--station"), QStringLiteral("Oslo")}}) {
        QStringList args{QStringLiteral("fleet"), QStringLiteral("--as-of"), QStringLiteral("2025-06-30"), QStringLiteral("--csv")};
        args << extra;
        const CliRun local = runCli(a, args);
        const CliRun remote = runCli(newDir(QStringLiteral("empty")), args + QStringList{QStringLiteral("--server"), server(QStringLiteral("field2"))});
        ASSERT_EQ(local.code, 0) << local.err.toStdString();
        ASSERT_EQ(remote.code, 0) << remote.err.toStdString();
        EXPECT_EQ(remote.out, local.out);
        EXPECT_GT(local.out.count(QLatin1Char('\n')), 1);
    }
}

TEST_F(ServerTest, FailuresNameTheServerAndLeaveTheLocalFilesAsTheyWere) {
    const QString a = newDir(QStringLiteral("a"));
    campaign(*open(a), 10500001, QStringLiteral("Millbrook"), {1});
    const auto before = fileHashes(a + QStringLiteral("/lcmdata"));

    struct Case {
        const char* name;
        QString conninfo;
        QString reason;
    };
    const QString wrongPass = cluster().wrongPasswordFile();
    const std::vector<Case> cases = {
        {"unreachable", QStringLiteral("host=127.0.0.1 port=1 dbname=fleet user=field1 connect_timeout=5"),
         QStringLiteral("Connection refused")},
        {"wrong password", server(QStringLiteral("field1")) + QStringLiteral(" passfile=") + wrongPass,
         QStringLiteral("password authentication failed for user \"field1\"")},
        {"no such database", cluster().conninfo(QStringLiteral("field1"), QStringLiteral("nofleet")),
         QStringLiteral("does not exist")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = runCli(a, {QStringLiteral("sync"), QStringLiteral("--server"), c.conninfo});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("varnek-cli: sync: fleet server 127.0.0.1:"))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.reason)) << r.err.toStdString();
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
        EXPECT_EQ(fileHashes(a + QStringLiteral("/lcmdata")), before);
    }

    // A connection string may hold a password: the message names the server without it.
    {
        const CliRun r = runCli(a, {QStringLiteral("sync"), QStringLiteral("--server"),
                                    QStringLiteral("password=hunter2 host=/nonexistent-socket-folder dbname=fleet user=field1")});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("varnek-cli: sync: fleet server local socket"))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("hunter2"))) << r.err.toStdString();
    }

    // A schema newer than the program: refused, and the server's schema left alone.
    cluster().superuserSql(QStringLiteral("UPDATE fleet.meta SET value = '3' WHERE key = 'schema_version'"));
    const CliRun r = sync(a);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("the fleet schema is version 3, newer than this program knows (2)"))) << r.err.toStdString();
    EXPECT_EQ(fileHashes(a + QStringLiteral("/lcmdata")), before);
    const CliRun init = runCli(a, {QStringLiteral("server"), QStringLiteral("init"), QStringLiteral("--server"), server(QStringLiteral("fleetadmin"))});
    EXPECT_EQ(init.code, 1);
    EXPECT_TRUE(init.err.contains(QStringLiteral("it is left as it is"))) << init.err.toStdString();
    const auto s = db::PgConnection::connect(server(QStringLiteral("fleetadmin")));
    EXPECT_EQ(s->exec("SELECT value FROM fleet.meta WHERE key = 'schema_version'").text(0, 0), QStringLiteral("3"));

    // Wrong usage.
    EXPECT_EQ(runCli(a, {QStringLiteral("sync"), QStringLiteral("--server")}).code, 2);
    EXPECT_EQ(runCli(a, {QStringLiteral("sync"), QStringLiteral("extra")}).code, 2);
    EXPECT_EQ(runCli(a, {QStringLiteral("server"), QStringLiteral("drop")}).code, 2);
}
