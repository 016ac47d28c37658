#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace varnek::test {

// The transceiver simulator on a pseudo-terminal, for as long as this object lives.
class SimProcess {
public:
    explicit SimProcess(const QStringList& arguments);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // The pty device to open as the transceiver's port; empty when the simulator did not start.
    const QString& devicePath() const { return devicePath_; }
    QString errors() { return QString::fromUtf8(process_.readAllStandardError()); }

private:
    QProcess process_;
    QString devicePath_;
};

}  // namespace varnek::test
