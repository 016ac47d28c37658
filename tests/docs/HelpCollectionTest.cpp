// The context help collection: every help context number a window carries resolves to its own
// page, the page is the right one, and the links between pages lead somewhere.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHelpEngineCore>
#include <QHelpLink>
#include <QImage>
#include <QRegularExpression>

#include <memory>

namespace {

// Checks the compiled help collection through QHelpEngineCore. Each context number in kTopics must
// map to exactly one page named after that number, with the right title, heading, explaining
// phrase and footer. The href targets and pictures of that page must load from the collection, and
// numbers that no window uses must map to nothing. The parameterised tests share one read-only
// engine, opened once per suite after app() has made sure a QCoreApplication exists; the two plain
// tests each open their own.
const QString kCollection = QStringLiteral(VARNEK_DOC_DIR "/varnek.qhc");

struct Topic {
    int context;
    const char* title;
    const char* phrase;  // something only that topic explains
};

// Lets googletest name a failing parameter by its context number instead of printing the struct's
// raw bytes.
std::ostream& operator<<(std::ostream& os, const Topic& t) { return os << "context " << t.context; }

// The context numbers have gaps; HasNoTopicForNumbersNoWindowUses checks some of those gaps are
// empty.
const Topic kTopics[] = {
    {1, "VARNEK-II program overview", "The start menu"},
    {2, "Introduction", "Principle of measurement method"},
    {4, "Administration", "Serial number already exist"},
    {5, "Data transfer", "Receive measured data from transceiver"},
    {6, "Prepare transceiver for measurement", "Maximum arresters reached (30)"},
    {8, "Receive measured data", "NOT RECOGNIZED"},
    {10, "Surge analysis", "Accumulated impulse data"},
    {12, "Leakage current analysis", "Date (first measurement)"},
    {13, "Total leakage current", "Total leakage current (mApeak)"},
    {16, "Resistive leakage current", "Percent of maximum recommended"},
    {17, "Oscillogram", "Field probe current"},
    {20, "Mail report", "Load Configuration"},
    {41, "Export database", "files added to Zip file for export"},
    {42, "Import database", "Overwrite existing database?"},
    {43, "Merge databases", "Merge with existing database?"},
    {44, "Delete sensor", "Deleting this record will remove all measurement data"},
    {45, "Synchronise with fleet server", "the next sync completes the work"},
    {121, "Fleet health", "Days since visit"},
    {171, "Measurement report", "Report of resistive leakage current display"},
};

// Creates the single QCoreApplication on the first call and returns it on later ones; argc and
// argv are static because QCoreApplication keeps referring to them for as long as it exists.
QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "test_docs_help_collection";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

// Read-only: the viewer opens the collection the same way, also from a read-only installation.
class HelpCollectionTest : public ::testing::TestWithParam<Topic> {
protected:
    static void SetUpTestSuite() {
        app();
        // Built once for the whole suite rather than per case; read-only is set before setupData
        // opens the collection.
        engine_ = std::make_unique<QHelpEngineCore>(kCollection);
        engine_->setReadOnly(true);
        ASSERT_TRUE(engine_->setupData()) << engine_->error().toStdString();
    }
    // Destroys the engine while the static QCoreApplication still exists.
    static void TearDownTestSuite() { engine_.reset(); }
    static std::unique_ptr<QHelpEngineCore> engine_;
};

std::unique_ptr<QHelpEngineCore> HelpCollectionTest::engine_;

TEST_P(HelpCollectionTest, ContextResolvesToItsOwnPage) {
    const Topic& topic = GetParam();
    const QList<QHelpLink> links = engine_->documentsForIdentifier(QStringLiteral("context-%1").arg(topic.context));
    // Zero means the number is not registered, and two means two pages claim it; both fail here.
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links.first().url,
              QUrl(QStringLiteral("qthelp://com.varnekinstruments.varnek/doc/topic-%1.html").arg(topic.context)));

