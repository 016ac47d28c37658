/*
 * Prepares the demo. When the arrester database is missing, the constructor first makes the demo
 * data with varnek-demo. It then starts the transceiver simulator, writing its output to sim.out
 * and sim.err, and waits until sim.out names the simulator's device. Any failure throws
 * std::runtime_error with a message for the user. The destructor stops the simulator, first asking
 * it to end and then killing it if it is still running after three seconds.
 */
#include "app/DemoSession.h"

#include "base/UserPaths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <stdexcept>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace varnek {

namespace {

[[noreturn]] void fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

QString firstLine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = file.readAll();
    const int end = data.indexOf('\n');
    // Stays empty until a whole line, newline included, has been written, so a device path that is
    // still being written is not taken.
    return end < 0 ? QString() : QString::fromLocal8Bit(data.left(end)).trimmed();
}

QString tool(const DataPaths& paths, const QString& name) {
    const QString path = QDir(toolDirectory(paths)).filePath(name);
    if (!QFileInfo(path).isExecutable()) fail(QStringLiteral("The demo needs %1, which is missing").arg(path));
    return path;
}

}  // namespace

DemoSession::DemoSession(const DataPaths& paths) : dataDir_(demoDirectory(paths)) {
    const QDir dir(dataDir_);
    if (!QFileInfo::exists(dir.filePath(QStringLiteral("lcmdata/arrester.DB")))) {
        // Whatever a broken earlier attempt left is made anew.
        QDir(dataDir_).removeRecursively();
        if (!QDir().mkpath(dataDir_)) fail(QStringLiteral("Cannot create the demo folder ") + dataDir_);
        QProcess make;
        // Merged channels put the tool's error output into the text shown when making the data
        // fails.
        make.setProcessChannelMode(QProcess::MergedChannels);
        make.start(tool(paths, QStringLiteral("varnek-demo")),
                   {QStringLiteral("make"), dataDir_, QStringLiteral("--manufacturer"), paths.manufacturerFile()});
        // Making may take up to two minutes; a timeout, a crash or a nonzero exit code all count
        // as failure.
        if (!make.waitForFinished(120000) || make.exitStatus() != QProcess::NormalExit || make.exitCode() != 0) {
            const QString said = QString::fromLocal8Bit(make.readAll()).trimmed();
            // Deleting the partial data leaves no database behind, so the next start tries to make
            // it again.
            QDir(dataDir_).removeRecursively();
            fail(QStringLiteral("The demo data could not be made: ") + (said.isEmpty() ? make.errorString() : said));
        }
    }

    const QString out = dir.filePath(QStringLiteral("sim.out"));
    // Removed before the start so that a device line from an earlier run is not read.
    QFile::remove(out);
    simulator_ = std::make_unique<QProcess>();
    simulator_->setStandardOutputFile(out);
    simulator_->setStandardErrorFile(dir.filePath(QStringLiteral("sim.err")));
#ifdef Q_OS_LINUX
    // A program that is killed cannot stop its simulator; the system then stops it.
    simulator_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    simulator_->start(tool(paths, QStringLiteral("varnek-transceiver-sim")),
                      {QStringLiteral("--state"), dir.filePath(QStringLiteral("sim-state.json"))});
    if (!simulator_->waitForStarted(10000)) fail(QStringLiteral("The transceiver simulator did not start: ") +
                                                 simulator_->errorString());
    // The simulator prints its device path as its first line.
    const QDeadlineTimer deadline(10000);
    while ((device_ = firstLine(out)).isEmpty()) {
        if (simulator_->state() == QProcess::NotRunning || deadline.hasExpired())
            fail(QStringLiteral("The transceiver simulator gave no device; see ") +
                 dir.filePath(QStringLiteral("sim.err")));
        // Polls every 20 ms, for up to ten seconds.
        QThread::msleep(20);
    }
}

DemoSession::~DemoSession() {
    if (!simulator_ || simulator_->state() == QProcess::NotRunning) return;
    simulator_->terminate();
    if (!simulator_->waitForFinished(3000)) {
        simulator_->kill();
        simulator_->waitForFinished(3000);
    }
}

}  // namespace varnek
