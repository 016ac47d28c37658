/*
 * Turns an OutgoingMail into finished message bytes plus the SMTP envelope, which is the sender
 * and the bare recipient addresses. The checks run in order: a non-blank sender, at least one
 * recipient address, then a readable report file. The first check that fails returns an outcome
 * and error text with no data. Every file is read during the call, and the message carries the
 * text body, the report and whichever pictures could be read.
 */
#include "mail/MessageComposer.h"

#include <QFile>
#include <QFileInfo>

#include <vmime/vmime.hpp>

#include <sstream>

namespace varnek::mail {

namespace {

bool isAscii(const QString& s) {
    // Looks at UTF-16 code units, so any character outside ASCII, surrogates included, makes the
    // result false.
    for (QChar c : s)
        if (c.unicode() > 0x7f) return false;
    return true;
}

// Header words go out as-is when plain ASCII, else as encoded words in UTF-8.
vmime::text headerText(const QString& s) {
    if (isAscii(s)) return vmime::text(s.toStdString(), vmime::charset(vmime::charsets::US_ASCII));
    return vmime::text(s.toStdString(), vmime::charset(vmime::charsets::UTF_8));
}

vmime::mediaType typeOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Matched on the lower-cased suffix, so "REPORT.HTM" is text/html too; any other suffix goes
    // as generic binary.
    if (suffix == QLatin1String("htm") || suffix == QLatin1String("html")) return vmime::mediaType("text", "html");
    if (suffix == QLatin1String("bmp")) return vmime::mediaType("image", "bmp");
    return vmime::mediaType("application", "octet-stream");
}

// The file's bytes, read now; false when it cannot be opened for reading.
bool readWhole(const QString& path, QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    bytes = f.readAll();
    // A read error after the file opened also counts as a failure.
    return f.error() == QFile::NoError;
}

std::shared_ptr<vmime::attachment> attachmentOf(const QString& path, const QByteArray& bytes) {
    auto data = vmime::make_shared<vmime::stringContentHandler>(bytes.toStdString());
    // Only the file's own name travels, not where it lies on this machine.
    const std::string name = QFileInfo(path).fileName().toStdString();
    // Base64 keeps binary pictures intact in a text message; the empty text is the attachment's
    // description.
    return vmime::make_shared<vmime::defaultAttachment>(data, vmime::encoding(vmime::encodingTypes::BASE64),
                                                        typeOf(path), vmime::text(), vmime::word(name));
}

ComposedMail fail(ComposedMail::Outcome outcome, const QString& why) {
    ComposedMail r;
    r.outcome = outcome;
    r.error = why;
    return r;
}

}  // namespace

ComposedMail composeMail(const OutgoingMail& mail) {
    const QString from = mail.fromAddress.trimmed();
    if (from.isEmpty()) return fail(ComposedMail::Outcome::HeaderIncomplete, QStringLiteral("No sender address"));

    vmime::addressList to;
    to.parse(mail.toAddress.toStdString());
    const std::shared_ptr<vmime::mailboxList> mailboxes = to.toMailboxList();
    QStringList recipients;
    for (size_t i = 0; i < mailboxes->getMailboxCount(); ++i) {
        const vmime::emailAddress& address = mailboxes->getMailboxAt(i)->getEmail();
        if (!address.isEmpty()) recipients << QString::fromStdString(address.toString());
    }
    if (recipients.isEmpty())
        return fail(ComposedMail::Outcome::HeaderIncomplete, QStringLiteral("No recipient address"));

    // The report first, then the pictures, read at this moment so every send carries exactly
    // the files as they are now.
    QByteArray report;
    // Unlike the pictures, the report is required; only its file name goes into the error.
    if (!readWhole(mail.reportFile, report))
        return fail(ComposedMail::Outcome::AttachmentNotFound,
                    QStringLiteral("Cannot open attachment \"%1\"").arg(QFileInfo(mail.reportFile).fileName()));

    vmime::messageBuilder builder;
    const vmime::mailbox sender(headerText(mail.fromName), vmime::emailAddress(from.toStdString()));
    builder.setExpeditor(sender);
    // The header gets the parsed list as written, names included; the bare addresses are kept
    // apart for the envelope.
    builder.setRecipients(to);
    builder.setSubject(headerText(mail.subject));

    const bool asciiBody = isAscii(mail.body);
    // Plain ASCII text is the same bytes in either encoding; only the charset label differs.
    const std::string body = asciiBody ? mail.body.toStdString() : mail.body.toUtf8().toStdString();
    builder.getTextPart()->setCharset(vmime::charset(asciiBody ? vmime::charsets::US_ASCII : vmime::charsets::UTF_8));
    builder.getTextPart()->setText(vmime::make_shared<vmime::stringContentHandler>(body));

    builder.appendAttachment(attachmentOf(mail.reportFile, report));
    for (const QString& picture : mail.pictureFiles) {
        QByteArray bytes;
        // A picture that cannot be read is left out without any error.
        if (readWhole(picture, bytes)) builder.appendAttachment(attachmentOf(picture, bytes));
    }

    const std::shared_ptr<vmime::message> message = builder.construct();
    // Replies go to the sender's bare address, without the display name.
    message->getHeader()->ReplyTo()->setValue(vmime::mailbox(vmime::emailAddress(from.toStdString())));
    // Each composed message gets a new Message-ID, so two sends of the same report are different
    // messages.
    message->getHeader()->MessageId()->setValue(vmime::messageId::generateId());

    ComposedMail r;
    std::ostringstream out;
    vmime::utility::outputStreamAdapter adapter(out);
    message->generate(adapter);
    r.data = QByteArray::fromStdString(out.str());
    // The trimmed sender, the same address the From header carries.
    r.envelopeFrom = from;
    r.recipients = recipients;
    return r;
}

}  // namespace varnek::mail
