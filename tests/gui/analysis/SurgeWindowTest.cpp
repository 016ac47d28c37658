#include "AnalysisHarness.h"

#include "analysis/SurgeGridModel.h"
#include "analysis/SurgeSession.h"
#include "analysis/ui/ArresterPanel.h"
#include "analysis/ui/Surgeform.h"
#include "reports/ReportFormat.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>

using namespace varnek;
using namespace varnek::analysis;
using namespace varnek::analysis::testing;

namespace {

struct Fixture : Harness {
    Fixture() {
        addArrester(arrester(10200001, "O'Hare", "T1", "R"));
        addArrester(arrester(10200002, "O'Hare", "T1", "S"));
        addSurge(10200001, minute(5), 10, 1);
        addSurge(10200001, minute(5), 1000, 2);  // same time: listed first
        addSurge(10200001, minute(2), 250, 3);
        addSurge(10200001, minute(9), 10000, 4);
        addSurge(10200001, kUpdated, 100, 5);  // at UPDATED: not shown
    }

    std::unique_ptr<TFormSurge> window() {
        auto w = std::make_unique<TFormSurge>(context, nullptr);
        w->show();
        if (!QTest::qWaitForWindowActive(w.get())) w->activateWindow();
        return w;
    }
};

QStringList column(QTableView* t, int c) {
    QStringList out;
    for (int r = 0; r < t->model()->rowCount(); ++r) out << t->model()->index(r, c).data().toString();
    return out;
}

QStringList lines(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

}  // namespace

class SurgeWindowTest : public QObject {
    Q_OBJECT
private slots:
    void captionMenusAndEmptyStart() {
        Fixture f;
        auto w = f.window();
        QCOMPARE(w->windowTitle(), QStringLiteral("VARNEK-II Surge data"));
        QStringList menus;
        for (QAction* a : w->menuBar->actions()) menus << a->text();
        QCOMPARE(menus, (QStringList{"&Report", "&Help"}));
        QStringList report;
        for (QAction* a : w->menuBar->actions().front()->menu()->actions()) report << a->text();
        QCOMPARE(report, (QStringList{"&Preview", "P&rint", "&Save"}));
        QStringList help;
        for (QAction* a : w->menuBar->actions().back()->menu()->actions()) help << a->text();
        QCOMPARE(help, (QStringList{"&About", "&Show help"}));
        w->menuBar->actions().back()->menu()->actions().back()->trigger();
        QCOMPARE(f.helpOpened, std::vector<int>{10});
        QVERIFY(w->DBGrid1->horizontalHeader()->isHidden());
        QVERIFY(!w->lstClasses->isEnabled());
        QCOMPARE(items(w->panel->ComboBox1), QStringList{"O'Hare"});
    }

    void phaseShowsTheSurgeListAndTheClassCounts() {
        Fixture f;
        auto w = f.window();
        QVERIFY(choose(w->panel->ComboBox1, "O'Hare"));
        QCOMPARE(items(w->panel->ComboBox2), QStringList{"T1"});
        QVERIFY(choose(w->panel->ComboBox2, "T1"));
        QCOMPARE(items(w->panel->ComboBox3), (QStringList{"R", "S"}));
        QVERIFY(choose(w->panel->ComboBox3, "R"));
        QCOMPARE(w->panel->txtType->text(), QStringLiteral("VX-24"));
        QCOMPARE(column(w->DBGrid1, 0), (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(column(w->DBGrid1, 1).front(), reports::dateTimeText(minute(2)));
        QCOMPARE(column(w->DBGrid1, 2), (QStringList{"250", "1000-4999", "10-99", ">10000"}));
        QVERIFY(w->DBGrid1->isColumnHidden(SurgeGridModel::kHiddenColumn));
        QCOMPARE(w->DBGrid1->columnWidth(1), 140);
        QCOMPARE(lines(w->lstClasses),
                 (QStringList{"10-99" + QString(22, ' ') + "1", "100-999" + QString(18, ' ') + "0",
                              "1000-4999" + QString(14, ' ') + "1", "5000-9999" + QString(14, ' ') + "0",
                              ">10000" + QString(19, ' ') + "1"}));
        saveShot(w.get(), "surge");

        // Another station keeps the list until a phase is chosen.
        QVERIFY(choose(w->panel->ComboBox1, "O'Hare"));
        QCOMPARE(w->panel->ComboBox3->count(), 0);
        QCOMPARE(w->DBGrid1->model()->rowCount(), 4);
        QVERIFY(choose(w->panel->ComboBox2, "T1"));
        QVERIFY(choose(w->panel->ComboBox3, "S"));
        QCOMPARE(w->DBGrid1->model()->rowCount(), 0);
        QCOMPARE(lines(w->lstClasses).front(), "10-99" + QString(22, ' ') + "0");
    }

    void reportWithoutArresterAsksForOne() {
        Fixture f;
        auto w = f.window();
        QVERIFY(choose(w->panel->ComboBox1, "O'Hare"));
        for (QAction* a : {w->Preview1, w->Print1, w->Save1}) a->trigger();
        QCOMPARE(f.asked(), QStringList(3, QStringLiteral("An arrester must be chosen")));
        QCOMPARE(f.prompter.asked().front().kind, Prompter::Kind::Information);
        QCOMPARE(w->panel->ComboBox2->count(), 0);
    }
};

QTEST_MAIN(SurgeWindowTest)
#include "SurgeWindowTest.moc"
