// The only place that knows the transport is a QSerialPort.

#include "transceiver/SerialPortStream.h"

#include "base/ProgramSettings.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <memory>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/stat.h>
#endif

namespace varnek {

namespace {

constexpr quint16 FtdiVendorId = 0x0403;
// Handing a frame to the operating system takes far less; more means the port is stuck.
constexpr int WriteTimeoutMs = 1000;

QString firstFtdiPort() {
    QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    std::sort(ports.begin(), ports.end(), [](const QSerialPortInfo& a, const QSerialPortInfo& b) {
        return a.systemLocation() < b.systemLocation();
    });
    for (const QSerialPortInfo& info : ports) {
        if (info.hasVendorIdentifier() && info.vendorIdentifier() == FtdiVendorId)
            return info.systemLocation();
    }
    return {};
}

// The user sees only that no transceiver is present; why the port did not open goes to standard
// error, with what to do when it is the device's permissions.
void tellWhyNotOpen(const QString& name, const QString& reason, bool permission) {
    QString text = QStringLiteral("%1: %2").arg(name, reason);
#ifdef Q_OS_UNIX
    struct stat st {};
    if (permission && ::stat(QFile::encodeName(name).constData(), &st) == 0) {
        if (const group* g = ::getgrgid(st.st_gid))
            text += QStringLiteral(" (the device belongs to the group %1: the user must be a member of it, then log in "
                                   "again)")
                        .arg(QString::fromLocal8Bit(g->gr_name));
    }
#else
    Q_UNUSED(permission);
#endif
    std::fprintf(stderr, "No VARNEK-II transceiver present: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// The port object is made when the stream opens and let go when it closes, on the thread that
// does so: a serial port belongs to the thread that made it, and the receive window runs its
// dialogue on a worker of its own. Reads wait in the port's own blocking wait, so whichever
// thread uses the stream runs no event loop for it.
class SerialPortStream final : public ByteStream {
public:
    explicit SerialPortStream(const QString& portSetting) : setting_(portSetting.trimmed()) {}

    bool open() override {
        if (isOpen()) return true;
        const QString name = setting_.isEmpty() ? firstFtdiPort() : setting_;
        if (name.isEmpty()) {
            tellWhyNotOpen(QStringLiteral("no port set"), QStringLiteral("no FTDI serial adapter is connected"), false);
            return false;
        }
        port_ = std::make_unique<QSerialPort>();
        port_->setPortName(name);
        if (!port_->open(QIODevice::ReadWrite)) {
            tellWhyNotOpen(name, port_->errorString(), port_->error() == QSerialPort::PermissionError);
            port_.reset();
            return false;
        }
        // Settings are applied to the open port so that a refusal shows; the port then stays
        // open for close() to release.
        return configure();
    }

    bool close() override {
        port_.reset();
        return true;
    }

    bool isOpen() const override { return port_ && port_->isOpen(); }

    bool purge() override {
        if (!isOpen()) return false;
        return port_->clear(QSerialPort::AllDirections);
    }

    bool write(const std::uint8_t* data, int count) override {
        if (!isOpen()) return false;
        if (count <= 0) return true;
        if (port_->write(reinterpret_cast<const char*>(data), count) != count) return false;
        const QDeadlineTimer deadline(WriteTimeoutMs);
        while (port_->bytesToWrite() > 0) {
            if (deadline.hasExpired()) return false;
            if (!port_->waitForBytesWritten(static_cast<int>(deadline.remainingTime())) &&
                port_->bytesToWrite() > 0)
                return false;
        }
        return true;
    }

    bool waitForData(int timeoutMs) override {
        if (!isOpen()) return false;
        if (port_->bytesAvailable() > 0) return true;
        // The adapter is gone (unplugged, or the far end of a pseudo-terminal closed): no data can
        // come, and the port would only wake the wait over and over.
        if (port_->error() == QSerialPort::ResourceError) return false;
        port_->waitForReadyRead(std::max(timeoutMs, 0));
        return port_->bytesAvailable() > 0;
    }

    int read(std::uint8_t* buffer, int maxCount) override {
        if (!isOpen() || maxCount <= 0) return 0;
        const qint64 count = port_->read(reinterpret_cast<char*>(buffer), maxCount);
        return count > 0 ? static_cast<int>(count) : 0;
    }

private:
    bool configure() {
        if (!port_->setBaudRate(QSerialPort::Baud9600)) return false;
        if (!port_->setDataBits(QSerialPort::Data8)) return false;
        if (!port_->setStopBits(QSerialPort::OneStop)) return false;
        if (!port_->setParity(QSerialPort::NoParity)) return false;
        if (!port_->setFlowControl(QSerialPort::NoFlowControl)) return false;
        // Some ports (a pseudo-terminal among them) have no modem lines; that is no fault.
        port_->setDataTerminalReady(true);
        port_->setRequestToSend(true);
        port_->clearError();
        return true;
    }

    QString setting_;
    std::unique_ptr<QSerialPort> port_;
};

}  // namespace

std::unique_ptr<ByteStream> makeSerialPortStream(const QString& portSetting) {
    return std::make_unique<SerialPortStream>(portSetting);
}

std::unique_ptr<ByteStream> makeSerialPortStream(const ProgramSettings& settings) {
    return makeSerialPortStream(settings.value(ProgramSettings::kTransceiverPort).toString());
}

}  // namespace varnek
