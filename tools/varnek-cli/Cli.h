#pragma once

#include "base/Clock.h"
#include "base/DataPaths.h"

#include <QStringList>
#include <QTextStream>

#include <functional>
#include <map>

namespace varnek::cli {

// Exit codes of every command.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

struct CommandEnv {
    DataPaths paths;
    QStringList args;  // the command's own arguments
    QTextStream& out;
    QTextStream& err;
    // The present moment of the commands that stamp what they write (backups, sync times): the
    // PC's clock, or the moment VARNEK_NOW gives (ISO 8601 local time), so that a script or a
    // test can run a day's work at a chosen time.
    Clock clock = systemClock();
};

struct Command {
    QString usage;  // "sensors [--csv]"
    QString summary;
    std::function<int(CommandEnv&)> run;
};

// Every command the tool knows, by name.
const std::map<QString, Command>& commands();

// Parses `[--data-dir DIR] COMMAND ...` and runs the command. `executableDir` decides the
// default data directory.
int runCli(const QStringList& arguments, const QString& executableDir, QTextStream& out, QTextStream& err);

int sensorsCommand(CommandEnv& env);
int setupCommand(CommandEnv& env);
int receiveCommand(CommandEnv& env);
int historyCommand(CommandEnv& env);
int fleetCommand(CommandEnv& env);
int exportCommand(CommandEnv& env);
int importCommand(CommandEnv& env);
int mergeCommand(CommandEnv& env);
int adoptCommand(CommandEnv& env);
int serverCommand(CommandEnv& env);
int syncCommand(CommandEnv& env);
int mailCommand(CommandEnv& env);
int compactCommand(CommandEnv& env);
int reevaluateCommand(CommandEnv& env);

// The fleet server's setting, and "--server CONNINFO" taken out of `args` in its place; false
// (usage printed) when the option lacks its value.
extern const QString kFleetServerSetting;
bool serverArgument(CommandEnv& env, const char* command, QStringList& args, QString& conninfo);
// Whether the command line runs a command that draws pictures, and so needs a GUI application
// object (without a display: the offscreen platform).
bool drawsPictures(const QStringList& arguments);

}  // namespace varnek::cli
