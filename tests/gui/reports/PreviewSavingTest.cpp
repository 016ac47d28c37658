// Printing and saving reports by hand: a print that cannot happen says why, and the preview's
// save buttons are in view, add the file type's extension and say when the file cannot be written.
#include "reports/ui/ReportCommands.h"
#include "reports/ui/ReportPreview.h"
#include "reports/ui/Reportform.h"

#include "ReportFixture.h"
#include "base/ProgramSettings.h"
#include "base/SaveLocations.h"
#include "UserInput.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinterInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>

using namespace varnek;
using namespace varnek::reports;
using namespace varnek::reports::test;
using namespace varnek::testing;

namespace {


// Builds a preview with no parent, owned by the returned pointer. Its paint callback draws "page
// 1", starts a new page and draws "page 2" at the same spot. Its HTML callback returns a minimal
// document.
std::unique_ptr<ReportPreview> twoPagePreview() {
    return std::make_unique<ReportPreview>(nullptr, QStringLiteral("Report of resistive leakage current data"),
                                           TReportForm::pageLayout(),
                                           [](QPagedPaintDevice* d) {
                                               QPainter p(d);
                                               p.drawText(100, 100, QStringLiteral("page 1"));
                                               d->newPage();
                                               p.drawText(100, 100, QStringLiteral("page 2"));
                                           },
                                           [] { return QByteArray("<HTML></HTML>"); });
}

// Looks the action up by object name and returns the toolbar widget that shows it. Returns nullptr
// when the preview has no toolbar.
QWidget* saveButton(ReportPreview& preview, const char* action) {
    auto* toolbar = preview.findChild<QToolBar*>();
    return toolbar ? toolbar->widgetForAction(preview.findChild<QAction*>(QLatin1String(action))) : nullptr;
}

}  // namespace

class PreviewSavingTest : public QObject {
    Q_OBJECT
private slots:
    void printWithoutAPrinterSaysSo() {
        // The warning only appears on a machine with no printers, so anywhere else the test is
        // skipped.
        if (!QPrinterInfo::availablePrinterNames().isEmpty()) QSKIP("a printer is installed here");
        QWidget owner;
        QVERIFY(user::showActive(&owner));
        user::Questions questions;
        // The queued "OK" closes the expected warning. texts() records what each message box said.
        questions.answer(QStringLiteral("OK"));
        printTableReport(&owner, leakageInput(true));
        QCOMPARE(questions.texts(), QStringList{QStringLiteral("The report was not printed: no printer is installed.")});
        QCOMPARE(questions.asked().first().icon, QMessageBox::Warning);
    }

    // The preview's save buttons start in the folder last used for their kind of file, on the
    // report's name; Enter saves it there, and the folder is remembered per kind.
    void saveButtonsStartOnTheNameInTheLastFolder() {
        QTemporaryDir dir;
        // The settings live in an ini file in the temporary folder, so the test never reads or
        // changes the user's real settings.
        ProgramSettings settings(std::make_unique<QSettings>(dir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat), {});
        const QString pdfs = dir.filePath(QStringLiteral("pdfs"));
        QVERIFY(QDir().mkpath(pdfs));
        // Only the PDF folder is set, so the check on the HTML key at the end shows that folders
        // are kept per kind of file.
        settings.setValue(SaveLocations::settingsKey(SaveLocations::kPdf), pdfs);
        auto preview = twoPagePreview();
        preview->setSaving(SaveLocations(&settings), QStringLiteral("leakage-Millbrook-T2-T-2025-06-30"));
        QVERIFY(user::showActive(preview.get()));
        QString folder, name;
        user::Questions questions;
        // Records the folder and file name the dialog opened with, then presses Return to accept
        // them.
        questions.onDialog([&](QWidget* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            if (!dialog) return;
            (void)QTest::qWaitForWindowActive(dialog, 5000);
            folder = dialog->directory().absolutePath();
            name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            user::key(Qt::Key_Return);
        });
        user::click(saveButton(*preview, "actionSavePdf"));
        // The file is written after the dialog closes, so the test polls. The expected name is the
        // report name plus ".pdf".
        QTRY_VERIFY(QFileInfo::exists(QDir(pdfs).filePath(QStringLiteral("leakage-Millbrook-T2-T-2025-06-30.pdf"))));
        QCOMPARE(folder, pdfs);
        QCOMPARE(name, QStringLiteral("leakage-Millbrook-T2-T-2025-06-30.pdf"));
        // Saving a PDF must not store a folder under the HTML key.
        QCOMPARE(settings.value(SaveLocations::settingsKey(SaveLocations::kHtml)), QVariant());
        QCOMPARE(questions.unexpected(), QStringList{});
    }

