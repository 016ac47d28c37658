#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

namespace varnek::mail {

// One message as the window hands it to the mail component. Everything is taken afresh for each
// send, so nothing of an earlier (perhaps failed) send carries over.
struct OutgoingMail {
    QString fromAddress;
    QString fromName;
    // One entry as typed; it may hold several addresses separated by commas.
    QString toAddress;
    QString subject;
    QString body;
    // Always attached; the send fails when it cannot be read.
    QString reportFile;
    // Attached in this order when they can be read at the moment of sending, else left out.
    QStringList pictureFiles;
};

}  // namespace varnek::mail

Q_DECLARE_METATYPE(varnek::mail::OutgoingMail)
