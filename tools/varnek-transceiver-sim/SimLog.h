#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <span>

namespace varnek::sim {

// "02 47 4D F2 03"
QString hexBytes(std::span<const std::uint8_t> bytes);

// The session log: what the PC sent, what the simulator answered, and every way in which the
// PC's bytes differ from what the protocol requires. Lines go to the sink at once, so a log file
// shows everything up to the moment the simulator was stopped.
//
//   RX <what>  <hex>            a frame (or stray bytes) from the PC
//   TX <what>  <hex>            a frame to the PC
//   PROTOCOL ERROR: <why>       the PC broke the protocol
//   WARNING: <why>              odd but legal content (a serial number that is not 8 digits)
//   <anything else>             notes: faults firing, lists stored
class SimLog {
public:
    using Sink = std::function<void(const QString&)>;

    explicit SimLog(Sink sink = {});

    void note(const QString& text);
    void warning(const QString& text);
    void protocolError(const QString& text);
    void received(std::span<const std::uint8_t> raw, const QString& what);
    void sent(std::span<const std::uint8_t> raw, const QString& what);

    int protocolErrors() const { return protocolErrors_; }

private:
    void write(const QString& line);

    Sink sink_;
    int protocolErrors_ = 0;
};

}  // namespace varnek::sim
