/*
 * Tests composeMail, which turns an OutgoingMail into message bytes, an envelope sender and a
 * recipient list, and reads those bytes back with vmime to check the attachments, headers and body
 * charset. The Composer fixture builds one complete mail from the report and pictures that
 * ReportFiles provides. Each test changes one field of that mail and looks at the outcome. Parsed
 * and parse do the reading side, so the checks compare what a mail reader would see. The last test
 * checks refuseLineBreaks on its own.
 */
#include "mail/FieldCheck.h"
#include "mail/MessageComposer.h"

#include "MailFixture.h"

#include <QFile>

#include <gtest/gtest.h>
#include <vmime/vmime.hpp>

#include <sstream>

using namespace varnek::mail;
using varnek::test::ReportFiles;

namespace {

// Holds a parsed message and the attachments vmime finds in it; header gives the generated field
// value, or an empty string when the field is absent.
struct Parsed {
    std::shared_ptr<vmime::message> message;
    std::vector<std::shared_ptr<const vmime::attachment>> attachments;

    std::string header(const char* name) const {
        const auto f = message->getHeader()->findField(name);
        return f ? f->getValue()->generate() : std::string();
    }
    // Extracts the attachment's decoded content, so it is compared with the file's raw bytes
    // rather than with its base64 text.
    static std::string bytesOf(const vmime::attachment& a) {
        std::ostringstream out;
        vmime::utility::outputStreamAdapter adapter(out);
        a.getData()->extract(adapter);
        return out.str();
    }
};

Parsed parse(const QByteArray& data) {
    Parsed p;
    p.message = vmime::make_shared<vmime::message>();
    p.message->parse(data.toStdString());
    // The tests index this list as report first and then the pictures in the order given, so they
    // rely on findAttachmentsInMessage keeping part order.
    p.attachments = vmime::attachmentHelper::findAttachmentsInMessage(p.message);
    return p;
}

class Composer : public ::testing::Test {
protected:
    OutgoingMail mail() const {
        OutgoingMail m;
        m.fromAddress = QStringLiteral("lab@example.org");
        m.fromName = QStringLiteral("Test Lab");
        m.toAddress = QStringLiteral("ops@example.org");
        m.subject = QStringLiteral("Leakage report");
        m.body = QStringLiteral("Report of arrester 10510123");
        m.reportFile = files.reportPath();
        m.pictureFiles = {files.picture1Path(), files.picture2Path()};
        return m;
    }
    // A member, so every test gets fresh files, and mail() reads their paths.
    ReportFiles files;
};

TEST_F(Composer, ReportAndPicturesTravelAsBase64AttachmentsInOrder) {
    const ComposedMail c = composeMail(mail());
    ASSERT_EQ(c.outcome, ComposedMail::Outcome::Ok);
    EXPECT_EQ(c.envelopeFrom, QStringLiteral("lab@example.org"));
    EXPECT_EQ(c.recipients, QStringList{QStringLiteral("ops@example.org")});

    const Parsed p = parse(c.data);
    ASSERT_EQ(p.attachments.size(), 3u);
    EXPECT_EQ(p.attachments[0]->getName().getBuffer(), "report.htm");
    EXPECT_EQ(p.attachments[0]->getType().generate(), "text/html");
    // Only the bare file name travels as the attachment name; the check below also makes sure no
    // directory path of this machine appears anywhere in the message.
    EXPECT_EQ(p.attachments[1]->getName().getBuffer(), "harm1_10510123_03-17-200414-05-09.bmp");
    EXPECT_EQ(p.attachments[2]->getType().generate(), "image/bmp");
    EXPECT_EQ(Parsed::bytesOf(*p.attachments[0]), files.report.toStdString());
    EXPECT_EQ(Parsed::bytesOf(*p.attachments[1]), files.picture1.toStdString());
    EXPECT_EQ(Parsed::bytesOf(*p.attachments[2]), files.picture2.toStdString());
    for (const auto& a : p.attachments) {
        EXPECT_EQ(a->getEncoding().getName(), "base64");
    }

    // No bare line ends and no full path of this machine in the message.
    EXPECT_FALSE(c.data.contains(files.dir.path().toUtf8()));
    // Every LF must directly follow a CR; an LF at index 0 fails because nothing comes before it.
    for (qsizetype i = 0; i < c.data.size(); ++i) {
        if (c.data[i] == '\n') {
            ASSERT_TRUE(i > 0 && c.data[i - 1] == '\r') << "bare LF at " << i;
        }
    }
}

TEST_F(Composer, HeadersCarrySenderReplyToSubjectAndDate) {
    const Parsed p = parse(composeMail(mail()).data);
    EXPECT_NE(p.header("From").find("lab@example.org"), std::string::npos);
    EXPECT_NE(p.header("From").find("Test Lab"), std::string::npos);
    EXPECT_NE(p.header("Reply-To").find("lab@example.org"), std::string::npos);
    EXPECT_NE(p.header("To").find("ops@example.org"), std::string::npos);
    EXPECT_EQ(p.header("Subject"), "Leakage report");
    EXPECT_FALSE(p.header("Date").empty());
    EXPECT_FALSE(p.header("Message-Id").empty());
}

TEST_F(Composer, BodyIsUsAsciiPlainTextUnlessItHoldsOtherCharacters) {
    struct Case {
        QString body;
        const char* charset;
    };
    // A pure ASCII body must be labelled us-ascii. The micro sign U+00B5 and the degree sign
    // U+00B0 are outside ASCII, so that body must be labelled utf-8, and after decoding it as
    // UTF-8 the text must equal the original.
    for (const Case& k : {Case{QStringLiteral("Plain words"), "us-ascii"}, Case{QStringLiteral("12 \u00b5A at 20 \u00b0C"), "utf-8"}}) {
        OutgoingMail m = mail();
        m.body = k.body;
        const Parsed p = parse(composeMail(m).data);
        // The body is expected as the first text part and must be text/plain.
        auto text = vmime::messageParser(p.message).getTextPartAt(0);
        EXPECT_EQ(text->getType().generate(), "text/plain");
        EXPECT_EQ(text->getCharset().getName(), k.charset);
        std::ostringstream out;
        vmime::utility::outputStreamAdapter adapter(out);
        text->getText()->extract(adapter);
        EXPECT_EQ(QString::fromUtf8(QByteArray::fromStdString(out.str())), k.body);
    }
}

TEST_F(Composer, OneEntryWithTwoAddressesGivesTwoRecipients) {
    OutgoingMail m = mail();
    // One entry holds a bare address and a name-with-angle-brackets address; recipients get only
    // the bare addresses, in the order given, without the name "Boss".
    m.toAddress = QStringLiteral("ops@example.org, Boss <boss@example.org>");
    const ComposedMail c = composeMail(m);
    ASSERT_EQ(c.outcome, ComposedMail::Outcome::Ok);
    EXPECT_EQ(c.recipients, (QStringList{QStringLiteral("ops@example.org"), QStringLiteral("boss@example.org")}));
}

TEST_F(Composer, UnreadablePictureIsLeftOutMissingReportFails) {
    OutgoingMail m = mail();
    // The first picture does not exist. Composition still succeeds with two attachments, the
    // report and the second picture, so an unreadable picture is skipped rather than failing the
    // mail.
    m.pictureFiles = {files.dir.filePath(QStringLiteral("gone.bmp")), files.picture2Path()};
    const Parsed p = parse(composeMail(m).data);
    ASSERT_EQ(p.attachments.size(), 2u);
    EXPECT_EQ(p.attachments[1]->getName().getBuffer(), "harm3_10510123_03-17-200414-05-09.bmp");

    // With the report gone, the whole mail fails: the outcome is AttachmentNotFound, the error
    // names report.htm, and no data is produced.
    QFile::remove(files.reportPath());
    const ComposedMail c = composeMail(mail());
    EXPECT_EQ(c.outcome, ComposedMail::Outcome::AttachmentNotFound);
    EXPECT_TRUE(c.error.contains(QStringLiteral("report.htm")));
    EXPECT_TRUE(c.data.isEmpty());
}

TEST_F(Composer, MissingSenderOrRecipientIsAnIncompleteHeader) {
    // A pointer to member blanks each field in turn; whitespace only counts as missing.
    for (auto blank : {&OutgoingMail::fromAddress, &OutgoingMail::toAddress}) {
        OutgoingMail m = mail();
        m.*blank = QStringLiteral("  ");
        EXPECT_EQ(composeMail(m).outcome, ComposedMail::Outcome::HeaderIncomplete);
    }
}

TEST(FieldCheck, LineBreaksAreRefusedNamingTheField) {
    struct Case {
        QString text;
        bool refused;
    };
    // The plain address passes. A lone CR, an LF followed by an injected Bcc line, and a trailing
    // CRLF are all refused. "from name" is clean in every case, so the refusal must name "to
    // address".
    for (const Case& k : {Case{QStringLiteral("ops@example.org"), false}, Case{QStringLiteral("a\rb"), true},
                          Case{QStringLiteral("a\nBcc: x@y.org"), true}, Case{QStringLiteral("a\r\n"), true}}) {
        const auto r = refuseLineBreaks({{QStringLiteral("from name"), QStringLiteral("Lab")}, {QStringLiteral("to address"), k.text}});
        EXPECT_EQ(r.has_value(), k.refused) << k.text.toStdString();
        if (r) {
            EXPECT_EQ(*r, QStringLiteral("Refused: \"to address\" holds a line break"));
        }
    }
}

}  // namespace
