/*
 * Holds the tool's table of commands and the single help text built from it, and dispatches a
 * command line to one command. runCli first consumes leading dash arguments (--data-dir, help,
 * version), then takes the next argument as the command name and looks it up in commands(). The
 * command gets a CommandEnv with the data paths, its own remaining arguments, the output streams
 * and a clock that VARNEK_NOW can fix. Exceptions from a command become one error line and exit
 * code kFailed. drawsPictures walks the same argument shape without running anything, to tell
 * beforehand whether the command is mail.
 */
#include "Cli.h"

#include "app/CommandLine.h"
#include "db/DbError.h"

#include <exception>

namespace varnek::cli {

// A std::map ordered by name, so the help lists the commands alphabetically whatever order they
// are written in here; the static table is built once on first use.
const std::map<QString, Command>& commands() {
    static const std::map<QString, Command> all = {
        {QStringLiteral("adopt"),
         {QStringLiteral("adopt DIR"),
          QStringLiteral("replace the database by an earlier installation's lcmdata folder, keeping .BAK backups"),
          adoptCommand}},
        {QStringLiteral("compact"),
         {QStringLiteral("compact"), QStringLiteral("rewrite the measurement tables in order, so histories read faster"),
          compactCommand}},
        {QStringLiteral("sensors"),
         {QStringLiteral("sensors [--csv]"),
          QStringLiteral("list the registered sensors with all their fields"), sensorsCommand}},
        {QStringLiteral("export"),
         {QStringLiteral("export ARCHIVE"),
          QStringLiteral("write stations, sensors and measurements to a zip archive"), exportCommand}},
        {QStringLiteral("fleet"),
         {QStringLiteral("fleet [--server CONNINFO] [--as-of YYYY-MM-DD] [--station NAME] [--csv]"),
          QStringLiteral("which arresters need attention, most urgent first (with --server: on the fleet server's data)"),
          fleetCommand}},
        {QStringLiteral("history"),
         {QStringLiteral("history SERIAL [--resistive] [--provenance] [--csv]"), QStringLiteral("the shown history of one sensor"),
          historyCommand}},
        {QStringLiteral("import"),
         {QStringLiteral("import ARCHIVE"),
          QStringLiteral("replace the database by an archive's (also an earlier installation's), keeping .BAK backups"),
          importCommand}},
        {QStringLiteral("mail"),
         {QStringLiteral("mail SERIAL [--date \"YYYY-MM-DD HH:MM:SS\"] [--to ADDRESS]"),
          QStringLiteral("mail the report of a resistive reading (default the latest shown) with the stored mail "
                         "settings, as the mail window sends it"),
          mailCommand}},
        {QStringLiteral("merge"),
         {QStringLiteral("merge ARCHIVE"), QStringLiteral("add an archive's measurements not yet present"),
          mergeCommand}},
        {QStringLiteral("reevaluate"),
         {QStringLiteral("reevaluate [--dry-run] [--type TYPE]... [--all] [--csv]"),
          QStringLiteral("evaluate stored resistive readings again from their waveforms with the current maker data "
                         "(with --all also those whose maker data are unknown), keeping .BAK backups"),
          reevaluateCommand}},
        {QStringLiteral("receive"),
         {QStringLiteral("receive [--port DEVICE] [--save] [--note TEXT] [--pc-time-on-bad-timestamp]"),
          QStringLiteral("receive the transceiver's data as the receive window does"), receiveCommand}},
        {QStringLiteral("server"),
         {QStringLiteral("server init [--server CONNINFO] [--grant ROLE]..."),
          QStringLiteral("create or upgrade the fleet schema on the fleet server, granting field PC roles their rights"),
          serverCommand}},
        {QStringLiteral("sync"),
         {QStringLiteral("sync [--server CONNINFO]"),
          QStringLiteral("push what this PC has that the fleet server lacks, then pull what other PCs pushed"),
          syncCommand}},
        {QStringLiteral("setup"),
         {QStringLiteral("setup [--port DEVICE] SERIAL..."),
          QStringLiteral("send the setup list of these sensors to the transceiver"), setupCommand}},
    };
    return all;
}

namespace {

const CommandLine& commandLine() {
    // Built once; each command adds one entry under "Commands", using its usage and summary, in
    // the map's name order.
    static const CommandLine line = [] {
        CommandLine c(QStringLiteral("varnek-cli"),
                      QStringLiteral("The VARNEK II surge arrester monitoring program without its windows: lists "
                                     "sensors and histories, talks to the transceiver and moves the measurement "
                                     "database to and from archives."));
        c.synopsis(QStringLiteral("[--data-dir DIR] COMMAND [ARGS]"));
        for (const auto& [name, command] : commands()) c.entry(QStringLiteral("Commands"), command.usage, command.summary);
        c.entry(QStringLiteral("Options"), QStringLiteral("--data-dir DIR"),
                QStringLiteral("directory holding lcmdata/ and manufacturerdb/ (default: the user's data directory "
                               "with the installed manufacturer data, or beside the program)"));
        c.note(QStringLiteral("CONNINFO is a libpq connection string (\"host=... port=... dbname=... user=... "
                              "sslmode=verify-full\") or \"service=NAME\"; without --server the setting [FleetServer] "
                              "Connection is used. Passwords come from libpq's password file (~/.pgpass, PGPASSFILE), "
                              "never from the command line or the settings."));
        c.note(QStringLiteral("Exit status: 0 done, 1 the work failed (one line on standard error), 2 wrong usage."));
        return c;
    }();
    return line;
}

// Prints the usage error and returns kUsage, so that callers can end with `return
// usageError(...)`.
int usageError(QTextStream& err, const QString& problem) {
    err << commandLine().usageError(problem);
    return kUsage;
}

}  // namespace

int runCli(const QStringList& arguments, const QString& executableDir, QTextStream& out, QTextStream& err) {
    QStringList args = arguments;
    QString dataDir;
    // Returns true after printing help or version to `out`, false when the argument is neither;
    // the bare word "help" counts as help too.
    const auto helpOrVersion = [&out](const QString& a) {
        if (CommandLine::isHelp(a) || a == QStringLiteral("help")) out << commandLine().helpText();
        else if (CommandLine::isVersion(a)) out << commandLine().versionText();
        else return false;
        return true;
    };
    // Only arguments before the command name are handled here; the loop stops at the first
    // argument without a leading '-', and later options are left for the command.
    while (!args.isEmpty() && args.front().startsWith(QLatin1Char('-'))) {
        const QString option = args.takeFirst();
        if (helpOrVersion(option)) return kOk;
        if (option == QStringLiteral("--data-dir")) {
            if (args.isEmpty()) return usageError(err, QStringLiteral("--data-dir needs a directory"));
            dataDir = args.takeFirst();
            continue;
        }
        if (option.startsWith(QStringLiteral("--data-dir="))) {
            // 11 is the length of "--data-dir=": "--data-dir=/srv/v" gives "/srv/v"; an empty
            // value leaves dataDir empty, and the default paths are used.
            dataDir = option.mid(11);
            continue;
        }
        return usageError(err, QStringLiteral("unknown option ") + option);
    }
    if (args.isEmpty()) return usageError(err, QStringLiteral("no command given"));
    const QString name = args.takeFirst();
    // Help or version may also stand in the command's place, as in "varnek-cli help".
    if (helpOrVersion(name)) return kOk;
    const auto it = commands().find(name);
    if (it == commands().end()) return usageError(err, QStringLiteral("unknown command ") + name);
    // "varnek-cli COMMAND --help" shows the one help text, where every command is described.
    for (const QString& a : args)
        if (CommandLine::isHelp(a)) return helpOrVersion(a), kOk;
    // Without --data-dir the paths come from the executable's directory alone; with it, from the
    // given directory together with the executable's.
    CommandEnv env{dataDir.isEmpty() ? DataPaths::forExecutable(executableDir)
                                     : DataPaths::forDataDir(dataDir, executableDir),
                   args, out, err};
    // An unset or empty VARNEK_NOW keeps the PC's clock; a value that is not an ISO date and time
    // stops with kUsage before the command runs.
    if (const QString now = qEnvironmentVariable("VARNEK_NOW"); !now.isEmpty()) {
        const QDateTime fixed = QDateTime::fromString(now, Qt::ISODate);
        if (!fixed.isValid()) return usageError(err, QStringLiteral("VARNEK_NOW is not a date and time: ") + now);
        env.clock = [fixed] { return fixed; };
    }
    try {
        // DbError is caught first so that its own text is printed; any other std::exception prints
        // what() decoded from local 8-bit. Exceptions of other types are not caught here.
        return it->second.run(env);
    } catch (const db::DbError& e) {
        err << commandLine().error(e.text());
    } catch (const std::exception& e) {
        err << commandLine().error(QString::fromLocal8Bit(e.what()));
    }
    // Reached only after a caught exception.
    return kFailed;
}

// Skips arguments as runCli does: "--data-dir" also consumes its value, other dash arguments are
// skipped, and the first remaining argument is the command. Example: ["--data-dir", "mail",
// "history"] skips "mail" as the directory and returns false for history. "--data-dir=X" is one
// dash argument and is simply skipped.
bool drawsPictures(const QStringList& arguments) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QStringLiteral("--data-dir")) {
            ++i;
            continue;
        }
        if (arguments[i].startsWith(QLatin1Char('-'))) continue;
        return arguments[i] == QStringLiteral("mail");
    }
    return false;
}

}  // namespace varnek::cli
