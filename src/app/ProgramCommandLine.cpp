/*
 * Describes the command line once in programCommandLine, which serves both the help text and the
 * parser. parseProgramCommandLine walks the arguments in order. It stops at help or version with
 * status 0, and at the first error with the usage status. It accepts and skips the window system's
 * own options, which the application object later receives unchanged.
 */
#include "app/ProgramCommandLine.h"

#include "app/CommandLine.h"

namespace varnek {

namespace {

CommandLine programCommandLine() {
    CommandLine c(QStringLiteral("varnek"),
                  QStringLiteral("VARNEK II, the desktop companion of a surge arrester monitoring kit: prepares the "
                                 "transceiver, receives and evaluates leakage current and surge readings, keeps them "
                                 "in a local database and shows histories, oscillograms and reports."));
    c.synopsis(QStringLiteral("[--data-dir DIR] [--port DEVICE]"));
    c.synopsis(QStringLiteral("--demo"));
    c.entry(QStringLiteral("Options"), QStringLiteral("--data-dir DIR"),
            QStringLiteral("use the databases in DIR/lcmdata and DIR/manufacturerdb"));
    c.entry(QStringLiteral("Options"), QStringLiteral("--port DEVICE"),
            QStringLiteral("serial device of the transceiver for this run"));
    c.entry(QStringLiteral("Options"), QStringLiteral("--demo"),
            QStringLiteral("try the program without hardware: makes demo data in the user's data directory "
                           "(once) and starts the transceiver simulator for as long as the program runs"));
    c.note(QStringLiteral("The measurement database is kept in the user's data directory (varnek/lcmdata), "
                          "work files such as report pictures in the user's cache directory (varnek)."));
    return c;
}

// Options of the window system that take a value, and those that do not.
const QStringList kQtValueOptions = {
    QStringLiteral("platform"),     QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
    QStringLiteral("plugin"),       QStringLiteral("qwindowgeometry"),    QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"), QStringLiteral("session"),            QStringLiteral("display"),
    QStringLiteral("geometry"),     QStringLiteral("style"),              QStringLiteral("stylesheet"),
};
// Accepted and skipped; a value option also skips the next argument unless it is written as
// name=value.
const QStringList kQtFlags = {QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
                              QStringLiteral("dograb"), QStringLiteral("sync")};

}  // namespace

QString programHelpText() { return programCommandLine().helpText(); }

ProgramOptions parseProgramCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const CommandLine line = programCommandLine();
    ProgramOptions options;
    // Writes the usage error, sets the usage status and returns the options as they stand, so
    // exitStatus must be checked before any other field.
    const auto wrong = [&](const QString& problem) {
        err << line.usageError(problem);
        options.exitStatus = CommandLine::kUsageStatus;
        return options;
    };
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // Help or version anywhere ends parsing at once, even after other options or before a
        // wrong one.
        if (CommandLine::isHelp(a)) {
            out << line.helpText();
            options.exitStatus = 0;
            return options;
        }
        if (CommandLine::isVersion(a)) {
            out << line.versionText();
            options.exitStatus = 0;
            return options;
        }
        if (a == QStringLiteral("--demo")) {
            options.demo = true;
            continue;
        }
        bool ours = false;
        // Both options share one loop: "--port /dev/ttyS0" takes the next argument, and
        // "--port=/dev/ttyS0" takes the text after the equals sign; a repeated option overwrites
        // the earlier value.
        for (auto [name, value] : {std::pair{QStringLiteral("--data-dir"), &options.dataDir},
                                   std::pair{QStringLiteral("--port"), &options.port}}) {
            if (a == name) {
                // A name given as the last argument has no value to take.
                if (i + 1 >= arguments.size()) return wrong(QStringLiteral("%1 needs a value").arg(name));
                *value = arguments.at(++i);
                ours = true;
            } else if (a.startsWith(name + QLatin1Char('='))) {
                *value = a.mid(name.size() + 1);
                ours = true;
            }
        }
        if (ours) continue;
        // Any argument without a leading dash is rejected, since the program takes no plain
        // arguments.
        if (!a.startsWith(QLatin1Char('-'))) return wrong(QStringLiteral("unexpected argument ") + a);
        // Strips one or two dashes and any =value: "--style=fusion" and "-style" both give
        // "style".
        const QString bare = a.mid(a.startsWith(QStringLiteral("--")) ? 2 : 1).section(QLatin1Char('='), 0, 0);
        if (kQtFlags.contains(bare)) continue;
        if (kQtValueOptions.contains(bare)) {
            // Without an equals sign the value is the next argument, skipped by the increment, so
            // "-platform" as the last argument is an error.
            if (!a.contains(QLatin1Char('=')) && ++i >= arguments.size())
                return wrong(QStringLiteral("%1 needs a value").arg(a));
            continue;
        }
        return wrong(QStringLiteral("unknown option ") + a);
    }
    // Checked after all arguments are read, so the order of --demo and --data-dir does not matter.
    if (options.demo && !options.dataDir.isEmpty())
        return wrong(QStringLiteral("--demo brings its own data; leave out --data-dir"));
    return options;
}

}  // namespace varnek
