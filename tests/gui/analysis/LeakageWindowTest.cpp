#include "AnalysisHarness.h"

#include "analysis/ui/ArresterPanel.h"
#include "analysis/ui/Lcmform.h"
#include "analysis/ui/LeakagePlot.h"
#include "analysis/ui/Viewdataform.h"
#include "analysis/ui/WaveformChart.h"
#include "reports/ReportFormat.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QStandardPaths>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using namespace varnek;
using namespace varnek::analysis;
using namespace varnek::analysis::testing;

namespace {

QString shown(int n) { return reports::dateTimeText(minute(n)); }

// What the table shows: the visible titles and the texts of one row.
QStringList headers(QTableView* t) {
    QStringList out;
    for (int c = 0; c < t->model()->columnCount(); ++c)
        if (!t->isColumnHidden(c)) out << t->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

QStringList rowTexts(QTableView* t, int row) {
    QStringList out;
    for (int c = 0; c < t->model()->columnCount(); ++c)
        if (!t->isColumnHidden(c)) out << t->model()->index(row, c).data().toString();
    return out;
}

// Cells whose text does not fit in its column (the view would cut it with "…").
QStringList cutCells(QTableView* t) {
    const QFontMetrics metrics(t->font());
    const int margins = 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1);
    QStringList out;
    for (int r = 0; r < t->model()->rowCount(); ++r)
        for (int c = 0; c < t->model()->columnCount(); ++c) {
            if (t->isColumnHidden(c)) continue;
            const QString text = t->model()->index(r, c).data().toString();
            if (metrics.horizontalAdvance(text) + margins > t->columnWidth(c) - (t->showGrid() ? 1 : 0)) out << text;
        }
    return out;
}

bool clickRow(QTableView* t, int row) { return user::click(t->viewport(), t->visualRect(t->model()->index(row, 1)).center()); }

// Sensor 10200001 at AB/T1/R with 40 readings of each kind after UPDATED (reading k at minute k,
// ResCurrent k, StdCond 2k, TotCurrent k/10), one exactly at UPDATED and one before it.
// 10200005 at CD/T2/R has a type recommending 5000 µA. 10200006 at CD/T3/R has readings whose
// dates differ in length and values just below a .x5 boundary; 10200007 at CD/T4/R has a reading
// whose current channel stands opposite the probe.
struct Fixture : Harness {
    Fixture() {
        addArrester(arrester(10200001, "AB", "T1", "R"));
        addArrester(arrester(10200002, "AB", "T1", "S", "VX-00"));
        addArrester(arrester(10200005, "CD", "T2", "R", "VX-5K"));
        addArrester(arrester(10200006, "CD", "T3", "R"));
        addArrester(arrester(10200007, "CD", "T4", "R"));
        for (int k = 1; k <= 40; ++k) {
            addResistive(10200001, minute(k), k, 2 * k, 100);
            addTotal(10200001, minute(k), k / 10.0);
        }
        addResistive(10200001, kUpdated, 999, 999, 100);
        addTotal(10200001, kUpdated.addSecs(-60), 999);
        addResistive(10200002, minute(1), 5, 6, 0);
        for (int k = 1; k <= 3; ++k) addResistive(10200005, minute(k), 1000 * k, 1200 * k, 5000);
        const QDateTime early(QDate(2024, 5, 2), QTime(9, 5, 7));
        const QDateTime late(QDate(2024, 5, 29), QTime(10, 26, 37));
        addTotal(10200006, early, 1.0499999523162842);  // the float nearest 1.05
        addTotal(10200006, late, 2.5);
        addResistive(10200006, early, 400, 474.2999268, 360);
        addResistive(10200006, late, 10, 20, 100, knownBlob(), QStringLiteral("after heavy rain"));
        addResistive(10200007, minute(1), 10, 20, 100, knownBlob(-1));
    }

    std::unique_ptr<TFormVUD> window() {
        auto w = std::make_unique<TFormVUD>(context, nullptr);
        if (!user::showActive(w.get())) qWarning("the window did not get the keyboard");
        return w;
    }

    // Station, location and phase, each chosen from its list's popup.
    static bool pick(TFormVUD* w, const QString& station, const QString& pos, const QString& phase) {
        return user::choose(w->panel->ComboBox1, station) && user::choose(w->panel->ComboBox2, pos) &&
               user::choose(w->panel->ComboBox3, phase);
    }
};

}  // namespace

