/*
 * Maps each mail event to the fixed line the window logs for it.
 */
#include "mail/MailEvent.h"

namespace varnek::mail {

QString mailEventLine(MailEvent event) {
    // The users know these lines from years of support calls; odd spellings stay.
    switch (event) {
    // Every enumerator has its own case and there is no default, so compilers that check switches
    // over enums can warn when an event is added without a line.
    case MailEvent::Connected: return QStringLiteral("Connected");
    case MailEvent::Disconnected: return QStringLiteral("Disconnect");
    case MailEvent::ConnectionFailed: return QStringLiteral("Connection Failed");
    case MailEvent::HostResolved: return QStringLiteral("Host resolved");
    case MailEvent::InvalidHost: return QStringLiteral("Invalid host");
    case MailEvent::ConnectionRequired: return QStringLiteral("Connection Required");
    case MailEvent::AuthenticationFailed: return QStringLiteral("Authentication failed");
    case MailEvent::SendStart: return QStringLiteral("Send start");
    case MailEvent::EncodeStart: return QStringLiteral("Encode start");
    case MailEvent::EncodeEnd: return QStringLiteral("Encode end");
    case MailEvent::PacketSent: return QStringLiteral("Packet Sent");
    case MailEvent::Status: return QStringLiteral("Status");
    case MailEvent::HeaderIncomplete: return QStringLiteral("Header incomplete");
    case MailEvent::RecipientNotFound: return QStringLiteral("Recipient not found");
    case MailEvent::AttachmentNotFound: return QStringLiteral("attachment not found");
    case MailEvent::MailListReturned: return QStringLiteral("Mail List return");
    case MailEvent::Success: return QStringLiteral("Mail succesfully sent");
    case MailEvent::Failure: return QStringLiteral("FAILURE");
    }
    // This is reached only for a value that is none of the enumerators, for example an
    // out-of-range cast, and gives an empty line.
    return {};
}

}  // namespace varnek::mail
