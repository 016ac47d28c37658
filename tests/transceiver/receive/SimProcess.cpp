/*
 * Runs the simulator binary from the build directory and reads the first line it prints as the pty
 * device path. The destructor stops the process.
 */
#include "SimProcess.h"

#include <QDeadlineTimer>

namespace varnek::test {

SimProcess::SimProcess(const QStringList& arguments) {
    process_.start(QStringLiteral(VARNEK_BUILD_DIR "/varnek-transceiver-sim"), arguments);
    // Waits up to 10 s for a start; on failure devicePath_ stays empty.
    if (!process_.waitForStarted(10000)) return;
    // Gives the simulator up to 20 s to print its first line, polling every 200 ms. The loop stops
    // early if the process exits.
    const QDeadlineTimer deadline(20000);
    while (!process_.canReadLine() && !deadline.hasExpired() && process_.state() == QProcess::Running)
        process_.waitForReadyRead(200);
    if (process_.canReadLine()) devicePath_ = QString::fromUtf8(process_.readLine()).trimmed();
}

// Asks the process to terminate, then kills it if it has not finished within 5 s.
SimProcess::~SimProcess() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

}  // namespace varnek::test
