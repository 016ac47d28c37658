// The context help viewer as the windows use it: F1 calls showHelpTopic with the window and
// its help context number.

#include "app/HelpBrowser.h"
#include "app/HelpViewer.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace varnek;

namespace {

// Drives the help viewer through showHelpTopic and HelpViewer the way a window's F1 handler would,
// under QtTest. After showHelpTopic, the viewer is found again among the calling window's
// descendants with viewerOf. Problems show up as warning message boxes, which MessageBoxCatcher
// answers and records. The tests cover the title and page for each number, one viewer moving from
// a window to its modal child, link following, and the warnings for an unknown number or a missing
// collection.
const QString kCollection = QStringLiteral(VARNEK_DOC_DIR "/varnek.qhc");

// Answers the next message box that opens and returns its text.
class MessageBoxCatcher : public QObject {
public:
    // Polling every 10 ms finds a box only while an event loop runs, such as the one a modal box
    // runs during the call under test. The first QMessageBox found is read and accepted, and then
    // polling stops, so later boxes are left alone.
    MessageBoxCatcher() {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text_ = box->text();
                icon_ = box->icon();
                box->accept();
                timer_.stop();
            }
        });
        timer_.start();
    }
    const QString& text() const { return text_; }
    QMessageBox::Icon icon() const { return icon_; }

private:
    QTimer timer_;
    QString text_;
    // Stays NoIcon when no box was seen, which makes the Warning comparisons fail.
    QMessageBox::Icon icon_ = QMessageBox::NoIcon;
};

// findChild searches all descendants, not only direct children, and returns null when there is no
// viewer.
HelpViewer* viewerOf(QWidget* window) { return window->findChild<HelpViewer*>(); }

}  // namespace

class HelpViewerTest : public QObject {
    Q_OBJECT

private slots:
    void opensOnTheSurgeTopic() {
        QWidget start;
        start.show();
        showHelpTopic(&start, kCollection, 10);

        HelpViewer* viewer = viewerOf(&start);
        QVERIFY(viewer);
        QVERIFY(viewer->isVisible());
        // The viewer is a child of start, yet it is a top-level window of its own rather than a
        // widget drawn inside start.
        QVERIFY(viewer->isWindow());
        QCOMPARE(viewer->windowTitle(), QStringLiteral("VARNEK-II Help - Surge analysis"));
        // helpTopicUrl gives the expected address without going through the viewer instance.
        QCOMPARE(viewer->browser()->source(), helpTopicUrl(10));
        const QString text = viewer->browser()->toPlainText();
        QVERIFY(text.contains(QStringLiteral("Accumulated impulse data")));
        QVERIFY(text.contains(QStringLiteral("An arrester must be chosen")));
    }

    void everyContextNumberHasItsPage_data() {
        QTest::addColumn<int>("context");
        QTest::addColumn<QString>("title");
        const std::pair<int, const char*> topics[] = {
            {1, "VARNEK-II program overview"}, {2, "Introduction"}, {4, "Administration"},
            {5, "Data transfer"}, {6, "Prepare transceiver for measurement"}, {8, "Receive measured data"},
            {10, "Surge analysis"}, {12, "Leakage current analysis"}, {13, "Total leakage current"},
            {16, "Resistive leakage current"}, {17, "Oscillogram"}, {20, "Mail report"},
            {41, "Export database"}, {42, "Import database"}, {43, "Merge databases"},
            {44, "Delete sensor"}, {121, "Fleet health"}, {171, "Measurement report"}};
        // Rows are named by their context numbers, so a failure reads as, for example, row "10".
        for (const auto& [context, title] : topics)
            QTest::newRow(QByteArray::number(context).constData()) << context << QString::fromUtf8(title);
    }

    void everyContextNumberHasItsPage() {
        QFETCH(int, context);
        QFETCH(QString, title);
        // A viewer built directly, with no calling window, must open the collection on its own;
        // errorText explains a failure.
        HelpViewer viewer(kCollection);
        QVERIFY2(viewer.isReady(), qPrintable(viewer.errorText()));
        QCOMPARE(viewer.topicUrl(context), helpTopicUrl(context));
        QVERIFY(viewer.showTopic(context));
        QCOMPARE(viewer.windowTitle(), QStringLiteral("VARNEK-II Help - ") + title);
    }

    void oneViewerFollowsTheCallingWindow() {
        QWidget start;
        start.show();
        showHelpTopic(&start, kCollection, 1);
        // QPointer becomes null if the first viewer is deleted instead of moved, so the
        // comparisons below catch a replacement instead of reading a dangling pointer.
        QPointer<HelpViewer> viewer = viewerOf(&start);
        QVERIFY(viewer);

        // A function window shown modally over the start menu asks for help: the same viewer
        // moves to it, so the modal window does not block it.
        QDialog function(&start);
        function.setModal(true);
        function.show();
        showHelpTopic(&function, kCollection, 12);
        QCOMPARE(viewerOf(&function), viewer.data());
        QCOMPARE(viewer->parentWidget(), &function);
        QVERIFY(viewer->isVisible());
        QCOMPARE(viewer->browser()->source(), helpTopicUrl(12));
        // Back is available only because the history from topic 1 survived the move.
        QVERIFY(viewer->browser()->isBackwardAvailable());
    }

    void unknownNumberIsReported() {
        QWidget window;
        window.show();
        showHelpTopic(&window, kCollection, 4);
        HelpViewer* viewer = viewerOf(&window);
        QVERIFY(viewer);

        MessageBoxCatcher catcher;
        showHelpTopic(&window, kCollection, 99);
        // After the warning the viewer stays on topic 4, and helpTopicUrl(99) is invalid, so no
        // page was addressed for 99.
        QCOMPARE(catcher.icon(), QMessageBox::Warning);
        QVERIFY(catcher.text().contains(QStringLiteral("help context 99")));
        QCOMPARE(viewer->browser()->source(), helpTopicUrl(4));
        QVERIFY(!helpTopicUrl(99).isValid());
    }

    void missingCollectionIsReported() {
        QWidget window;
        window.show();
        const QString missing = QStringLiteral(VARNEK_DOC_DIR "/no-such-help.qhc");
        MessageBoxCatcher catcher;
        showHelpTopic(&window, missing, 10);
        QCOMPARE(catcher.icon(), QMessageBox::Warning);
        QVERIFY(catcher.text().contains(missing));
        QVERIFY(catcher.text().contains(QStringLiteral("does not exist")));
        // Either no viewer was created or it was left hidden.
        QVERIFY(!viewerOf(&window) || !viewerOf(&window)->isVisible());
    }

    void linksInsideAPageStayInTheCollection() {
        HelpViewer viewer(kCollection);
        QVERIFY(viewer.showTopic(1));
        // The overview links to the surge topic; following it keeps the qthelp address.
        viewer.browser()->setSource(viewer.browser()->source().resolved(QUrl(QStringLiteral("topic-10.html"))));
        QCOMPARE(viewer.browser()->source(), helpTopicUrl(10));
        // The title follows the page reached through the link, not the topic first shown.
        QCOMPARE(viewer.windowTitle(), QStringLiteral("VARNEK-II Help - Surge analysis"));
    }
};

QTEST_MAIN(HelpViewerTest)
#include "HelpViewerTest.moc"
