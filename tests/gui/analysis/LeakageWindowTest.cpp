#include "AnalysisHarness.h"

#include "analysis/LeakageSession.h"
#include "analysis/LeakageTableModel.h"
#include "analysis/ui/ArresterPanel.h"
#include "analysis/ui/Lcmform.h"
#include "analysis/ui/LeakagePlot.h"
#include "analysis/ui/Viewdataform.h"
#include "app/ContextHelp.h"
#include "app/UserPaths.h"
#include "reports/ReportFormat.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QHeaderView>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QValueAxis>

using namespace varnek;
using namespace varnek::analysis;
using namespace varnek::analysis::testing;

namespace {

QString shown(int n) { return reports::dateTimeText(minute(n)); }

// The legend lays its entries out when events run.
QStringList visibleLegend(LeakagePlot* plot) {
    settle();
    QStringList out;
    for (QLegendMarker* m : plot->chart()->legend()->markers())
        if (m->isVisible()) out << m->label();
    return out;
}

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

// Sensor 10200001 at AB/T1/R with 40 readings of each kind after UPDATED (reading k at minute k,
// ResCurrent k, StdCond 2k, TotCurrent k/10), one exactly at UPDATED and one before it. Sensor
// 10200002 at AB/T1/S has a type without a recommended value and one reading; 10200003 at AB/L2/R
// has 15 readings and an unknown type.
struct Fixture : Harness {
    Fixture() {
        addArrester(arrester(10200001, "AB", "T1", "R"));
        addArrester(arrester(10200002, "AB", "T1", "S", "VX-00"));
        addArrester(arrester(10200003, "AB", "L2", "R", "NO-SUCH"));
        addArrester(arrester(10200004, "CD", "T1", "R"));
        addArrester(arrester(10200005, "CD", "T2", "R", "VX-5K"));
        for (int k = 1; k <= 3; ++k) addResistive(10200005, minute(k), 1000 * k, 1200 * k, 5000);
        for (int k = 1; k <= 40; ++k) {
            addResistive(10200001, minute(k), k, 2 * k, 100);
            addTotal(10200001, minute(k), k / 10.0);
        }
        addResistive(10200001, kUpdated, 999, 999, 100);
        addTotal(10200001, kUpdated.addSecs(-60), 999);
        addResistive(10200002, minute(1), 5, 6, 0);
        for (int k = 1; k <= 15; ++k) addResistive(10200003, minute(k), k, k, 100);
    }

    std::unique_ptr<TFormVUD> window() {
        auto w = std::make_unique<TFormVUD>(context, nullptr);
        w->show();
        if (!QTest::qWaitForWindowActive(w.get())) w->activateWindow();
        return w;
    }

    static bool pick(TFormVUD* w, const QString& station, const QString& pos, const QString& phase) {
        w->ComboBox1Enter();
        return choose(w->panel->ComboBox1, station) && choose(w->panel->ComboBox2, pos) &&
               choose(w->panel->ComboBox3, phase);
    }
};

}  // namespace

