#pragma once

// The words and messages of the receive session, exactly as the user sees them.

#include <QString>

namespace varnek::receive {

inline const QString kNoTransceiver = QStringLiteral("No VARNEK-II transceiver present");
inline const QString kCommandTransferFailed = QStringLiteral("USB COMMAND_TRANSFER failed");
inline const QString kNotRecognized = QStringLiteral("NOT RECOGNIZED");
inline const QString kOk = QStringLiteral("OK");
inline const QString kError = QStringLiteral("ERROR");
inline const QString kNone = QStringLiteral("NONE");

// The word shown for a reading's status byte when it is not 0 (0 means "evaluate it"). Statuses
// the sensors do not define show nothing.
inline QString statusWord(int status) {
    switch (status) {
    case 1: return QStringLiteral("INSTABLE");
    case 2: return QStringLiteral("TEMPERATURE LOW");
    case 3: return QStringLiteral("TEMPERATURE HIGH");
    case 4: return QStringLiteral("CURRENT LOW");
    case 5: return QStringLiteral("CURRENT HIGH");
    case 6: return QStringLiteral("FIELD LOW");
    case 7: return QStringLiteral("FIELD HIGH");
    case 8: return QStringLiteral("NONE");
    default: return {};
    }
}

}  // namespace varnek::receive
