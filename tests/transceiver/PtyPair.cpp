/*
 * Opens a pseudo-terminal pair with openpty. The test writes and reads on the master side, while
 * the link opens the device side by its path. Both descriptors stay open until hangUp, which the
 * destructor also calls. If openpty fails, both descriptors are -1 and ok() reports false.
 */
#include "PtyPair.h"

#include <QDeadlineTimer>

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

namespace varnek::test {

PtyPair::PtyPair() {
    std::array<char, 256> name{};
    if (openpty(&master_, &device_, name.data(), nullptr, nullptr) != 0) {
        // Both descriptors are marked as absent so that ok() fails and hangUp closes nothing.
        master_ = device_ = -1;
        return;
    }
    // Our own descriptor of the device side only keeps it alive; the link opens it by path.
    devicePath_ = QString::fromLocal8Bit(name.data());
}

PtyPair::~PtyPair() { hangUp(); }

void PtyPair::hangUp() {
    if (device_ >= 0) ::close(device_);
    if (master_ >= 0) ::close(master_);
    // Resetting to -1 makes a second call, such as the destructor after a test's hangUp, close
    // nothing.
    device_ = master_ = -1;
}

void PtyPair::send(const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write can take fewer bytes than asked, so the loop continues from where the last call
        // stopped.
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n <= 0) throw std::runtime_error("writing to the pseudo-terminal failed");
        done += static_cast<std::size_t>(n);
    }
}

Bytes PtyPair::receive(int count, int timeoutMs) {
    Bytes got;
    // One deadline covers the whole call, however many reads it takes to collect count bytes.
    const QDeadlineTimer deadline(timeoutMs);
    while (static_cast<int>(got.size()) < count && !deadline.hasExpired()) {
        pollfd p{master_, POLLIN, 0};
        // poll waits only the time that remains, and a timeout or an error ends the call with what
        // has come so far.
        if (::poll(&p, 1, static_cast<int>(deadline.remainingTime())) <= 0) break;
        std::array<std::uint8_t, 256> buffer;
        const ssize_t n = ::read(master_, buffer.data(), buffer.size());
        // A read that returns zero or an error, such as after the other side closed, also ends the
        // call.
        if (n <= 0) break;
        got.insert(got.end(), buffer.begin(), buffer.begin() + n);
    }
    return got;
}

bool PtyPair::deviceHasInput(int timeoutMs) {
    pollfd p{device_, POLLIN, 0};
    // The call waits up to timeoutMs and is true only if poll reports readable data on the device
    // side.
    return ::poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN) != 0;
}

}  // namespace varnek::test
