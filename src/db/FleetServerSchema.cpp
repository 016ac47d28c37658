#include "db/FleetServerSchema.h"

#include "db/FleetServerTables.h"
#include "db/PgConnection.h"

namespace varnek::db {

namespace FleetServerSchema {

namespace {

// Held while a schema is made, so two inits at once do not trip over each other.
constexpr const char* kInitLock = "SELECT pg_advisory_xact_lock(7158243901)";

QString columnsOf(Table table) {
    const QStringList names = FleetColumns::server(table);
    const QStringList types = FleetColumns::serverTypes(table);
    QStringList defs;
    for (int i = 0; i < names.size(); ++i) defs << names[i] + QLatin1Char(' ') + types[i];
    return defs.join(QStringLiteral(", "));
}

QString keyOf(Table table) { return QString::fromLatin1(fleetTable(table).key).toLower(); }

// The fields the fleet evaluation reads beside the key ride in the key's index, so it walks the
// index alone and never the rows with their waveforms, as the local history indexes do.
const char* historyColumns(Table table) {
    switch (table) {
    case Table::LCData: return " INCLUDE (stdcond, recommended)";
    case Table::TotalLeakage: return " INCLUDE (totcurrent)";
    case Table::Surge2: return " INCLUDE (ampere)";
    default: return "";
    }
}

// A first sync into an empty server loads each table of readings in one transaction: the
// owner's function locks the table, makes sure it is empty, empties it in this transaction (so
// the load may write its rows frozen, all visible at once without a later vacuum) and drops its
// two indexes; a second function builds them again from the loaded rows, which takes a fraction
// of maintaining them row by row. A row in fleet.meta armed by the first makes the commit fail
// unless every index is back, so no caller can leave a table without its key.
QString bulkLoadFunctions() {
    QString begin, end, present;
    for (const FleetTable& ft : factTables()) {
        const QString name = QString::fromLatin1(ft.server);
        const QString bare = name.section(QLatin1Char('.'), 1);
        begin += QStringLiteral(
                     "  IF p_table = '%1' THEN "
                     "    LOCK TABLE %2 IN ACCESS EXCLUSIVE MODE; "
                     "    IF EXISTS (SELECT 1 FROM %2) THEN RETURN false; END IF; "
                     "    TRUNCATE %2; "
                     "    ALTER TABLE %2 DROP CONSTRAINT IF EXISTS %1_pkey; "
                     "    DROP INDEX IF EXISTS fleet.%1_txid; "
                     "    INSERT INTO fleet.meta (key, value) VALUES ('bulk_load.%1', now()::text) "
                     "      ON CONFLICT (key) DO UPDATE SET value = EXCLUDED.value; "
                     "    RETURN true; "
                     "  END IF; ")
                     .arg(bare, name);
        end += QStringLiteral(
                   "  IF p_table = '%1' THEN "
                   "    IF to_regclass('fleet.%1_pkey') IS NULL THEN "
                   "      ALTER TABLE %2 ADD CONSTRAINT %1_pkey PRIMARY KEY (%3)%4; "
                   "    END IF; "
                   "    CREATE INDEX IF NOT EXISTS %1_txid ON %2 (txid); "
                   "    RETURN; "
                   "  END IF; ")
                   .arg(bare, name, keyOf(ft.local), QLatin1String(historyColumns(ft.local)));
        present += QStringLiteral("OR to_regclass('fleet.%1_pkey') IS NULL OR to_regclass('fleet.%1_txid') IS NULL ").arg(bare);
    }
    return QStringLiteral(
               "CREATE OR REPLACE FUNCTION fleet.bulk_load_begin(p_table text) RETURNS boolean LANGUAGE plpgsql "
               "  SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$ BEGIN %1"
               "  RAISE EXCEPTION 'no bulk load into %', p_table; END $$; "
               "REVOKE ALL ON FUNCTION fleet.bulk_load_begin(text) FROM PUBLIC; "
               "CREATE OR REPLACE FUNCTION fleet.bulk_load_end(p_table text) RETURNS void LANGUAGE plpgsql "
               "  SECURITY DEFINER SET search_path = pg_catalog, pg_temp SET maintenance_work_mem = '128MB' AS $$ BEGIN %2"
               "  RAISE EXCEPTION 'no bulk load into %', p_table; END $$; "
               "REVOKE ALL ON FUNCTION fleet.bulk_load_end(text) FROM PUBLIC; "
               "CREATE OR REPLACE FUNCTION fleet.keys_rebuilt() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
               "  SET search_path = pg_catalog, pg_temp AS $$ BEGIN "
               "  IF false %3THEN "
               "    RAISE EXCEPTION 'a bulk load ended before the indexes of its table were built again'; "
               "  END IF; RETURN NULL; END $$; "
               "REVOKE ALL ON FUNCTION fleet.keys_rebuilt() FROM PUBLIC; "
               "DROP TRIGGER IF EXISTS meta_keys_rebuilt ON fleet.meta; "
               "CREATE CONSTRAINT TRIGGER meta_keys_rebuilt AFTER INSERT OR UPDATE ON fleet.meta "
               "  DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION fleet.keys_rebuilt(); ")
        .arg(begin, end, present);
}

// Version 2 (version 1 had no bulk load). Everything in the program's own words; nothing from
// outside.
QString schemaScript() {
    QString sql = QStringLiteral(
        "CREATE SCHEMA IF NOT EXISTS fleet; "
        "REVOKE ALL ON SCHEMA fleet FROM PUBLIC; "
        "CREATE TABLE IF NOT EXISTS fleet.meta (key text PRIMARY KEY, value text NOT NULL); ");
    // The readings and surges, the registrations and the surge bookmarks.
    for (Table t : {Table::Arrester, Table::LCData, Table::TotalLeakage, Table::Surge2, Table::Surge2Last}) {
        const FleetTable& ft = fleetTable(t);
        const QString name = QString::fromLatin1(ft.server);
        const QString bare = name.section(QLatin1Char('.'), 1);
        sql += QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2, origin text NOT NULL DEFAULT '', "
                              "txid xid8 NOT NULL DEFAULT pg_current_xact_id(), PRIMARY KEY (%3)%4); ")
                   .arg(name, columnsOf(t), keyOf(t), QLatin1String(historyColumns(t)));
        sql += QStringLiteral("CREATE INDEX IF NOT EXISTS %1_txid ON %2 (txid); ").arg(bare, name);
    }
    // Where a registration's key is also stored text, keep it within what the program takes.
    sql += QStringLiteral(
        "CREATE TABLE IF NOT EXISTS fleet.unregistered (id bigint NOT NULL, updated text COLLATE \"C\", "
        "  deleted_at timestamptz NOT NULL DEFAULT now(), deleted_by name NOT NULL DEFAULT session_user, "
        "  origin text NOT NULL DEFAULT '', txid xid8 NOT NULL DEFAULT pg_current_xact_id()); "
        "CREATE INDEX IF NOT EXISTS unregistered_txid ON fleet.unregistered (txid); "
        "CREATE INDEX IF NOT EXISTS unregistered_id ON fleet.unregistered (id); "
        // A changed registration or bookmark must be found again by every PC's pull.
        "CREATE OR REPLACE FUNCTION fleet.stamp_txid() RETURNS trigger LANGUAGE plpgsql "
        "  SET search_path = pg_catalog, pg_temp AS "
        "  $$ BEGIN NEW.txid := pg_current_xact_id(); RETURN NEW; END $$; "
        "DROP TRIGGER IF EXISTS arrester_txid ON fleet.arrester; "
        "CREATE TRIGGER arrester_txid BEFORE INSERT OR UPDATE ON fleet.arrester "
        "  FOR EACH ROW EXECUTE FUNCTION fleet.stamp_txid(); "
        "DROP TRIGGER IF EXISTS surge2last_txid ON fleet.surge2last; "
        "CREATE TRIGGER surge2last_txid BEFORE INSERT OR UPDATE ON fleet.surge2last "
        "  FOR EACH ROW EXECUTE FUNCTION fleet.stamp_txid(); "
        // The one way a field PC removes anything: a registration, only as the version it knew,
        // recorded with who did it and when. Its measurements stay.
        "CREATE OR REPLACE FUNCTION fleet.unregister_sensor(p_id bigint, p_updated text, p_origin text) "
        "  RETURNS boolean LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$ "
        "BEGIN "
        "  DELETE FROM fleet.arrester WHERE id = p_id AND updated IS NOT DISTINCT FROM p_updated; "
        "  IF NOT FOUND THEN RETURN false; END IF; "
        "  INSERT INTO fleet.unregistered (id, updated, origin) VALUES (p_id, p_updated, p_origin); "
        "  RETURN true; "
        "END $$; "
        "REVOKE ALL ON FUNCTION fleet.unregister_sensor(bigint, text, text) FROM PUBLIC; "
        // After a large push the planner must know the tables have grown, or it walks whole
        // tables where an index walk takes a moment; only the owner may ANALYZE.
        "CREATE OR REPLACE FUNCTION fleet.refresh_statistics() RETURNS void LANGUAGE plpgsql SECURITY DEFINER "
        "  SET search_path = pg_catalog, pg_temp AS $$ "
        "BEGIN ANALYZE fleet.arrester, fleet.lcdata, fleet.totalleakage, fleet.surge2, fleet.surge2last; END $$; "
        "REVOKE ALL ON FUNCTION fleet.refresh_statistics() FROM PUBLIC; "
        "INSERT INTO fleet.meta (key, value) VALUES ('fleet_id', gen_random_uuid()::text) "
        "  ON CONFLICT (key) DO NOTHING; ");
    return sql + bulkLoadFunctions();
}

// What a field PC may do: read everything, add readings, surges and registrations, change
// registrations and surge bookmarks, unregister through the function, load an empty table of
// readings through the bulk load functions. No DELETE, no TRUNCATE, and `txid` is never theirs
// to write.
QStringList grantStatements(const QString& role) {
    QStringList out;
    out << QStringLiteral("GRANT USAGE ON SCHEMA fleet TO %1").arg(role);
    out << QStringLiteral("GRANT SELECT ON fleet.meta, fleet.unregistered TO %1").arg(role);
    for (Table t : {Table::Arrester, Table::LCData, Table::TotalLeakage, Table::Surge2, Table::Surge2Last}) {
        const FleetTable& ft = fleetTable(t);
        const QString writable = FleetColumns::server(t).join(QStringLiteral(", ")) + QStringLiteral(", origin");
        out << QStringLiteral("GRANT SELECT, INSERT (%1) ON %2 TO %3").arg(writable, QString::fromLatin1(ft.server), role);
        if (t == Table::Arrester || t == Table::Surge2Last)
            out << QStringLiteral("GRANT UPDATE (%1) ON %2 TO %3").arg(writable, QString::fromLatin1(ft.server), role);
    }
    out << QStringLiteral("GRANT EXECUTE ON FUNCTION fleet.unregister_sensor(bigint, text, text) TO %1").arg(role);
    out << QStringLiteral("GRANT EXECUTE ON FUNCTION fleet.refresh_statistics() TO %1").arg(role);
    out << QStringLiteral("GRANT EXECUTE ON FUNCTION fleet.bulk_load_begin(text), fleet.bulk_load_end(text) TO %1").arg(role);
    return out;
}

}  // namespace

std::optional<Info> read(PgConnection& server) {
    const PgResult present = server.exec("SELECT to_regclass('fleet.meta') IS NOT NULL");
    if (present.text(0, 0) != QStringLiteral("t")) return std::nullopt;
    const PgResult rows = server.exec("SELECT key, value FROM fleet.meta WHERE key IN ('schema_version', 'fleet_id')");
    Info info;
    for (int r = 0; r < rows.rows(); ++r) {
        if (rows.text(r, 0) == QStringLiteral("schema_version")) info.version = rows.text(r, 1).toInt();
        else info.fleetId = rows.text(r, 1);
    }
    if (info.version == 0) return std::nullopt;
    return info;
}

Info require(PgConnection& server) {
    const auto info = read(server);
    if (!info)
        throw ServerError(QStringLiteral("fleet server %1: the fleet schema is not there (run varnek-cli server init "
                                         "as the role that owns it)")
                              .arg(server.name()));
    if (info->version > kVersion)
        throw ServerError(QStringLiteral("fleet server %1: the fleet schema is version %2, newer than this program "
                                         "knows (%3); update the program")
                              .arg(server.name())
                              .arg(info->version)
                              .arg(kVersion));
    return *info;
}

QStringList init(PgConnection& server, const QStringList& fieldRoles) {
    QStringList said;
    // Roles are names, not values: they are checked to exist and quoted by libpq.
    QStringList quoted;
    for (const QString& role : fieldRoles) {
        const PgResult found = server.exec("SELECT 1 FROM pg_roles WHERE rolname = $1", {role});
        if (found.rows() == 0)
            throw ServerError(QStringLiteral("fleet server %1: there is no role %2").arg(server.name(), role));
        quoted << server.quoteIdentifier(role);
    }

    server.execScript("BEGIN");
    try {
        server.exec(kInitLock);
        const auto before = read(server);
        if (before && before->version > kVersion)
            throw ServerError(QStringLiteral("fleet server %1: the fleet schema is version %2, newer than this program "
                                             "knows (%3); it is left as it is")
                                  .arg(server.name())
                                  .arg(before->version)
                                  .arg(kVersion));
        server.execScript(schemaScript().toUtf8().constData());
        server.exec("INSERT INTO fleet.meta (key, value) VALUES ('schema_version', $1) "
                    "ON CONFLICT (key) DO UPDATE SET value = EXCLUDED.value",
                    {QString::number(kVersion)});
        for (int i = 0; i < quoted.size(); ++i) {
            for (const QString& grant : grantStatements(quoted[i])) server.execScript(grant.toUtf8().constData());
            said << QStringLiteral("granted %1 the rights of a field PC").arg(fieldRoles[i]);
        }
        server.execScript("COMMIT");
        if (!before) said.prepend(QStringLiteral("created the fleet schema, version %1").arg(kVersion));
        else if (before->version < kVersion)
            said.prepend(QStringLiteral("upgraded the fleet schema from version %1 to %2").arg(before->version).arg(kVersion));
        else said.prepend(QStringLiteral("the fleet schema is version %1, as this program's").arg(kVersion));
    } catch (...) {
        try {
            server.execScript("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
    return said;
}

}  // namespace FleetServerSchema

}  // namespace varnek::db
