#pragma once

#include <QMetaType>
#include <QString>

namespace varnek::mail {

// What the mail component reports while it connects, sends and disconnects. Each event is shown
// as one fixed line in the mail window's log; the event's own details never are.
enum class MailEvent {
    Connected,
    Disconnected,
    ConnectionFailed,
    HostResolved,
    InvalidHost,
    ConnectionRequired,
    AuthenticationFailed,
    SendStart,
    EncodeStart,
    EncodeEnd,
    PacketSent,
    Status,
    HeaderIncomplete,
    RecipientNotFound,
    AttachmentNotFound,
    // Answer to a mailing-list expansion; the window never asks for one, so it never comes.
    MailListReturned,
    Success,
    Failure,
};

// The log line of `event`, exactly as the window shows it.
QString mailEventLine(MailEvent event);

// Where the connection stands; the window's buttons follow it.
enum class MailState { Disconnected, Connecting, Connected };

}  // namespace varnek::mail

Q_DECLARE_METATYPE(varnek::mail::MailEvent)
Q_DECLARE_METATYPE(varnek::mail::MailState)