class LeakageWindowTest : public QObject {
    Q_OBJECT
private slots:
    void opensInTotalModeWithThePlotOverTheTable() {
        Fixture f;
        auto w = f.window();
        QCOMPARE(w->windowTitle(), QStringLiteral("VARNEK-II Leakage current data plot"));
        QVERIFY(w->radioTotal->isChecked());
        QVERIFY(!w->btnGRID->isEnabled());
        QVERIFY(w->btnPlot->isEnabled());
        QVERIFY(!w->btnView->isEnabled());
        QVERIFY(w->DBChart1->isVisible());
        QVERIFY(!w->DBGrid1->isVisible());
        QCOMPARE(w->DBChart1->toolTip(), QStringLiteral("Press right mouse button and drag mouse to scroll data"));
        QStringList menus;
        for (QAction* a : w->menuBar->actions()) menus << a->text();
        QCOMPARE(menus, (QStringList{"&Report", "&Help"}));
        QStringList report;
        for (QAction* a : w->menuBar->actions().front()->menu()->actions()) report << a->text();
        QCOMPARE(report, (QStringList{"Preview", "Print", "Mail Report", "Save Report"}));
        QStringList help;
        for (QAction* a : w->menuBar->actions().back()->menu()->actions()) help << a->text();
        QCOMPARE(help, (QStringList{"&About", "&Show help"}));
        QCOMPARE(helpContextOf(w->radioTotal), 13);
        QCOMPARE(helpContextOf(w->radioResistive), 16);
        QCOMPARE(helpContextOf(w->btnPlot), 12);
        QCOMPARE(w->MailReport1->property("helpContext").toInt(), 20);
        w->menuBar->actions().back()->menu()->actions().back()->trigger();
        QCOMPARE(f.helpOpened, std::vector<int>{12});
        saveShot(w.get(), "leakage-empty");
    }

    void chainListsEachStationAndLocationOnce() {
        Fixture f;
        auto w = f.window();
        // The station list is loaded when it gets the focus as the window opens, and again each
        // time it is entered.
        QCOMPARE(items(w->panel->ComboBox1), (QStringList{"AB", "CD"}));
        f.addArrester(arrester(10200009, "EF", "T1", "R"));
        w->radioTotal->setFocus(Qt::TabFocusReason);
        w->panel->ComboBox1->setFocus(Qt::TabFocusReason);
        settle();
        QCOMPARE(items(w->panel->ComboBox1), (QStringList{"AB", "CD", "EF"}));
        QVERIFY(choose(w->panel->ComboBox1, "AB"));
        QCOMPARE(items(w->panel->ComboBox2), (QStringList{"L2", "T1"}));
        QVERIFY(choose(w->panel->ComboBox2, "T1"));
        QCOMPARE(items(w->panel->ComboBox3), (QStringList{"R", "S"}));
        QVERIFY(choose(w->panel->ComboBox3, "R"));
        QCOMPARE(w->panel->txtType->text(), QStringLiteral("VX-24"));
        QCOMPARE(w->panel->txtArresterSerial->text(), QStringLiteral("AB__T1__R__"));
        QCOMPARE(w->panel->txtArresterIdentification->text(), QStringLiteral("A-77"));

        // Entering the station list again clears its choice but keeps what is shown; a phase
        // chosen then does nothing.
        w->ComboBox1Enter();
        QCOMPARE(w->panel->ComboBox1->currentIndex(), -1);
        QCOMPARE(w->panel->txtType->text(), QStringLiteral("VX-24"));
        QVERIFY(choose(w->panel->ComboBox3, "S"));
        QCOMPARE(w->session().sensorId(), QStringLiteral("10200001"));
    }

    void firstChoiceFillsThePlotInTotalMode() {
        Fixture f;
        auto w = f.window();
        QVERIFY(Fixture::pick(w.get(), "AB", "T1", "R"));
        LeakagePlot* plot = w->DBChart1;
        QVERIFY(plot->isVisible());
        QVERIFY(!plot->bars->barSets().contains(plot->Series1));
        QCOMPARE(plot->Series2->count(), 15);
        QCOMPARE(plot->Series2->at(0), static_cast<double>(0.1F));
        QCOMPARE(plot->Series3->count(), 0);
        QCOMPARE(plot->bottomAxis->categories().front(), QStringLiteral("1"));
        QCOMPARE(plot->bottomAxis->categories().back(), QStringLiteral("15"));
        QCOMPARE(plot->leftAxis->titleText(), QStringLiteral("Current (mApeak)"));
        QCOMPARE(visibleLegend(plot), QStringList{"Total leakage current"});
        QCOMPARE(w->txtFirstDate->text(), shown(1));
        QCOMPARE(w->txtLastDate->text(), shown(15));
        QVERIFY(!w->btnPlot->isEnabled());
        QVERIFY(w->btnGRID->isEnabled());
        QVERIFY(!w->MailReport1->isEnabled());
        saveShot(w.get(), "leakage-plot-total");
    }

