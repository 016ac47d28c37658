#pragma once

#include <QString>

namespace varnek {

// Where the program finds its databases, documents and default settings. One rule for the
// program, the command line and the tools:
// - portable layout: the executable's directory holds `lcmdata` or `manufacturerdb`; then
//   everything is beside the executable (the build tree is laid out this way);
// - installed: `lcmdata` lives in the per-user data directory, while `manufacturerdb`, `doc` and
//   the default settings come from the installation's share directory.
struct DataPaths {
    QString executableDir;
    QString lcmdataDir;          // read-write measurement database
    QString manufacturerDir;     // read-only manufacturer data
    QString docDir;              // product documents and the help collection
    QString defaultSettingsFile; // varnek.conf shipped with the program

    QString manufacturerFile() const { return manufacturerDir + QStringLiteral("/ozrdata.DB"); }
    QString helpCollectionFile() const { return docDir + QStringLiteral("/varnek.qhc"); }

    // The rule above for an executable living in `executableDir`.
    static DataPaths forExecutable(const QString& executableDir);
    // A data directory chosen on the command line: it holds `lcmdata` and `manufacturerdb`;
    // documents and default settings still follow the executable's rule.
    static DataPaths forDataDir(const QString& dataDir, const QString& executableDir);
    // The running program's paths (QCoreApplication must exist).
    static DataPaths forRunningProgram();
};

}  // namespace varnek
