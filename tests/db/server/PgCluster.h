#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace varnek::testing {

// A throwaway PostgreSQL cluster for one test program: initdb and pg_ctl in a temporary folder,
// a private socket folder and port, password authentication (scram-sha-256) on 127.0.0.1.
// PostgreSQL refuses to run as root, so under root the server runs as Debian's `postgres` user
// (runuser). The roles' passwords go into a password file of libpq's (PGPASSFILE is set for this
// process and what it starts), never into a connection string.
//
// Roles: "fleetadmin" owns the database "fleet"; "field1", "field2" and "field3" may log in and
// are nothing else until `server init --grant` gives them a field PC's rights; "superuser"
// made the cluster. The server is stopped when the object goes, and by a watchdog when the test
// program dies without that.
class PgCluster {
public:
    PgCluster();
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // Whether the cluster is up; otherwise why not.
    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }

    int port() const { return port_; }
    // "host=127.0.0.1 port=… dbname=fleet user=ROLE".
    QString conninfo(const QString& role, const QString& dbname = QStringLiteral("fleet")) const;
    // The same role with a password file that holds a wrong password for it.
    QString wrongPasswordFile() const;

    // pg_ctl stop -m immediate, and start again (the same data).
    void stopImmediately();
    void start();
    // Runs SQL as the cluster's superuser, throwing on failure.
    void superuserSql(const QString& sql, const QString& dbname = QStringLiteral("fleet")) const;
    // Empties the fleet database (dropped and made again, owned by fleetadmin).
    void recreateFleetDatabase(const QString& dbname = QStringLiteral("fleet"));

private:
    bool run(const QStringList& command, QString* output = nullptr) const;
    QString bin(const QString& tool) const;

    QTemporaryDir dir_;
    QString binDir_;
    QString data_;
    QString socket_;
    int port_ = 0;
    QString error_;
};

}  // namespace varnek::testing
