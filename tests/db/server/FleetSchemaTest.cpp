// The fleet schema: made and upgraded by its owner, and what a field PC's role may do there.
#include "ServerFixture.h"

#include "db/FleetServerSchema.h"

using namespace varnek;
using namespace varnek::testing;

namespace {

class SchemaTest : public ServerTest {
protected:
    SchemaTest() { initSchema = false; }
};

// The server's reason when `role` runs `sql`; empty when it was allowed.
QString refusal(const QString& role, const char* sql) {
    try {
        const auto c = db::PgConnection::connect(ServerTest::server(role));
        c->execScript(sql);
        return {};
    } catch (const db::ServerError& e) {
        return e.text();
    }
}

}  // namespace

TEST_F(SchemaTest, InitCreatesOnceThenSaysItIsCurrent) {
    const QString dir = newDir(QStringLiteral("a"));
    const QStringList init{QStringLiteral("server"), QStringLiteral("init"), QStringLiteral("--server"), server(QStringLiteral("fleetadmin")),
                           QStringLiteral("--grant"), QStringLiteral("field1")};
    const CliRun first = runCli(dir, init);
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_EQ(first.out, QStringLiteral("created the fleet schema, version 2\ngranted field1 the rights of a field PC\n"));
    const CliRun second = runCli(dir, init);
    ASSERT_EQ(second.code, 0) << second.err.toStdString();
    EXPECT_EQ(second.out, QStringLiteral("the fleet schema is version 2, as this program's\ngranted field1 the rights of a field PC\n"));

    // A role that is not there, and one whose name would be SQL: refused before anything is done.
    for (const char* role : {"nobody", "field1; DROP SCHEMA fleet CASCADE"}) {
        const CliRun r = runCli(dir, {QStringLiteral("server"), QStringLiteral("init"), QStringLiteral("--server"),
                                   server(QStringLiteral("fleetadmin")), QStringLiteral("--grant"), QString::fromUtf8(role)});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("there is no role"))) << r.err.toStdString();
    }
    const auto s = db::PgConnection::connect(server(QStringLiteral("fleetadmin")));
    EXPECT_EQ(db::FleetServerSchema::require(*s).version, 2);

    // A schema of the first version (no bulk load) is upgraded in place, its rows kept.
    s->execScript("DROP FUNCTION fleet.bulk_load_begin(text); DROP FUNCTION fleet.bulk_load_end(text); "
                  "UPDATE fleet.meta SET value = '1' WHERE key = 'schema_version'; "
                  "INSERT INTO fleet.lcdata (arrester, mydate) VALUES (10500001, '2025-01-01 00:00:00')");
    const CliRun upgrade = runCli(dir, init);
    ASSERT_EQ(upgrade.code, 0) << upgrade.err.toStdString();
    EXPECT_EQ(upgrade.out, QStringLiteral("upgraded the fleet schema from version 1 to 2\ngranted field1 the rights of a field PC\n"));
    EXPECT_EQ(s->exec("SELECT count(*) FROM fleet.lcdata").text(0, 0), QStringLiteral("1"));
    EXPECT_EQ(s->exec("SELECT to_regprocedure('fleet.bulk_load_begin(text)') IS NOT NULL").text(0, 0), QStringLiteral("t"));

    // A field role cannot make the schema.
    const CliRun byField = runCli(dir, {QStringLiteral("server"), QStringLiteral("init"), QStringLiteral("--server"), server(QStringLiteral("field2"))});
    EXPECT_EQ(byField.code, 1);
    EXPECT_TRUE(byField.err.contains(QStringLiteral("permission denied"))) << byField.err.toStdString();
}

