/*
 * Session log that turns each event into one text line and hands it to a sink set at construction.
 * note, warning, protocolError, received and sent each prefix or format their text and pass it
 * through write. protocolError also counts the errors it logs. hexBytes renders frame bytes for
 * the RX and TX lines.
 */
#include "SimLog.h"

namespace varnek::sim {

// Each byte becomes two upper-case hex digits, with single spaces between bytes and none at the
// ends: {0x02, 0x47} gives "02 47". An empty span gives an empty string.
QString hexBytes(std::span<const std::uint8_t> bytes) {
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()) * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out += QLatin1Char(' ');
        out += QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

SimLog::SimLog(Sink sink) : sink_(std::move(sink)) {}

void SimLog::write(const QString& line) {
    // Without a sink every line is dropped, but protocolErrors_ still counts.
    if (sink_) sink_(line);
}

void SimLog::note(const QString& text) { write(text); }

void SimLog::warning(const QString& text) { write(QStringLiteral("WARNING: ") + text); }

void SimLog::protocolError(const QString& text) {
    ++protocolErrors_;
    write(QStringLiteral("PROTOCOL ERROR: ") + text);
}

void SimLog::received(std::span<const std::uint8_t> raw, const QString& what) {
    write(QStringLiteral("RX %1  %2").arg(what, hexBytes(raw)));
}

void SimLog::sent(std::span<const std::uint8_t> raw, const QString& what) {
    write(QStringLiteral("TX %1  %2").arg(what, hexBytes(raw)));
}

}  // namespace varnek::sim
