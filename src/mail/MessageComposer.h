#pragma once

#include "mail/OutgoingMail.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace varnek::mail {

// The MIME message of one send, ready for the SMTP DATA phase, with its envelope.
struct ComposedMail {
    enum class Outcome { Ok, HeaderIncomplete, AttachmentNotFound };

    Outcome outcome = Outcome::Ok;
    QString error;  // why, when not Ok

    QByteArray data;  // the whole message, CR LF line ends
    QString envelopeFrom;
    QStringList recipients;  // bare addresses
};

// Builds the message: plain-text body ("us-ascii", or "utf-8" when the body holds other
// characters), the report and the readable pictures as base64 attachments, From and Reply-To
// from the sender, To from the recipient entry, Date, Message-ID and the subject.
ComposedMail composeMail(const OutgoingMail& mail);

}  // namespace varnek::mail