class LeakageWindowTest : public QObject {
    Q_OBJECT
private slots:
    // The main path: choose an arrester, read its total history in the plot, switch to resistive
    // and the table, open the oscillogram of a row, preview the report, close.
    void walk() {
        Fixture f;
        auto w = f.window();
        QCOMPARE(w->windowTitle(), QStringLiteral("VARNEK-II Leakage current data plot"));
        QVERIFY(w->radioTotal->isChecked());
        QVERIFY(!w->btnGRID->isEnabled());
        QVERIFY(w->btnPlot->isEnabled());
        QVERIFY(!w->btnView->isEnabled());
        QCOMPARE(user::entries(w->panel->ComboBox1), (QStringList{"AB", "CD"}));
        user::screenshot(w.get(), QStringLiteral("leakage-open"));

        QVERIFY(Fixture::pick(w.get(), "AB", "T1", "R"));
        QCOMPARE(w->panel->txtType->text(), QStringLiteral("VX-24"));
        QCOMPARE(w->panel->txtArresterSerial->text(), QStringLiteral("AB__T1__R__"));
        QCOMPARE(w->panel->txtArresterIdentification->text(), QStringLiteral("A-77"));
        // The plot was shown, so the choice fills it: the first 15 of 40 readings are in view.
        QVERIFY(w->DBChart1->isVisible());
        QCOMPARE(w->txtFirstDate->text(), shown(1));
        QCOMPARE(w->txtLastDate->text(), shown(15));
        QVERIFY(!user::menuItemEnabled(w.get(), "Report", "Mail Report"));
        user::screenshot(w.get(), QStringLiteral("leakage-plot-total"));

        QVERIFY(user::click(w->btnGRID));
        QVERIFY(w->DBGrid1->isVisible());
        QVERIFY(!w->txtFirstDate->isVisible());
        QCOMPARE(headers(w->DBGrid1),
                 (QStringList{"No.", "Date and time", "T (°C)", "Total leakage current (mApeak)", "Note"}));
        QCOMPARE(rowTexts(w->DBGrid1, 0), (QStringList{"1", shown(1), "19", "0.1", ""}));
        QCOMPARE(w->DBGrid1->model()->rowCount(), 40);  // not the one at UPDATED, nor the one before
        user::Questions questions;
        bool opened = false;
        questions.onDialog([&opened](QWidget* d) {
            waitUntilShown(d);
            opened = true;
            pressIn(d, Qt::Key_Escape);
        });
        QVERIFY(user::doubleClick(w->DBGrid1->viewport(), w->DBGrid1->visualRect(w->DBGrid1->model()->index(0, 1)).center()));
        QVERIFY2(!opened, "no oscillogram of a total reading");

        QVERIFY(user::click(w->radioResistive));
        QVERIFY(w->radioResistive->isChecked());
        QVERIFY(w->btnView->isEnabled());
        QCOMPARE(headers(w->DBGrid1),
                 (QStringList{"No.", "Date and time", "T (°C)", "Operating voltage(kVrms)", "Measured (µApeak)",
                              "Converted (µApeak)", "Percent of maximum recommended (%)", "Note"}));
        QCOMPARE(rowTexts(w->DBGrid1, 2), (QStringList{"3", shown(3), "21", "130", "3.0", "6.0", "6.0", ""}));
        QVERIFY(user::menuItemEnabled(w.get(), "Report", "Mail Report"));
        user::screenshot(w.get(), QStringLiteral("leakage-table-resistive"));

        // The row clicked is the measurement the oscillogram shows.
        QVERIFY(clickRow(w->DBGrid1, 4));
        QString converted;
        questions.onDialog([&converted](QWidget* d) {
            waitUntilShown(d);
            auto* view = qobject_cast<TFormViewData*>(d);
            if (!view) return;
            converted = view->edtConverted->text();
            user::screenshot(view, QStringLiteral("leakage-oscillogram"));
            user::click(view->btnClose);
        });
        QVERIFY(user::click(w->btnView));
        QTRY_COMPARE(converted, QStringLiteral("10.0"));  // StdCond of reading 5

        QCOMPARE(previewTitleFromReportMenu(w.get(), questions, QStringLiteral("leakage-preview")), QStringLiteral("Report of resistive leakage current data"));
        QCOMPARE(questions.unexpected(), QStringList{});

        waitUntilShown(w.get());  // back in the window once the preview has gone
        QVERIFY(user::click(w->btnClose));
        QTRY_VERIFY(!w->isVisible());
    }