    void resistiveModeRefillsThePlotWithThreeSeries() {
        Fixture f;
        auto w = f.window();
        QVERIFY(Fixture::pick(w.get(), "AB", "T1", "R"));
        w->radioResistive->click();
        LeakagePlot* plot = w->DBChart1;
        QCOMPARE(plot->bars->barSets(), (QList<QBarSet*>{plot->Series1, plot->Series2}));
        QCOMPARE(plot->Series1->count(), 15);
        QCOMPARE(plot->Series1->at(14), 15.0);
        QCOMPARE(plot->Series2->at(14), 30.0);
        QCOMPARE(plot->Series1->color(), QColor(0, 255, 0));
        QCOMPARE(plot->Series2->color(), QColor(0, 0, 255));
        QCOMPARE(plot->Series3->count(), 15);
        QCOMPARE(plot->Series3->at(0).y(), kRecommended);
        QCOMPARE(plot->Series3->pen().width(), 3);
        QCOMPARE(plot->Series3->pen().color(), QColor(255, 0, 0));
        QCOMPARE(plot->leftAxis->titleText(), QStringLiteral("Current (µApeak)"));
        QCOMPARE(visibleLegend(plot), (QStringList{"Resistive current", "Standard condition",
                                                  "Maximum recommended in standard conditions"}));
        for (QLegendMarker* m : plot->chart()->legend()->markers(plot->bars))
            if (m->label() == QStringLiteral("Standard condition")) QCOMPARE(m->brush().color(), QColor(0, 0, 160));
        // The refill leaves the oscillogram to the table view.
        QVERIFY(!w->btnView->isEnabled());
        QVERIFY(w->MailReport1->isEnabled());
        QCOMPARE(w->session().rowCount(LeakageMode::Resistive), 40);  // the one at UPDATED is not shown
        saveShot(w.get(), "leakage-plot-resistive");

        // Back to total mode: the red line and Series1 leave the legend.
        w->radioTotal->click();
        QCOMPARE(visibleLegend(plot), QStringList{"Total leakage current"});
        QVERIFY(!w->MailReport1->isEnabled());
    }