TEST_F(SchemaTest, AFieldRoleAddsAndReadsButCannotDeleteTruncateOrAlter) {
    const QString dir = newDir(QStringLiteral("a"));
    ASSERT_EQ(runCli(dir, {QStringLiteral("server"), QStringLiteral("init"), QStringLiteral("--server"), server(QStringLiteral("fleetadmin")),
                        QStringLiteral("--grant"), QStringLiteral("field1")})
                  .code,
              0);
    const QString f = QStringLiteral("field1");
    // What the server's grants say.
    const auto s = db::PgConnection::connect(server(QStringLiteral("fleetadmin")));
    for (const char* table : {"fleet.arrester", "fleet.lcdata", "fleet.totalleakage", "fleet.surge2", "fleet.surge2last",
                              "fleet.unregistered", "fleet.meta"}) {
        SCOPED_TRACE(table);
        for (const char* right : {"DELETE", "TRUNCATE", "REFERENCES", "TRIGGER"})
            EXPECT_EQ(s->exec("SELECT has_table_privilege($1, $2, $3)", {f, QString::fromLatin1(table), QString::fromLatin1(right)}).text(0, 0),
                      QStringLiteral("f"))
                << right;
        EXPECT_EQ(s->exec("SELECT has_table_privilege($1, $2, 'SELECT')", {f, QString::fromLatin1(table)}).text(0, 0), QStringLiteral("t"));
    }
    for (const char* table : {"fleet.lcdata", "fleet.totalleakage", "fleet.surge2", "fleet.unregistered", "fleet.meta"})
        EXPECT_EQ(s->exec("SELECT has_any_column_privilege($1, $2, 'UPDATE')", {f, QString::fromLatin1(table)}).text(0, 0),
                  QStringLiteral("f"))
            << table;
    EXPECT_EQ(s->exec("SELECT has_column_privilege($1, 'fleet.lcdata', 'txid', 'INSERT')", {f}).text(0, 0), QStringLiteral("f"));
    EXPECT_EQ(s->exec("SELECT pg_get_userbyid(nspowner) FROM pg_namespace WHERE nspname = 'fleet'").text(0, 0),
              QStringLiteral("fleetadmin"));

    // And by trying.
    struct Try {
        const char* sql;
        const char* reason;
    };
    const std::vector<Try> tries = {
        {"DELETE FROM fleet.lcdata", "permission denied for table lcdata"},
        {"DELETE FROM fleet.arrester", "permission denied for table arrester"},
        {"DELETE FROM fleet.unregistered", "permission denied for table unregistered"},
        {"TRUNCATE fleet.surge2", "permission denied for table surge2"},
        {"UPDATE fleet.lcdata SET rescurrent = 0", "permission denied for table lcdata"},
        {"ALTER TABLE fleet.lcdata ADD COLUMN x int", "must be owner of table lcdata"},
        {"DROP TABLE fleet.totalleakage", "must be owner of table totalleakage"},
        {"CREATE TABLE fleet.mine (x int)", "permission denied for schema fleet"},
        {"INSERT INTO fleet.lcdata (arrester, mydate, txid) VALUES (1, '2025-01-01 00:00:00', '5')",
         "permission denied for table lcdata"},
        {"UPDATE fleet.meta SET value = '9'", "permission denied for table meta"},
    };
    for (const Try& t : tries) {
        SCOPED_TRACE(t.sql);
        EXPECT_TRUE(refusal(f, t.sql).contains(QLatin1String(t.reason))) << refusal(f, t.sql).toStdString();
    }
    // What a field PC does do.
    EXPECT_EQ(refusal(f, "INSERT INTO fleet.lcdata (arrester, mydate, temp) VALUES (10500001, '2025-01-01 00:00:00', 3); "
                         "INSERT INTO fleet.arrester (id, station, updated) VALUES (10500001, 'S', '2025-01-01 00:00:00'); "
                         "UPDATE fleet.arrester SET station = 'T' WHERE id = 10500001; "
                         "SELECT fleet.unregister_sensor(10500001, '2025-01-01 00:00:00', 'test'); "
                         "SELECT fleet.refresh_statistics()"),
              QString());

    // The bulk load: only into an empty table of readings, and never ending without the table's
    // indexes.
    EXPECT_TRUE(refusal(f, "SELECT fleet.bulk_load_begin('arrester')").contains(QStringLiteral("no bulk load into arrester")));
    EXPECT_TRUE(refusal(f, "SELECT fleet.bulk_load_begin('fleet.meta; DROP SCHEMA fleet CASCADE')").contains(QStringLiteral("no bulk load into")));
    const auto field = db::PgConnection::connect(server(f));
    EXPECT_EQ(field->exec("SELECT fleet.bulk_load_begin('lcdata')").text(0, 0), QStringLiteral("f"));  // it holds a reading
    EXPECT_EQ(s->exec("SELECT count(*) FROM fleet.lcdata").text(0, 0), QStringLiteral("1"));
    EXPECT_TRUE(refusal(f, "BEGIN; SELECT fleet.bulk_load_begin('totalleakage'); COMMIT")
                    .contains(QStringLiteral("a bulk load ended before the indexes of its table were built again")));
    EXPECT_TRUE(refusal(f, "BEGIN; SELECT fleet.bulk_load_begin('totalleakage'); "
                           "COPY fleet.totalleakage (arrester, mydate, totcurrent) FROM PROGRAM 'true'; COMMIT")
                    .contains(QStringLiteral("pg_execute_server_program")));  // the load lends no right of the owner
    EXPECT_EQ(refusal(f, "BEGIN; SELECT fleet.bulk_load_begin('totalleakage'); "
                         "INSERT INTO fleet.totalleakage (arrester, mydate) VALUES (10500001, '2025-01-01 00:00:00'), "
                         "(10500001, '2025-01-01 00:00:00'); SELECT fleet.bulk_load_end('totalleakage'); COMMIT")
                  .contains(QStringLiteral("could not create unique index")),
              true);
    EXPECT_EQ(refusal(f, "BEGIN; SELECT fleet.bulk_load_begin('totalleakage'); "
                         "INSERT INTO fleet.totalleakage (arrester, mydate) VALUES (10500001, '2025-01-01 00:00:00'); "
                         "SELECT fleet.bulk_load_end('totalleakage'); COMMIT"),
              QString());
    EXPECT_EQ(s->exec("SELECT string_agg(indexname, ' ' ORDER BY indexname) FROM pg_indexes WHERE schemaname = 'fleet' "
                      "AND tablename = 'totalleakage'")
                  .text(0, 0),
              QStringLiteral("totalleakage_pkey totalleakage_txid"));
    EXPECT_TRUE(refusal(f, "INSERT INTO fleet.totalleakage (arrester, mydate) VALUES (10500001, '2025-01-01 00:00:00')")
                    .contains(QStringLiteral("duplicate key")));
    // A role without the grants reads nothing.
    EXPECT_TRUE(refusal(QStringLiteral("field2"), "SELECT * FROM fleet.lcdata").contains(QStringLiteral("permission denied")));
}