    // "Save Report" suggests a name made from the arrester and its newest reading, first in the
    // documents folder; the folder the user picked is where the next one starts.
    void saveReportSuggestsANameAndStartsInTheLastFolder() {
        Fixture f;
        QTemporaryDir reports;
        auto w = f.window();
        QVERIFY(Fixture::pick(w.get(), "CD", "T3", "R"));
        struct Seen {
            QString folder, name;
        };
        // The dialog as the user finds it, then the name typed over (when given) and Enter.
        const auto save = [&](const QString& typed) {
            Seen seen;
            user::Questions questions;
            questions.onDialog([&](QWidget* d) {
                auto* dialog = qobject_cast<QFileDialog*>(d);
                if (!dialog) return;
                waitUntilShown(dialog);
                auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                seen = {dialog->directory().absolutePath(), field->text()};
                if (!typed.isEmpty()) {
                    user::click(field);
                    user::key(Qt::Key_A, Qt::ControlModifier);
                    user::type(typed);
                }
                user::key(Qt::Key_Return);
            });
            if (user::menu(w.get(), {"Report", "Save Report"})) (void)QTest::qWaitFor([&] { return !seen.name.isEmpty(); }, 5000);
            (void)QTest::qWaitFor([&] { return QApplication::activeModalWidget() == nullptr; }, 5000);
            return seen;
        };
        const Seen first = save(reports.filePath(QStringLiteral("first")));
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(first.folder, QFileInfo(documents).isDir() ? QDir(documents).absolutePath() : QDir::homePath());
        QCOMPARE(first.name, QStringLiteral("leakage-CD-T3-R-2024-05-29"));
        QTRY_VERIFY(QFileInfo::exists(reports.filePath(QStringLiteral("first.html"))));

        const Seen second = save({});
        QCOMPARE(second.folder, reports.path());
        QCOMPARE(second.name, QStringLiteral("leakage-CD-T3-R-2024-05-29"));
        QTRY_VERIFY(QFileInfo::exists(reports.filePath(QStringLiteral("leakage-CD-T3-R-2024-05-29.html"))));
    }

    // A panel laid out from the bar's top edge covered the bar: a click on "Report" or "Help" went
    // to the panel, and only Alt+R reached the menu.
    void reportAndHelpMenusOpenWithTheMouse() {
        Fixture f;
        auto w = f.window();
        QVERIFY(user::menuItemEnabled(w.get(), "Report", "Preview"));
        QVERIFY(user::menu(w.get(), {"Help", "Show help"}));
        QCOMPARE(f.helpOpened, std::vector<int>{12});
    }

    // A new station empties the location and phase lists but leaves the arrester on screen until
    // a phase is chosen; printing asks for an arrester meanwhile.
    void anotherStationKeepsTheShownArresterUntilAPhaseIsChosen() {
        Fixture f;
        auto w = f.window();
        QVERIFY(Fixture::pick(w.get(), "AB", "T1", "R"));
        QVERIFY(user::choose(w->panel->ComboBox1, "CD"));
        QCOMPARE(user::entries(w->panel->ComboBox2), (QStringList{"T2", "T3", "T4"}));
        QCOMPARE(user::entries(w->panel->ComboBox3), QStringList{});
        QCOMPARE(w->panel->txtType->text(), QStringLiteral("VX-24"));
        QCOMPARE(w->txtFirstDate->text(), shown(1));

        user::Questions questions;
        questions.answer(QStringLiteral("OK"));
        QVERIFY(user::menu(w.get(), {"Report", "Print"}));
        QTRY_COMPARE(questions.texts(), QStringList{"An arrester must be chosen"});
        QCOMPARE(questions.asked().front().icon, QMessageBox::Question);
        QCOMPARE(questions.asked().front().buttons, QStringList{"OK"});
        QCOMPARE(user::entries(w->panel->ComboBox2), QStringList{});
        QCOMPARE(w->panel->txtType->text(), QStringLiteral("VX-24"));

        // The station list is read again as it is entered: a station added meanwhile is offered.
        f.addArrester(arrester(10200009, "EF", "T1", "R", "VX-5K"));
        QVERIFY(user::showActive(w.get()));  // back in the window after the question
        QVERIFY(user::click(w->radioTotal));
        QVERIFY(Fixture::pick(w.get(), "EF", "T1", "R"));
        QCOMPARE(w->panel->txtType->text(), QStringLiteral("VX-5K"));
        QCOMPARE(w->txtFirstDate->text(), QString());  // no readings
    }

