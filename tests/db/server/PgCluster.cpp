/*
 * Builds a throwaway PostgreSQL cluster for tests. The constructor picks the highest-named server
 * under /usr/lib/postgresql and a free loopback port, runs initdb, appends port and socket
 * settings to postgresql.conf, writes a libpq password file and points PGPASSFILE at it, starts
 * the server, launches a watchdog and creates the login roles and the fleet database. A failing
 * step stores its text in error_ and returns early, so ok() reports the first failure and later
 * steps never run. Every external tool goes through run(), which under root wraps server binaries
 * in runuser as postgres.
 */
#include "PgCluster.h"

#include "db/PgConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <unistd.h>

namespace varnek::testing {

namespace {

// Any role other than the first two gets the shared field password, so field1, field2 and field3
// all use the same one, the same literal the CREATE ROLE statements below give them.
const char* kPassword(const QString& role) {
    if (role == QStringLiteral("superuser")) return "su-secret-1";
    if (role == QStringLiteral("fleetadmin")) return "admin-secret-2";
    return "field-secret-3";
}

// An effective user id of 0 makes run() and the watchdog call the server tools through runuser as
// postgres.
bool asRoot() { return ::geteuid() == 0; }

}  // namespace

// QTemporaryDir replaces XXXXXX with random characters and removes the folder, with everything in
// it, when dir_ is destroyed.
PgCluster::PgCluster() : dir_(QDir::tempPath() + QStringLiteral("/varnek-pg-XXXXXX")) {
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return;
    }
    // Version folders are sorted by name, so last() takes the name that sorts highest.
    const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    if (versions.isEmpty()) {
        error_ = QStringLiteral("PostgreSQL server is not installed (/usr/lib/postgresql)");
        return;
    }
    binDir_ = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(versions.last());
    data_ = dir_.path() + QStringLiteral("/data");
    socket_ = dir_.path() + QStringLiteral("/socket");
    // The socket folder must exist before the server starts, because unix_socket_directories
    // points at it.
    QDir().mkpath(socket_);
    {
        // A port nobody listens on now: the one the system gives a socket bound to port 0.
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
        // After binding to port 0 the kernel's choice is read back with getsockname; the socket is
        // closed at once so the server can bind that port itself.
        port_ = ntohs(a.sin_port);
        ::close(s);
    }
    // The superuser's password reaches initdb through a file rather than the command line, and the
    // file is removed once initdb has finished.
    const QString pwfile = dir_.path() + QStringLiteral("/pw");
    {
        QFile f(pwfile);
        f.open(QIODevice::WriteOnly);
        f.write(kPassword(QStringLiteral("superuser")));
    }
    if (asRoot()) {
        // The server's user must reach its folders.
        run({QStringLiteral("chown"), QStringLiteral("-R"), QStringLiteral("postgres:"), dir_.path()});
        // Owner gets full rights, group and others may read and enter, so the folder stays
        // reachable after the chown above.
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup |
                                               QFile::ExeOther | QFile::ReadGroup | QFile::ReadOther);
    }
    QString out;
    // The "-U superuser" option names the bootstrap role, and with scram-sha-256 every connection
    // needs a password, which is why the pgpass file below is needed.
    if (!run({bin(QStringLiteral("initdb")), QStringLiteral("-D"), data_, QStringLiteral("-U"), QStringLiteral("superuser"),
              QStringLiteral("--auth=scram-sha-256"), QStringLiteral("--pwfile=") + pwfile, QStringLiteral("-E"),
              QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")},
             &out)) {
        // The output holds initdb's merged stdout and stderr, so its own message ends up in
        // error_.
        error_ = QStringLiteral("initdb failed: ") + out;
        return;
    }
    QFile::remove(pwfile);
    {
        // PostgreSQL takes the last setting in the file, so these appended lines override the
        // defaults initdb wrote. fsync is off because the data is discarded anyway.
        QFile conf(data_ + QStringLiteral("/postgresql.conf"));
        conf.open(QIODevice::Append);
        conf.write(QStringLiteral("\nport = %1\nlisten_addresses = '127.0.0.1'\nunix_socket_directories = '%2'\n"
                                  "fsync = off\nmax_connections = 60\n")
                       .arg(port_)
                       .arg(socket_)
                       .toUtf8());
    }
    // libpq's password file for every role of the tests, owned by whoever runs them.
    const QString pgpass = dir_.path() + QStringLiteral("/pgpass");
    {
        QFile f(pgpass);
        f.open(QIODevice::WriteOnly);
        // Each line has the form host:port:database:user:password. The * matches any database, so
        // one line serves both "postgres" and "fleet".
        for (const char* role : {"superuser", "fleetadmin", "field1", "field2", "field3"})
            f.write(QStringLiteral("127.0.0.1:%1:*:%2:%3\n").arg(port_).arg(QLatin1String(role), QLatin1String(kPassword(QLatin1String(role)))).toUtf8());
        // libpq ignores a password file that group or others may read, so owner-only rights are
        // required.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    // PGSERVICE, PGHOST and PGPORT are cleared so that only the connection strings from conninfo()
    // decide where connections go.
    qputenv("PGPASSFILE", pgpass.toUtf8());
    qunsetenv("PGSERVICE");
    qunsetenv("PGHOST");
    qunsetenv("PGPORT");
    // On failure start() sets error_, so no watchdog is launched and no roles are created.
    start();
    if (!ok()) return;

    // If this program dies without stopping the server, the watchdog does.
    const QString stop = asRoot() ? QStringLiteral("runuser -u postgres -- %1 -D %2 stop -m immediate").arg(bin(QStringLiteral("pg_ctl")), data_)
                                  : QStringLiteral("%1 -D %2 stop -m immediate").arg(bin(QStringLiteral("pg_ctl")), data_);
    // The shell polls this process's pid once a second with kill -0. When the pid is gone, it
    // stops the server if postmaster.pid is still there, then deletes the whole temporary folder.
    QProcess::startDetached(QStringLiteral("/bin/sh"),
                            {QStringLiteral("-c"), QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 1; done; "
                                                                  "[ -f %2/postmaster.pid ] && %3 >/dev/null 2>&1; rm -rf %4")
                                                       .arg(QCoreApplication::applicationPid())
                                                       .arg(data_, stop, dir_.path())});
    try {
        // The roles are created through the "postgres" database because fleet does not exist yet.
        // A db::ServerError from either call becomes error_.
        superuserSql(QStringLiteral("CREATE ROLE fleetadmin LOGIN PASSWORD 'admin-secret-2'; "
                                    "CREATE ROLE field1 LOGIN PASSWORD 'field-secret-3'; "
                                    "CREATE ROLE field2 LOGIN PASSWORD 'field-secret-3'; "
                                    "CREATE ROLE field3 LOGIN PASSWORD 'field-secret-3'"),
                     QStringLiteral("postgres"));
        recreateFleetDatabase();
    } catch (const db::ServerError& e) {
        error_ = e.text();
    }
}

