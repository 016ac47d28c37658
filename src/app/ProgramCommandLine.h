#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

namespace varnek {

// What the program's own command line asks for. Users start the program bare; the options are
// for trying it on other data (the demo, tests).
struct ProgramOptions {
    QString dataDir;  // --data-dir DIR
    QString port;     // --port DEVICE
    bool demo = false;
    // Set when the program must end at once with this status: --help and --version (answered on
    // `out`) and a wrong command line (one line on `err`).
    std::optional<int> exitStatus;
};

// Reads the arguments (without the program name) before any window system is touched, so that
// --help and --version work without a display. The window system's own options (-platform,
// -style, ...) are let through for the application object.
ProgramOptions parseProgramCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err);

// The --help text of the program.
QString programHelpText();

}  // namespace varnek