    void scrollingMovesTheDatesAndTheCurrentMeasurement() {
        Fixture f;
        auto w = f.window();
        w->radioResistive->click();
        QVERIFY(Fixture::pick(w.get(), "AB", "T1", "R"));
        LeakagePlot* plot = w->DBChart1;
        QVERIFY(plot->scrollBy(5));
        QCOMPARE(w->txtFirstDate->text(), shown(6));
        QCOMPARE(w->txtLastDate->text(), shown(20));
        QCOMPARE(w->currentRow(LeakageMode::Resistive), 5);
        QCOMPARE(plot->bottomAxis->categories().front(), QStringLiteral("6"));
        QCOMPARE(plot->Series1->at(0), 6.0);

        // Dragging with the right button to the left brings later measurements in.
        const qreal slot = plot->chart()->plotArea().width() / 15;
        const QPoint start = plot->chart()->plotArea().center().toPoint();
        QTest::mousePress(plot->viewport(), Qt::RightButton, {}, start);
        QMouseEvent move(QEvent::MouseMove, QPointF(start.x() - 3 * slot, start.y()), plot->viewport()->mapToGlobal(QPointF(start.x() - 3 * slot, start.y())),
                         Qt::NoButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(plot->viewport(), &move);
        QTest::mouseRelease(plot->viewport(), Qt::RightButton, {}, QPoint(qRound(start.x() - 3 * slot), start.y()));
        QCOMPARE(plot->pager().first(), 8);
        QCOMPARE(w->txtFirstDate->text(), shown(9));
        QCOMPARE(w->txtLastDate->text(), shown(23));
        QVERIFY(plot->scrollBy(100));
        QCOMPARE(w->txtLastDate->text(), shown(40));
        QCOMPARE(w->txtFirstDate->text(), shown(26));
    }

    void shortHistoriesLeaveAnEmptySlot() {
        Fixture f;
        auto w = f.window();
        w->radioResistive->click();
        QVERIFY(Fixture::pick(w.get(), "AB", "T1", "S"));
        LeakagePlot* plot = w->DBChart1;
        QCOMPARE(plot->bottomAxis->categories(), (QStringList{"1", " "}));
        QCOMPARE(w->txtFirstDate->text(), w->txtLastDate->text());
        QCOMPARE(plot->Series3->at(0).y(), 1.0);  // the type recommends 0: the line stands at 1.0

        QVERIFY(Fixture::pick(w.get(), "AB", "L2", "R"));
        QCOMPARE(plot->bottomAxis->categories().size(), 15);
        QCOMPARE(w->txtLastDate->text(), shown(15));
        QCOMPARE(plot->Series3->at(0).y(), 1.0);  // unknown type
        QVERIFY(!plot->scrollBy(1));

        // Thousands on the left axis are grouped ("#,##0.0"); look at the picture.
        QVERIFY(Fixture::pick(w.get(), "CD", "T2", "R"));
        QCOMPARE(plot->Series3->at(0).y(), 5000.0);
        QVERIFY(plot->leftAxis->max() >= 5000);
        saveShot(w.get(), "leakage-plot-thousands");

        // An empty history: empty plot, empty date boxes.
        QVERIFY(Fixture::pick(w.get(), "CD", "T1", "R"));
        QCOMPARE(plot->Series1->count(), 0);
        QVERIFY(w->txtFirstDate->text().isEmpty());
        QVERIFY(w->txtLastDate->text().isEmpty());
    }

    void tableViewTitlesCellsAndHiddenBlob() {
        Fixture f;
        auto w = f.window();
        QVERIFY(Fixture::pick(w.get(), "AB", "T1", "R"));
        w->btnGRID->click();
        QVERIFY(w->DBGrid1->isVisible());
        QVERIFY(!w->DBChart1->isVisible());
        QVERIFY(!w->txtFirstDate->isVisible());
        QVERIFY(!w->btnView->isEnabled());  // total mode
        QCOMPARE(headers(w->DBGrid1),
                 (QStringList{"No.", "Date and time", "T (°C)", "Total leakage current (mApeak)", "Note"}));
        QCOMPARE(rowTexts(w->DBGrid1, 0), (QStringList{"1", shown(1), "19", "0.1", ""}));
        QCOMPARE(w->DBGrid1->model()->rowCount(), 40);
        saveShot(w.get(), "leakage-table-total");

        w->radioResistive->click();
        QVERIFY(w->btnView->isEnabled());
        QCOMPARE(headers(w->DBGrid1),
                 (QStringList{"No.", "Date and time", "T (°C)", "Operating voltage(kVrms)", "Measured (µApeak)",
                              "Converted (µApeak)", "Percent of maximum recommended (%)", "Note"}));
        QVERIFY(w->DBGrid1->isColumnHidden(LeakageTableModel::kMeasurementsColumn));
        QCOMPARE(rowTexts(w->DBGrid1, 2), (QStringList{"3", shown(3), "21", "130", "3.0", "6.0", "6.0", ""}));
        saveShot(w.get(), "leakage-table-resistive");

        // The selected row is the current measurement; the plot keeps it until it refills.
        w->DBGrid1->setCurrentIndex(w->DBGrid1->model()->index(7, 0));
        QCOMPARE(w->currentRow(LeakageMode::Resistive), 7);
        w->radioTotal->click();
        QCOMPARE(w->DBGrid1->model()->columnCount(), 5);
        for (int c = 0; c < 5; ++c) QVERIFY(!w->DBGrid1->isColumnHidden(c));
    }

    void oscillogramOpensForTheSelectedResistiveRowOnly() {
        Fixture f;
        auto w = f.window();
        QVERIFY(Fixture::pick(w.get(), "AB", "T1", "R"));
        w->btnGRID->click();
        // Total mode: double-clicking does nothing.
        bool opened = false;
        onModal([&opened](QWidget* m) {
            opened = true;
            m->close();
        });
        emit w->DBGrid1->doubleClicked(w->DBGrid1->model()->index(0, 0));
        settle();
        QVERIFY(!opened);

        w->radioResistive->click();
        w->DBGrid1->setCurrentIndex(w->DBGrid1->model()->index(4, 0));
        QString converted;
        onModal([&opened, &converted](QWidget* m) {
            auto* view = qobject_cast<TFormViewData*>(m);
            if (!view) return;
            opened = true;
            converted = view->edtConverted->text();
            view->close();
        });
        emit w->DBGrid1->doubleClicked(w->DBGrid1->model()->index(4, 0));
        QVERIFY(opened);
        QCOMPARE(converted, QStringLiteral("10.0"));  // StdCond of reading 5
    }

    void printWithoutArresterAsksForOne() {
        Fixture f;
        auto w = f.window();
        w->ComboBox1Enter();
        QVERIFY(choose(w->panel->ComboBox1, "AB"));
        w->Preview1->trigger();
        QCOMPARE(f.asked(), QStringList{"An arrester must be chosen"});
        QCOMPARE(f.prompter.asked().front().kind, Prompter::Kind::Confirmation);
        QCOMPARE(f.prompter.asked().front().buttons, std::vector<Prompter::Button>{Prompter::Button::Ok});
        QCOMPARE(w->panel->ComboBox2->count(), 0);
        QCOMPARE(w->panel->ComboBox3->count(), 0);
        // Save and mail say nothing without an arrester.
        w->SaveReport1->trigger();
        w->radioResistive->click();
        w->MailReport1->trigger();
        QCOMPARE(f.prompter.asked().size(), std::size_t{1});
    }

    void mailReportWritesTheFilesIntoTheWorkDirectoryAndHandsThePicturesOn() {
        Fixture f;
        // The current directory is not where the files go: an installed program started from /
        // or from home must leave it alone. (In this portable layout the work directory is the
        // executable's.)
        const QString work = workDirectory(f.context.paths);
        QCOMPARE(work, f.dir.path());
        QTemporaryDir current;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(current.path());
        auto w = f.window();
        QStringList handed;
        w->openMail = [&handed](QWidget*, const QString& p1, const QString& p3) { handed << p1 << p3; };
        w->radioResistive->click();
        QVERIFY(Fixture::pick(w.get(), "AB", "T1", "R"));
        QVERIFY(w->DBChart1->scrollBy(2));
        w->MailReport1->trigger();
        QDir::setCurrent(previous);
        QCOMPARE(f.asked(), QStringList{});
        QCOMPARE(handed.size(), 2);
        QVERIFY(handed[0].startsWith(QStringLiteral("harm1_10200001_")));
        QVERIFY(handed[1].startsWith(QStringLiteral("harm3_10200001_")));
        QCOMPARE(QDir(current.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{});
        QVERIFY(QFile::exists(QDir(work).filePath(QStringLiteral("report.htm"))));
        QVERIFY(QFile::exists(QDir(work).filePath(handed[0])));
        QVERIFY(QFile::exists(QDir(work).filePath(handed[1])));
        // The current measurement is the first one in view: reading 3.
        QFile report(QDir(work).filePath(QStringLiteral("report.htm")));
        QVERIFY(report.open(QIODevice::ReadOnly));
        QVERIFY(report.readAll().contains("<TD>6.0</TD>"));
    }
};

QTEST_MAIN(LeakageWindowTest)
#include "LeakageWindowTest.moc"