PgCluster::~PgCluster() {
    // data_ is empty when the constructor returned before setting it, and the pid file is present
    // only while the server runs, so a stopped or never-started cluster is left alone.
    if (!data_.isEmpty() && QFile::exists(data_ + QStringLiteral("/postmaster.pid")))
        run({bin(QStringLiteral("pg_ctl")), QStringLiteral("-D"), data_, QStringLiteral("stop"), QStringLiteral("-m"),
             QStringLiteral("immediate")});
}

QString PgCluster::bin(const QString& tool) const { return binDir_ + QLatin1Char('/') + tool; }

// A command such as {".../pg_ctl", "-D", data} becomes runuser -u postgres -- .../pg_ctl -D data
// under root. The list must not be empty, since takeFirst needs an element.
bool PgCluster::run(const QStringList& command, QString* output) const {
    QStringList args = command;
    QString program = args.takeFirst();
    if (asRoot() && program.startsWith(binDir_)) {
        args.prepend(program);
        args.prepend(QStringLiteral("--"));
        args.prepend(QStringLiteral("postgres"));
        args.prepend(QStringLiteral("-u"));
        program = QStringLiteral("runuser");
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(QDir::tempPath());
    p.start(program, args);
    const bool done = p.waitForFinished(120000);
    // Output is read even after a timeout or failure, so callers can report it.
    if (output) *output = QString::fromLocal8Bit(p.readAll());
    // Success requires finishing within 120 seconds, a normal exit and exit code 0.
    return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void PgCluster::start() {
    QString out;
    // With -w, pg_ctl waits until the server accepts connections. The server log goes to the
    // temporary folder.
    if (!run({bin(QStringLiteral("pg_ctl")), QStringLiteral("-D"), data_, QStringLiteral("-l"), dir_.path() + QStringLiteral("/log"),
              QStringLiteral("-w"), QStringLiteral("start")},
             &out))
        error_ = QStringLiteral("pg_ctl start failed: ") + out;
}

// An immediate stop skips the shutdown checkpoint. start() can bring the server back up on the
// same data folder.
void PgCluster::stopImmediately() {
    run({bin(QStringLiteral("pg_ctl")), QStringLiteral("-D"), data_, QStringLiteral("stop"), QStringLiteral("-m"),
         QStringLiteral("immediate")});
}

QString PgCluster::conninfo(const QString& role, const QString& dbname) const {
    return QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3").arg(port_).arg(dbname, role);
}

// The file is written beside the real one and does not list superuser. PGPASSFILE itself is not
// changed here.
QString PgCluster::wrongPasswordFile() const {
    const QString path = dir_.path() + QStringLiteral("/wrong-pgpass");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    for (const char* role : {"fleetadmin", "field1", "field2", "field3"})
        f.write(QStringLiteral("127.0.0.1:%1:*:%2:not-the-password\n").arg(port_).arg(QLatin1String(role)).toUtf8());
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

void PgCluster::superuserSql(const QString& sql, const QString& dbname) const {
    // Each call opens its own superuser connection, and it ends when c goes out of scope.
    const auto c = db::PgConnection::connect(conninfo(QStringLiteral("superuser"), dbname));
    c->execScript(sql.toUtf8().constData());
}

void PgCluster::recreateFleetDatabase(const QString& dbname) {
    // Names of the tests' own making, never outside text.
    superuserSql(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(dbname), QStringLiteral("postgres"));
    superuserSql(QStringLiteral("CREATE DATABASE %1 OWNER fleetadmin").arg(dbname), QStringLiteral("postgres"));
}

}  // namespace varnek::testing
