#include "AnalysisHarness.h"

#include "analysis/ui/ArresterPanel.h"
#include "analysis/ui/Surgeform.h"
#include "reports/ReportFormat.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

using namespace varnek;
using namespace varnek::analysis;
using namespace varnek::analysis::testing;

namespace {

struct Fixture : Harness {
    Fixture() {
        addArrester(arrester(10200001, "O'Hare", "T1", "R"));
        addArrester(arrester(10200002, "O'Hare", "T1", "S", "VX-00"));
        addArrester(arrester(10200003, "ZW", "L1", "T", "VX-5K"));
        addSurge(10200001, minute(5), 10, 1);
        addSurge(10200001, minute(5), 1000, 2);  // same time: listed first
        addSurge(10200001, minute(2), 250, 3);
        addSurge(10200001, minute(9), 10000, 4);
        addSurge(10200001, kUpdated, 100, 5);  // at UPDATED: not shown
    }

    std::unique_ptr<TFormSurge> window() {
        auto w = std::make_unique<TFormSurge>(context, nullptr);
        if (!user::showActive(w.get())) qWarning("the window did not get the keyboard");
        return w;
    }

    static bool pick(TFormSurge* w, const QString& station, const QString& pos, const QString& phase) {
        return user::choose(w->panel->ComboBox1, station) && user::choose(w->panel->ComboBox2, pos) &&
               user::choose(w->panel->ComboBox3, phase);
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

// The darkest grey level drawn in a picture: text drawn in the normal text colour is near black,
// greyed text is not.
int darkest(const QImage& picture) {
    int level = 255;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) level = std::min(level, qGray(picture.pixel(x, y)));
    return level;
}

}  // namespace

class SurgeWindowTest : public QObject {
    Q_OBJECT
private slots:
    // The main path: choose an arrester, read its surges and class counts, preview the report.
    void walk() {
        Fixture f;
        auto w = f.window();
        QCOMPARE(w->windowTitle(), QStringLiteral("VARNEK-II Surge data"));
        QCOMPARE(user::entries(w->panel->ComboBox1), (QStringList{"O'Hare", "ZW"}));
        QVERIFY(user::choose(w->panel->ComboBox1, "O'Hare"));
        QCOMPARE(user::entries(w->panel->ComboBox2), QStringList{"T1"});
        QVERIFY(user::choose(w->panel->ComboBox2, "T1"));
        QCOMPARE(user::entries(w->panel->ComboBox3), (QStringList{"R", "S"}));
        QVERIFY(user::choose(w->panel->ComboBox3, "R"));
        QCOMPARE(w->panel->txtType->text(), QStringLiteral("VX-24"));
        QCOMPARE(column(w->DBGrid1, 0), (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(column(w->DBGrid1, 1).front(), reports::dateTimeText(minute(2)));
        QCOMPARE(column(w->DBGrid1, 2), (QStringList{"250", "1000-4999", "10-99", ">10000"}));
        QCOMPARE(lines(w->lstClasses),
                 (QStringList{"10-99" + QString(22, ' ') + "1", "100-999" + QString(18, ' ') + "0",
                              "1000-4999" + QString(14, ' ') + "1", "5000-9999" + QString(14, ' ') + "0",
                              ">10000" + QString(19, ' ') + "1"}));
        user::screenshot(w.get(), QStringLiteral("surge"));

        user::Questions questions;
        QCOMPARE(previewTitleFromReportMenu(w.get(), questions, QStringLiteral("surge-preview")), QStringLiteral("Report of surge counter data"));
        QCOMPARE(questions.unexpected(), QStringList{});

        waitUntilShown(w.get());  // back in the window once the preview has gone
        QVERIFY(user::click(w->btnClose));
        QTRY_VERIFY(!w->isVisible());
    }

    // A panel laid out from the bar's top edge covered the bar: a click on "Report" or "Help" went
    // to the panel.
    void reportAndHelpMenusOpenWithTheMouse() {
        Fixture f;
        auto w = f.window();
        QVERIFY(user::menuItemEnabled(w.get(), "Report", "Preview"));
        QVERIFY(user::menu(w.get(), {"Help", "Show help"}));
        QCOMPARE(f.helpOpened, std::vector<int>{10});
    }

    // Another station keeps the list until a phase is chosen; reports ask for an arrester
    // meanwhile.
    void anotherStationKeepsTheListUntilAPhaseIsChosen() {
        Fixture f;
        auto w = f.window();
        QVERIFY(Fixture::pick(w.get(), "O'Hare", "T1", "R"));
        QVERIFY(user::choose(w->panel->ComboBox1, "ZW"));
        QCOMPARE(user::entries(w->panel->ComboBox3), QStringList{});
        QCOMPARE(w->DBGrid1->model()->rowCount(), 4);
        QCOMPARE(w->panel->txtType->text(), QStringLiteral("VX-24"));

        user::Questions questions;
        questions.answer(QStringLiteral("OK"));
        QVERIFY(user::menu(w.get(), {"Report", "Save"}));
        QTRY_COMPARE(questions.texts(), QStringList{"An arrester must be chosen"});
        QCOMPARE(questions.asked().front().icon, QMessageBox::Information);
        QCOMPARE(user::entries(w->panel->ComboBox2), QStringList{});
    }

    // The class counts are there to be read: not greyed like a disabled list.
    void classCountsDoNotLookDisabled() {
        Fixture f;
        auto w = f.window();
        QVERIFY(Fixture::pick(w.get(), "O'Hare", "T1", "R"));
        const int text = darkest(w->lstClasses->grab().toImage());
        QLabel* heading = nullptr;
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->text() == QStringLiteral("Accumulated impulse data")) heading = l;
        QVERIFY(heading);
        const int label = darkest(heading->grab().toImage());
        QVERIFY2(text <= label + 40, qPrintable(QStringLiteral("counts drawn at grey %1, labels at %2").arg(text).arg(label)));
        // Still out of the user's hands: a click selects nothing.
        QVERIFY(user::click(w->lstClasses));
        QCOMPARE(w->lstClasses->selectedItems().size(), 0);
    }
};

QTEST_MAIN(SurgeWindowTest)
#include "SurgeWindowTest.moc"
