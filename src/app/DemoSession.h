#pragma once

#include "base/DataPaths.h"

#include <QProcess>
#include <QString>

#include <memory>

namespace varnek {

// `varnek --demo`: the program on demo data, without hardware, as ./run.sh --demo does in the
// source tree. The demo data directory is made by varnek-demo when it holds no database yet
// (delete it to start afresh), and the transceiver simulator stands in for the transceiver on a
// pseudo-terminal for as long as this object lives.
class DemoSession {
public:
    // Throws std::runtime_error with a line for the user when the data cannot be made or the
    // simulator does not start.
    explicit DemoSession(const DataPaths& paths);
    ~DemoSession();
    DemoSession(const DemoSession&) = delete;
    DemoSession& operator=(const DemoSession&) = delete;

    const QString& dataDir() const { return dataDir_; }
    // The simulator's device, to be used as the transceiver port.
    const QString& device() const { return device_; }

private:
    QString dataDir_;
    QString device_;
    std::unique_ptr<QProcess> simulator_;
};

}  // namespace varnek
