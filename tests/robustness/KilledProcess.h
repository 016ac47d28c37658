#pragma once

#include <QString>
#include <QStringList>

namespace varnek::test {

// One run of a program that is killed with SIGKILL at a chosen moment, unless it ends first.
struct KilledProcess {
    // When to kill: `delayMs` after the start, from outside; or, with `atCall` above 0, just
    // before the process makes its file-changing call number `atCall` (see KillPoint.cpp). With
    // `countFile` the process writes there how many such calls it made.
    struct When {
        double delayMs = -1;
        long atCall = 0;
        QString countFile;
    };

    bool killed = false;  // SIGKILL ended it
    int exitCode = -1;    // when it ended by itself
    double elapsedMs = 0;

    // Starts `program` with `arguments`, its output appended to `logFile`.
    static KilledProcess run(const QString& program, const QStringList& arguments, const When& when,
                             const QString& logFile);
};

}  // namespace varnek::test