    // A report of two pages: both save buttons show, the names get their extension, and a folder
    // that cannot be written to is named in a warning.
    void walkSaveTwoPagesFromThePreview() {
        QTemporaryDir dir;
        {
            auto preview = twoPagePreview();
            QVERIFY(user::showActive(preview.get()));
            user::screenshot(preview.get(), QStringLiteral("preview-two-pages"));
            auto* toolbar = preview->findChild<QToolBar*>();
            QVERIFY(toolbar);
            QWidget* pdfButton = saveButton(*preview, "actionSavePdf");
            QWidget* htmlButton = saveButton(*preview, "actionSaveHtml");
            QVERIFY(pdfButton && htmlButton);
            // The toolbar may still be laying out its widgets, so visibility is polled.
            QTRY_VERIFY(pdfButton->isVisible());
            QVERIFY(htmlButton->isVisible());
            // The HTML button must lie wholly inside the toolbar and not be pushed out past its
            // edge.
            QVERIFY(toolbar->rect().contains(htmlButton->geometry()));

            user::Questions questions;
            // The answer has no extension, so the file found below proves that ".pdf" was added.
            questions.onDialog(user::fileDialogAnswer(dir.filePath(QStringLiteral("two-pages"))));
            user::click(pdfButton);
            QTRY_VERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("two-pages.pdf"))));
            QCOMPARE(questions.unexpected(), QStringList{});
        }
        {
            auto preview = twoPagePreview();
            QVERIFY(user::showActive(preview.get()));
            user::Questions questions;
            questions.onDialog(user::fileDialogAnswer(dir.filePath(QStringLiteral("page"))));
            // Near its left end: the test screen offscreen is narrower than the preview.
            QWidget* htmlButton = saveButton(*preview, "actionSaveHtml");
            // Clicks 6 px from the button's left edge, at half its height.
            user::click(htmlButton, QPoint(6, htmlButton->height() / 2));
            QTRY_VERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("page.html"))));
            QCOMPARE(questions.unexpected(), QStringList{});
        }
        {
            auto preview = twoPagePreview();
            QVERIFY(user::showActive(preview.get()));
            // /sys takes no new files, not even from the superuser.
            user::Questions questions;
            questions.onDialog(user::fileDialogAnswer(QStringLiteral("/sys/two-pages")));
            questions.answer(QStringLiteral("OK"));
            user::click(saveButton(*preview, "actionSavePdf"));
            // The only question expected is the warning about the failed save.
            QTRY_COMPARE(questions.asked().size(), 1);
            // Only the prefix is compared because the reason after it depends on the system.
            // QVERIFY2 prints the actual text if the check fails.
            QVERIFY2(questions.texts().first().startsWith(
                         QStringLiteral("The report could not be saved as /sys/two-pages.pdf: ")),
                     qPrintable(questions.texts().first()));
            QCOMPARE(questions.asked().first().icon, QMessageBox::Warning);
            QCOMPARE(questions.unexpected(), QStringList{});
        }
    }
};

QTEST_MAIN(PreviewSavingTest)
#include "PreviewSavingTest.moc"