    // The table's columns hold their whole texts (the date column was sized by its first cell),
    // and values just below a .x5 boundary are rounded once, down.
    void tableShowsWholeDatesAndValuesRoundedOnce() {
        Fixture f;
        auto w = f.window();
        QVERIFY(Fixture::pick(w.get(), "CD", "T3", "R"));
        QVERIFY(user::click(w->btnGRID));
        QCOMPARE(cutCells(w->DBGrid1), QStringList{});
        QCOMPARE(w->DBGrid1->model()->index(0, 3).data().toString(), QStringLiteral("1.0"));
        QVERIFY(user::click(w->radioResistive));
        QCOMPARE(cutCells(w->DBGrid1), QStringList{});
        QCOMPARE(w->DBGrid1->model()->index(0, 6).data().toString(), QStringLiteral("131.7"));
        user::screenshot(w.get(), QStringLiteral("leakage-table-dates"));
    }

    // The date boxes under the plot show what the plot writes; typing changes nothing.
    void dateBoxesAreReadOnly() {
        Fixture f;
        auto w = f.window();
        QVERIFY(Fixture::pick(w.get(), "AB", "T1", "R"));
        QVERIFY(user::click(w->txtFirstDate));
        QVERIFY(user::type(QStringLiteral("x")));
        QVERIFY(user::click(w->txtLastDate));
        QVERIFY(user::key(Qt::Key_Backspace));
        QCOMPARE(w->txtFirstDate->text(), shown(1));
        QCOMPARE(w->txtLastDate->text(), shown(15));
    }

    // The mailed picture of a reading whose current stands opposite the probe is the window's
    // drawing: mirrored, starting at its peak, as in the oscillogram window.
    void mailedPictureIsDrawnAsTheOscillogramDrawsIt() {
        Fixture f;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(f.dir.path());
        auto w = f.window();
        QStringList handed;
        reports::MailedReport mailedReport;
        w->openMail = [&handed, &mailedReport](QWidget*, const reports::MailedReport& r) {
            mailedReport = r;
            handed << QFileInfo(r.currentPicture).fileName() << QFileInfo(r.probePicture).fileName();
        };
        QVERIFY(user::click(w->radioResistive));
        QVERIFY(Fixture::pick(w.get(), "CD", "T4", "R"));
        // Through the keyboard, so this case stands apart from the menu bar's clicks.
        QVERIFY(user::key(Qt::Key_R, Qt::AltModifier));
        QMenu* report = w->MailReport1->associatedObjects().isEmpty() ? nullptr
                                                                        : qobject_cast<QMenu*>(w->MailReport1->associatedObjects().front());
        QVERIFY(report);
        QTRY_VERIFY(report->isVisible());
        QVERIFY(user::click(report, report->actionGeometry(w->MailReport1).center()));
        QDir::setCurrent(previous);
        QTRY_COMPARE(handed.size(), 2);
        QVERIFY(handed[0].startsWith(QStringLiteral("harm1_10200007_")));
        QVERIFY(QFile::exists(f.dir.filePath(QStringLiteral("report.htm"))));
        // The report names the reading it came from, with its files by their full paths.
        QCOMPARE(mailedReport.arrester, 10200007);
        QVERIFY(mailedReport.hasReading());
        QCOMPARE(QFileInfo(mailedReport.reportFile).absoluteFilePath(), QFileInfo(f.dir.filePath(QStringLiteral("report.htm"))).absoluteFilePath());
        const QImage mailed(f.dir.filePath(handed[0]));
        QVERIFY(hasCurve(mailed));
        QVERIFY(curveStartsHigh(mailed));

        QVERIFY(user::click(w->btnGRID));
        bool windowStartsHigh = false;
        user::Questions questions;
        questions.onDialog([&windowStartsHigh](QWidget* d) {
            waitUntilShown(d);
            auto* view = qobject_cast<TFormViewData*>(d);
            if (!view) return;
            windowStartsHigh = curveStartsHigh(view->chartTotal->grab().toImage());
            user::click(view->btnClose);
        });
        QVERIFY(user::click(w->btnView));
        QTRY_VERIFY(windowStartsHigh);
    }
};

QTEST_MAIN(LeakageWindowTest)
#include "LeakageWindowTest.moc"
