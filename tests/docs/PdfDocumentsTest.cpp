// The three product documents that the help window opens: built, real PDFs, with the headings
// a reader looks for and nothing left of their sources' placeholders.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace {

// Checks the three built PDF documents with the poppler command-line tools: pdfinfo for the page
// count, pdftotext for the plain text, layout text and word positions, and pdfimages for the
// pictures. Each DocumentCase runs four parameterised tests. They check that the file starts like
// a PDF and is large enough, that the title, version, contents and listed headings appear, that
// the first contents entry points to a page with that heading at its top, and that no placeholder
// or markup survived. The user manual is also checked for at least ten images and its figure
// captions. Each tool runs as a child process with a 60-second limit; a failure shows up as empty
// text or a count of -1.
const QString kDocDir = QStringLiteral(VARNEK_DOC_DIR);

struct DocumentCase {
    const char* file;
    const char* title;
    // Phrases that must occur in the extracted text, compared without blanks; they include
    // headings, file names and literal values.
    std::vector<const char*> headings;
};

std::ostream& operator<<(std::ostream& os, const DocumentCase& c) { return os << c.file; }

// Extra options go between the encoding flag and the file, and "-" sends the text to standard
// output. A timeout, crash or nonzero exit gives an empty string, which callers assert against.
// The result is simplified, so each run of whitespace becomes one blank.
QString pdfText(const QString& path, const QStringList& options = {}) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  QStringList{QStringLiteral("-enc"), QStringLiteral("UTF-8")} + options + QStringList{path, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

// Lines wrap wherever the layout chose (a path may break after a "/"), so phrases are compared
// without their blanks.
bool containsPhrase(QString text, QString phrase) {
    // Compiled once and reused by every call.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Both arguments are copies, so the callers' strings keep their blanks. Dropping blanks on
    // both sides also matches text that ran together, for example "Saving with a note" against
    // "Savingwith a note".
    return text.remove(blanks).contains(phrase.remove(blanks));
}

int pageCount(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    if (!process.waitForFinished(60000)) return -1;
    // pdfinfo prints a line such as "Pages: 12", which gives 12; without such a line the result is
    // -1, as after a timeout.
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto match = pages.match(QString::fromUtf8(process.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

class PdfDocumentsTest : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(PdfDocumentsTest, IsANonEmptyPdf) {
    QFile file(kDocDir + QLatin1Char('/') + QLatin1String(GetParam().file));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    // The first five bytes of any PDF are the "%PDF-" header.
    EXPECT_EQ(file.read(5), QByteArray("%PDF-"));
    EXPECT_GT(file.size(), 20000);
    EXPECT_GE(pageCount(file.fileName()), 6) << "a title page, contents and chapters";
}

TEST_P(PdfDocumentsTest, HoldsTitleVersionAndHeadings) {
    const QString text = pdfText(kDocDir + QLatin1Char('/') + QLatin1String(GetParam().file));
    ASSERT_FALSE(text.isEmpty()) << "pdftotext (poppler-utils) could not read the document";
    EXPECT_TRUE(containsPhrase(text, QLatin1String(GetParam().title))) << GetParam().title;
    // VARNEK_DOC_VERSION is a string literal joined to this one at compile time.
    EXPECT_TRUE(containsPhrase(text, QStringLiteral("PC program version " VARNEK_DOC_VERSION)));
    EXPECT_TRUE(containsPhrase(text, QStringLiteral("Contents")));
    for (const char* heading : GetParam().headings)
        EXPECT_TRUE(containsPhrase(text, QString::fromUtf8(heading))) << "missing: " << heading;
}

TEST_P(PdfDocumentsTest, ContentsNameThePagesTheChaptersStartOn) {
    const QString path = kDocDir + QLatin1Char('/') + QLatin1String(GetParam().file);
    // In layout mode each contents line keeps its title and page number together.
    const QString text = pdfText(path, {QStringLiteral("-layout")});
    // In the simplified layout text, "Contents 1 Introduction 3 ..." gives "1 Introduction" as the
    // entry and 3 as its page. The non-digit run cannot span a digit, so an entry title containing
    // a digit does not match.
    const QRegularExpression firstEntry(QStringLiteral("Contents (1 [^0-9]+?) (\\d+) "));
    const auto match = firstEntry.match(text);
    ASSERT_TRUE(match.hasMatch());
    const int page = match.captured(2).toInt();
    EXPECT_GE(page, 3) << "title page and contents come first";

    // The chapter heading stands at the top of the text body of that page, below the running
    // header, not merely somewhere on it.
    const QString lastWord = match.captured(1).trimmed().section(QLatin1Char(' '), -1);
    // Only the entry's last word, for example "Introduction" from "1 Introduction", is looked for,
    // because -bbox reports a position for each word.
    QProcess process;
    // -f and -l restrict the word boxes to that single page.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                                QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-")});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QRegularExpression word(QStringLiteral("yMin=\"([0-9.]+)\"[^>]*>%1</word>").arg(lastWord));
    bool atTop = false;
    for (auto it = word.globalMatch(QString::fromUtf8(process.readAllStandardOutput())); it.hasNext();) {
        const double y = it.next().captured(1).toDouble();  // points from the top of the page
        // Any occurrence between 55 and 160 points down counts, so a later mention lower on the
        // page does not spoil a heading at the top.
        atTop = atTop || (y > 55.0 && y < 160.0);
    }
    EXPECT_TRUE(atTop) << "\"" << match.captured(1).toStdString() << "\" is not at the top of page " << page;
}

TEST_P(PdfDocumentsTest, LeavesNoPlaceholders) {
    const QString text = pdfText(kDocDir + QLatin1Char('/') + QLatin1String(GetParam().file));
    ASSERT_FALSE(text.isEmpty());
    // Placeholders have the form @NAME@, in capitals and underscores.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("@[A-Z_]+@")))) << "a --define is missing";
    EXPECT_FALSE(text.contains(QStringLiteral("<!--"))) << "markup shown as text";
}

// The user manual shows each window it explains: pictures the build takes of the program on demo
// data, each beside its section with its caption.
TEST(UserManual, ShowsThePicturesOfTheWindows) {
    const QString path = kDocDir + QStringLiteral("/varnek-users-manual.pdf");
    QProcess process;
    process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    ASSERT_TRUE(process.waitForFinished(60000));
    // Two header lines, then one line per image.
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // At least ten image lines must remain after the two header lines are set aside.
    EXPECT_GE(lines.size() - 2, 10);
    const QString text = pdfText(path);
    for (const char* caption : {"Figure 1. The start menu.", "Figure 3. The administration window",
                                "Figure 4. The setup window", "Figure 5. The receive window after a download",
                                "Figure 8. The oscillogram", "Figure 9. The fleet health window",
                                "Figure 10. The surge window", "Figure 11. The mail window"})
        EXPECT_TRUE(containsPhrase(text, QLatin1String(caption))) << caption;
}

// Each DocumentCase runs all four parameterised tests; the heading lists include paths, byte
// values and formulas that must also survive text extraction.
INSTANTIATE_TEST_SUITE_P(
    Documents, PdfDocumentsTest,
    ::testing::Values(
        DocumentCase{"varnek-users-manual.pdf", "User manual",
                     {"Introduction", "A campaign at a glance", "Registering the installation",
                      "Preparing the transceiver", "Building the setup list", "Field work",
                      "Receiving measured data", "Saving with a note", "Leakage current analysis",
                      "The plot view", "The oscillogram", "Surge analysis", "Amplitude classes", "Reports",
                      "Mailing a report", "Moving the database between PCs", "Export", "Import", "Merge",
                      "Moving from an earlier installation", "Adopting the whole earlier installation",
                      "Messages", "Maximum arresters reached (30)", "~/.local/share/varnek/lcmdata",
                      "~/.config/OZR_VUD/VARNEK.conf", "~/.config/OZR_VUD/MailSettings.conf"}},
        DocumentCase{"varnek-technical-manual.pdf", "Technical information",
                     {"Files and folders", "The measurement database", "arrester.DB", "LCData.DB",
                      "surge2last.DB", "Manufacturer data ozrdata.DB", "Export archive", "The transceiver link",
                      "Escape rule", "Checksum", "0xCC01", "0x2E3C", "02 47 4D F2 03", "Receive dialogue",
                      "Resistive record K", "Surge blocks", "Setup dialogue", "Entry message body",
                      "Evaluation formulas", "Harmonic analysis", "Temperature and voltage factors",
                      "Total leakage current", "Help context numbers"}},
        DocumentCase{"measurement-principle.pdf", "Principle of measurement method",
                     {"The leakage current of a metal-oxide arrester", "The third-harmonic method",
                      "Harmonics in the system voltage", "Compensation with the field probe",
                      "From samples to harmonics", "Conversion to standard conditions", "T = +20 °C",
                      "0.7 × U", "Judging the results", "87.9 %"}}));

}  // namespace
