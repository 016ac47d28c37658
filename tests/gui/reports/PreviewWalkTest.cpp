#include "ReportFixture.h"
#include "UserInput.h"

#include "reports/ui/ReportCommands.h"

#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QToolBar>
#include <QToolButton>

using namespace varnek;
using namespace varnek::reports;
using namespace varnek::reports::test;
namespace user = varnek::testing::user;

namespace {

// Clicks the preview's tool button that carries `caption`; one that does not fit is reached, as
// a user reaches it, through the toolbar's "»".
bool clickToolButton(QWidget* preview, const QString& caption) {
    for (QToolBar* bar : preview->findChildren<QToolBar*>())
        for (QAction* a : bar->actions()) {
            if (user::plain(a->text()) != caption) continue;
            QWidget* button = bar->widgetForAction(a);
            if (!button) return false;
            if (!button->isVisible()) {
                auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
                if (!more || !more->isVisible()) return false;
                user::click(more);
                if (!QTest::qWaitFor([button] { return button->isVisible(); }, 2000)) return false;
            }
            return user::click(button);
        }
    return false;
}

}  // namespace

class PreviewWalkTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useFixedLocale(); }

    // The print preview's main path: the report shows on its one page, the view is zoomed from
    // the toolbar, Esc closes the preview.
    void walk() {
        QString title;
        QStringList pageTexts;
        bool zoomed = false;
        user::Questions questions;
        questions.onDialog([&](QWidget* preview) {
            (void)QTest::qWaitForWindowActive(preview, 3000);
            title = preview->windowTitle();
            user::screenshot(preview, QStringLiteral("preview"));
            for (QLineEdit* e : preview->findChildren<QLineEdit*>())
                if (e->isVisible()) pageTexts << e->text();
            auto* view = preview->findChild<QPrintPreviewWidget*>();
            const qreal before = view ? view->zoomFactor() : 0;
            zoomed = clickToolButton(preview, QStringLiteral("Zoom in")) && view && view->zoomFactor() > before;
            user::screenshot(preview, QStringLiteral("preview-zoomed"));
            user::key(Qt::Key_Escape);
        });
        previewTableReport(nullptr, leakageInput(true));
        QCOMPARE(title, QStringLiteral("Report of resistive leakage current data"));
        QVERIFY2(pageTexts.contains(QStringLiteral("1")), qPrintable(pageTexts.join(',')));  // page 1 of 1
        QVERIFY(zoomed);
        QCOMPARE(questions.unexpected(), QStringList{});
    }
};

QTEST_MAIN(PreviewWalkTest)
#include "PreviewWalkTest.moc"
