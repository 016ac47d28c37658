// Printing and saving reports by hand: a print that cannot happen says why, and the preview's
// save buttons are in view, add the file type's extension and say when the file cannot be written.
#include "reports/ui/ReportCommands.h"
#include "reports/ui/ReportPreview.h"
#include "reports/ui/Reportform.h"

#include "ReportFixture.h"
#include "UserInput.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QToolBar>

using namespace varnek;
using namespace varnek::reports;
using namespace varnek::reports::test;
using namespace varnek::testing;

namespace {

// Answers the save dialog with `name` typed into its file name field.
std::function<void(QWidget*)> saveAs(const QString& name) {
    return [name](QWidget* dialog) {
        if (!qobject_cast<QFileDialog*>(dialog)) return;
        QTest::qWaitForWindowActive(dialog, 5000);
        user::type(name);
        user::key(Qt::Key_Return);
    };
}

}  // namespace

class PreviewSavingTest : public QObject {
    Q_OBJECT
private slots:
    void printWithoutAPrinterSaysSo() {
        if (!QPrinterInfo::availablePrinterNames().isEmpty()) QSKIP("a printer is installed here");
        QWidget owner;
        QVERIFY(user::showActive(&owner));
        user::Questions questions;
        questions.answer(QStringLiteral("OK"));
        printTableReport(&owner, leakageInput(true));
        QCOMPARE(questions.texts(), QStringList{QStringLiteral("The report was not printed: no printer is installed.")});
        QCOMPARE(questions.asked().first().icon, QMessageBox::Warning);
    }

    // A report of two pages: both save buttons show, the names get their extension, and a folder
    // that cannot be written to is named in a warning.
    void walkSaveTwoPagesFromThePreview() {
        ReportPreview preview(nullptr, QStringLiteral("Report of resistive leakage current data"),
                              TReportForm::pageLayout(),
                              [](QPagedPaintDevice* d) {
                                  QPainter p(d);
                                  p.drawText(100, 100, QStringLiteral("page 1"));
                                  d->newPage();
                                  p.drawText(100, 100, QStringLiteral("page 2"));
                              },
                              [] { return QByteArray("<HTML></HTML>"); });
        QVERIFY(user::showActive(&preview));
        user::screenshot(&preview, QStringLiteral("preview-two-pages"));
        auto* toolbar = preview.findChild<QToolBar*>();
        QVERIFY(toolbar);
        QWidget* pdfButton = toolbar->widgetForAction(preview.findChild<QAction*>(QStringLiteral("actionSavePdf")));
        QWidget* htmlButton = toolbar->widgetForAction(preview.findChild<QAction*>(QStringLiteral("actionSaveHtml")));
        QVERIFY(pdfButton && htmlButton);
        QTRY_VERIFY(pdfButton->isVisible());
        QVERIFY(htmlButton->isVisible());
        QVERIFY(toolbar->rect().contains(htmlButton->geometry()));

        QTemporaryDir dir;
        user::Questions questions;
        questions.onDialog(saveAs(dir.filePath(QStringLiteral("two-pages"))));
        user::click(pdfButton);
        QTRY_VERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("two-pages.pdf"))));
        questions.onDialog(saveAs(dir.filePath(QStringLiteral("page"))));
        user::click(htmlButton);
        QTRY_VERIFY2(QFileInfo::exists(dir.filePath(QStringLiteral("page.html"))),
                     qPrintable(QDir(dir.path()).entryList(QDir::Files).join(QLatin1Char(' ')) + QLatin1Char('|') +
                                questions.unexpected().join(QLatin1Char('|'))));

        // /proc takes no new files, not even from the superuser.
        questions.onDialog(saveAs(QStringLiteral("/proc/two-pages")));
        questions.answer(QStringLiteral("OK"));
        user::click(pdfButton);
        QTRY_COMPARE(questions.asked().size(), 1);
        QVERIFY2(questions.texts().first().startsWith(QStringLiteral("The report could not be saved as /proc/two-pages.pdf: ")),
                 qPrintable(questions.texts().first()));
        QCOMPARE(questions.asked().first().icon, QMessageBox::Warning);
        QCOMPARE(questions.unexpected(), QStringList{});
    }
};

QTEST_MAIN(PreviewSavingTest)
#include "PreviewSavingTest.moc"
