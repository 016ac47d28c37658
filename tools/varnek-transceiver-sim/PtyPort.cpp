/*
 * Runs a pseudo-terminal pair, with the slave set up as a raw 9600 8N1 line and the master made
 * non-blocking. open must succeed before read or write is used. read waits in poll and write
 * pushes bytes, optionally paced at line rate; both work only on the master. The destructor closes
 * whichever descriptors were opened, including those left open by a failed open.
 */
#include "PtyPort.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace varnek::sim {

namespace {
QString systemError(const char* what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}
}  // namespace

PtyPort::~PtyPort() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

// error must point to a QString, and each failure path writes its reason there.
bool PtyPort::open(QString* error) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) {
        *error = systemError("posix_openpt");
        return false;
    }
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        *error = systemError("grantpt/unlockpt");
        return false;
    }
    const char* name = ::ptsname(master_);
    if (!name) {
        *error = systemError("ptsname");
        return false;
    }
    devicePath_ = QString::fromLocal8Bit(name);
    slave_ = ::open(name, O_RDWR | O_NOCTTY);
    if (slave_ < 0) {
        *error = systemError("open slave");
        return false;
    }
    termios tio{};
    if (::tcgetattr(slave_, &tio) != 0) {
        *error = systemError("tcgetattr");
        return false;
    }
    ::cfmakeraw(&tio);
    // Clears hardware flow control, parity, two stop bits and the size bits, then sets 8 data
    // bits; CLOCAL makes the line ignore modem status.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    // Software flow control is switched off so bytes 0x11 and 0x13 pass through as data.
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    if (::tcsetattr(slave_, TCSANOW, &tio) != 0) {
        *error = systemError("tcsetattr");
        return false;
    }
    // With O_NONBLOCK set, neither read nor write can block; all waiting happens in poll.
    const int flags = ::fcntl(master_, F_GETFL);
    ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    return true;
}

Bytes PtyPort::read(int timeoutMs) {
    pollfd p{master_, POLLIN, 0};
    const int ready = ::poll(&p, 1, timeoutMs);
    // A time-out, an interruption or a poll error all return empty.
    if (ready <= 0) return {};
    if (!(p.revents & POLLIN)) {
        // Should not happen while we hold the slave open; do not spin if it does.
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return {};
    }
    // At most 1024 bytes are taken per call, and the rest wait for the next read.
    std::uint8_t buffer[1024];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    // n of 0 or below, including EAGAIN, counts as no data.
    if (n <= 0) return {};
    return Bytes(buffer, buffer + n);
}

bool PtyPort::writeSome(const std::uint8_t* data, std::size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(master_, data, count);
        if (n > 0) {
            data += n;
            count -= static_cast<std::size_t>(n);
            continue;
        }
        // n == 0, EAGAIN and EINTR all lead to waiting for room, while any other error fails at
        // once.
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        // The slave's input queue is full: nobody reads the device at the moment.
        pollfd p{master_, POLLOUT, 0};
        // No room within 3 s, or a poll error, fails the write; bytes already written stay
        // written.
        if (::poll(&p, 1, 3000) <= 0) return false;
    }
    return true;
}

bool PtyPort::write(const Bytes& bytes, bool lineRate) {
    if (!lineRate) return writeSome(bytes.data(), bytes.size());
    using Clock = std::chrono::steady_clock;
    // 10^9 / 960 = 1041666 ns, about 1.04 ms per byte: a start bit, 8 data bits and a stop bit.
    const auto perByte = std::chrono::nanoseconds(1'000'000'000LL / 960);  // 10 bits at 9600 baud
    // Deadlines are absolute, so time spent writing does not add up; when writing falls behind,
    // sleep_until returns at once and later bytes catch up.
    auto due = Clock::now();
    for (const std::uint8_t b : bytes) {
        std::this_thread::sleep_until(due);
        if (!writeSome(&b, 1)) return false;
        due += perByte;
    }
    std::this_thread::sleep_until(due);  // the last byte is on the line until then
    return true;
}

}  // namespace varnek::sim
