// server init, sync and the fleet server's setting. A failure at the server is one line naming the
// server and its reason, with exit status 1.
#include "Cli.h"

#include "base/Clock.h"
#include "base/ProgramSettings.h"
#include "db/DbError.h"
#include "db/FleetServerSchema.h"
#include "db/FleetSync.h"
#include "db/PgConnection.h"

namespace varnek::cli {

const QString kFleetServerSetting = ProgramSettings::kFleetServerConnection;

// Takes "--server CONNINFO" out of `args`; without it, the user's setting. False (usage printed)
// when the option lacks its value.
bool serverArgument(CommandEnv& env, const char* command, QStringList& args, QString& conninfo) {
    // Only the first --server is taken, from any position, and it is removed with its value so the
    // caller's parser never sees them. For example, ["--grant","r","--server","host=x"] leaves
    // ["--grant","r"].
    const int at = args.indexOf(QStringLiteral("--server"));
    if (at >= 0) {
        // A --server in the last position has no value.
        if (at + 1 >= args.size()) {
            env.err << "varnek-cli: " << command << ": --server needs a connection string\n";
            return false;
        }
        conninfo = args.at(at + 1);
        args.remove(at, 2);
        return true;
    }
    // The settings are read only when the option is absent; the value may be empty, and callers
    // check for that.
    const auto settings = ProgramSettings::forUser(env.paths.defaultSettingsFile);
    conninfo = settings->value(kFleetServerSetting).toString();
    return true;
}

namespace {

int serverFailed(CommandEnv& env, const char* command, const QString& text) {
    env.err << "varnek-cli: " << command << ": " << text << '\n';
    return kFailed;
}

int noServer(CommandEnv& env, const char* command) {
    env.err << "varnek-cli: " << command
            << ": no fleet server: give --server CONNINFO or set [FleetServer] Connection in your settings\n";
    // A missing server counts as a usage error, not as a failure at the server.
    return kUsage;
}

}  // namespace

// server init [--server CONNINFO] [--grant ROLE]...
int serverCommand(CommandEnv& env) {
    QStringList args = env.args;
    // takeFirst both checks the subcommand and removes it, so the loop below sees only options.
    if (args.isEmpty() || args.takeFirst() != QStringLiteral("init")) {
        env.err << "varnek-cli: server: the one subcommand is init (see varnek-cli --help)\n";
        return kUsage;
    }
    QString conninfo;
    // The --server pair must be taken out before the loop, which accepts nothing but --grant
    // pairs.
    if (!serverArgument(env, "server init", args, conninfo)) return kUsage;
    QStringList roles;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QStringLiteral("--grant") && !args.isEmpty()) {
            roles << args.takeFirst();
            continue;
        }
        env.err << "varnek-cli: server init: unexpected argument " << a << '\n';
        return kUsage;
    }
    if (conninfo.isEmpty()) return noServer(env, "server init");
    try {
        const auto server = db::PgConnection::connect(conninfo);
        // Each line returned by the schema setup is echoed to standard output.
        for (const QString& line : db::FleetServerSchema::init(*server, roles)) env.out << line << '\n';
    } catch (const db::ServerError& e) {
        return serverFailed(env, "server init", e.text());
    }
    return kOk;
}

// sync [--server CONNINFO]
int syncCommand(CommandEnv& env) {
    QStringList args = env.args;
    QString conninfo;
    if (!serverArgument(env, "sync", args, conninfo)) return kUsage;
    if (!args.isEmpty()) {
        env.err << "varnek-cli: sync: unexpected argument " << args.front() << '\n';
        return kUsage;
    }
    if (conninfo.isEmpty()) return noServer(env, "sync");
    try {
        // Sync reads the local database as well as the server, so local database errors are caught
        // too, not only server errors.
        const db::SyncReport report = db::FleetSync(env.paths.lcmdataDir, conninfo, env.clock).run();
        for (const QString& line : report.lines()) env.out << line << '\n';
    } catch (const db::ServerError& e) {
        return serverFailed(env, "sync", e.text());
    } catch (const db::DbError& e) {
        return serverFailed(env, "sync", e.text());
    } catch (const std::exception& e) {
        return serverFailed(env, "sync", QString::fromLocal8Bit(e.what()));
    }
    return kOk;
}

}  // namespace varnek::cli
