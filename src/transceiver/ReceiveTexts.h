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

}  // namespace varnek::receive
