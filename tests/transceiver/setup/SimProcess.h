#pragma once

// The transceiver simulator as a child process on a pseudo-terminal, with its setup list and
// session log in a temporary directory.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace varnek::test {

class SimProcess {
public:
    // Starts the simulator with these extra flags; device() is empty when it did not come up.
    explicit SimProcess(const QStringList& flags = {}) {
        process_.setProgram(QStringLiteral(VARNEK_BUILD_DIR "/varnek-transceiver-sim"));
        process_.setArguments(QStringList{QStringLiteral("--state"), statePath(), QStringLiteral("--log"), logPath()} + flags);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start();
        if (!process_.waitForStarted(10000)) return;
        while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {
        }
        device_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
    }

    ~SimProcess() { stop(); }

    const QString& device() const { return device_; }
    QString statePath() const { return dir_.filePath(QStringLiteral("state.json")); }
    QString logPath() const { return dir_.filePath(QStringLiteral("sim.log")); }

    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(10000)) process_.kill();
        process_.waitForFinished(10000);
    }

    // The entry texts of the list the simulator holds.
    QStringList storedEntries() const {
        QFile f(statePath());
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList texts;
        for (const QJsonValue& e : QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("entries")).toArray())
            texts << e.toObject().value(QStringLiteral("text")).toString();
        return texts;
    }

    QString log() const {
        QFile f(logPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
    QString device_;
};

}  // namespace varnek::test