    // Source lines wrap anywhere; compare with single blanks.
    const QString page = QString::fromUtf8(engine_->fileData(links.first().url)).simplified();
    EXPECT_TRUE(page.contains(QStringLiteral("<title>%1</title>").arg(QLatin1String(topic.title))));
    EXPECT_TRUE(page.contains(QStringLiteral("<h1>%1</h1>").arg(QLatin1String(topic.title))));
    EXPECT_TRUE(page.contains(QString::fromUtf8(topic.phrase))) << topic.phrase;
    // The trailing "<" pins where the number ends, so topic 1 cannot pass on a page reading "Help
    // topic 12".
    EXPECT_TRUE(page.contains(QStringLiteral("Help topic %1<").arg(topic.context)));
}

TEST_P(HelpCollectionTest, LinksOfThePageLeadToPagesOfTheCollection) {
    const QUrl base(QStringLiteral("qthelp://com.varnekinstruments.varnek/doc/topic-%1.html").arg(GetParam().context));
    const QString page = QString::fromUtf8(engine_->fileData(base));
    // Only double-quoted href attributes are found. Each target is resolved against the page's
    // qthelp URL, so "topic-10.html" lands in the same doc folder.
    const QRegularExpression href(QStringLiteral("href=\"([^\"]+)\""));
    int links = 0;
    for (auto it = href.globalMatch(page); it.hasNext();) {
        const QUrl target = base.resolved(QUrl(it.next().captured(1)));
        EXPECT_FALSE(engine_->fileData(target).isEmpty()) << target.toString().toStdString();
        ++links;
    }
    EXPECT_GE(links, 2) << "the style sheet and at least one other topic";
}

// A picture of a window is in the collection itself, as a valid image; a page that names a
// missing one would show an empty frame.
TEST_P(HelpCollectionTest, PicturesOfThePageAreInTheCollection) {
    const QUrl base(QStringLiteral("qthelp://com.varnekinstruments.varnek/doc/topic-%1.html").arg(GetParam().context));
    const QString page = QString::fromUtf8(engine_->fileData(base));
    const QRegularExpression img(QStringLiteral("<img src=\"([^\"]+)\""));
    // A page without images passes this loop; whether certain pages have any is checked by
    // TheWindowTopicsShowTheirWindow.
    for (auto it = img.globalMatch(page); it.hasNext();) {
        const QUrl target = base.resolved(QUrl(it.next().captured(1)));
        EXPECT_FALSE(QImage::fromData(engine_->fileData(target)).isNull()) << target.toString().toStdString();
    }
}

TEST(HelpCollection, TheWindowTopicsShowTheirWindow) {
    app();
    QHelpEngineCore engine(kCollection);
    engine.setReadOnly(true);
    ASSERT_TRUE(engine.setupData()) << engine.error().toStdString();
    // Each of these topics must reference at least one picture under shots/, relative to the page;
    // PicturesOfThePageAreInTheCollection checks that those pictures load.
    for (int topic : {1, 4, 6, 8, 10, 12, 17, 121}) {
        const QUrl page(QStringLiteral("qthelp://com.varnekinstruments.varnek/doc/topic-%1.html").arg(topic));
        EXPECT_TRUE(QString::fromUtf8(engine.fileData(page)).contains(QStringLiteral("<img src=\"shots/")))
            << "topic " << topic;
    }
}

// Runs each of the three parameterised tests once per kTopics entry, 19 entries in all.
INSTANTIATE_TEST_SUITE_P(AllContexts, HelpCollectionTest, ::testing::ValuesIn(kTopics));

TEST(HelpCollection, HasNoTopicForNumbersNoWindowUses) {
    app();
    QHelpEngineCore engine(kCollection);
    engine.setReadOnly(true);
    ASSERT_TRUE(engine.setupData());
    // The numbers sit right beside used ones, such as 170 and 172 around 171, so a page registered
    // one number off would show here.
    for (int unused : {0, 3, 7, 11, 18, 170, 172})
        EXPECT_TRUE(engine.documentsForIdentifier(QStringLiteral("context-%1").arg(unused)).isEmpty()) << unused;
}

}  // namespace
