#include "Cli.h"

#include "db/DbError.h"

#include <exception>

namespace varnek::cli {

const std::map<QString, Command>& commands() {
    static const std::map<QString, Command> all = {
        {QStringLiteral("sensors"),
         {QStringLiteral("sensors [--csv]"),
          QStringLiteral("list the registered sensors with all their fields"), sensorsCommand}},
        {QStringLiteral("export"),
         {QStringLiteral("export ARCHIVE"),
          QStringLiteral("write stations, sensors and measurements to a zip archive"), exportCommand}},
        {QStringLiteral("fleet"),
         {QStringLiteral("fleet [--as-of YYYY-MM-DD] [--station NAME] [--csv]"),
          QStringLiteral("which arresters need attention, most urgent first"), fleetCommand}},
        {QStringLiteral("history"),
         {QStringLiteral("history SERIAL [--resistive] [--csv]"), QStringLiteral("the shown history of one sensor"),
          historyCommand}},
        {QStringLiteral("import"),
         {QStringLiteral("import ARCHIVE"),
          QStringLiteral("replace the database by an archive's, keeping .BAK backups"), importCommand}},
        {QStringLiteral("merge"),
         {QStringLiteral("merge ARCHIVE"), QStringLiteral("add an archive's measurements not yet present"),
          mergeCommand}},
        {QStringLiteral("receive"),
         {QStringLiteral("receive [--port DEVICE] [--save] [--note TEXT] [--pc-time-on-bad-timestamp]"),
          QStringLiteral("receive the transceiver's data as the receive window does"), receiveCommand}},
        {QStringLiteral("setup"),
         {QStringLiteral("setup [--port DEVICE] SERIAL..."),
          QStringLiteral("send the setup list of these sensors to the transceiver"), setupCommand}},
    };
    return all;
}

namespace {

void printUsage(QTextStream& s) {
    s << "usage: varnek-cli [--data-dir DIR] COMMAND [ARGS]\n\n"
         "DIR holds lcmdata/ and manufacturerdb/ (default: as the program finds them).\n\ncommands:\n";
    for (const auto& [name, command] : commands())
        s << "  " << command.usage.leftJustified(28) << command.summary << '\n';
}

}  // namespace

int runCli(const QStringList& arguments, const QString& executableDir, QTextStream& out, QTextStream& err) {
    QStringList args = arguments;
    QString dataDir;
    while (!args.isEmpty() && args.front().startsWith(QStringLiteral("--"))) {
        const QString option = args.takeFirst();
        if (option == QStringLiteral("--help")) {
            printUsage(out);
            return kOk;
        }
        if (option == QStringLiteral("--data-dir") && !args.isEmpty()) {
            dataDir = args.takeFirst();
            continue;
        }
        err << "varnek-cli: unknown option " << option << '\n';
        printUsage(err);
        return kUsage;
    }
    if (args.isEmpty()) {
        printUsage(err);
        return kUsage;
    }
    const QString name = args.takeFirst();
    const auto it = commands().find(name);
    if (it == commands().end()) {
        err << "varnek-cli: unknown command " << name << '\n';
        printUsage(err);
        return kUsage;
    }
    CommandEnv env{dataDir.isEmpty() ? DataPaths::forExecutable(executableDir)
                                     : DataPaths::forDataDir(dataDir, executableDir),
                   args, out, err};
    try {
        return it->second.run(env);
    } catch (const db::DbError& e) {
        err << "varnek-cli: " << e.text() << '\n';
    } catch (const std::exception& e) {
        err << "varnek-cli: " << QString::fromLocal8Bit(e.what()) << '\n';
    }
    return kFailed;
}

}  // namespace varnek::cli
