/*
 * Drives the measurement windows as a user would and saves a picture at each step through the
 * save, settle and choose helpers. Each window lives in its own block, so it is destroyed before
 * the next one opens. ok gathers every save result, while an arrester missing from the lists ends
 * the run at once with false. The oscillogram opens modally, so a polling timer captures it from
 * inside the dialog's own event loop.
 */
#include "DataWindowShots.h"

#include "Shots.h"

#include "analysis/LeakageSession.h"
#include "analysis/ui/ArresterPanel.h"
#include "analysis/ui/Fleetform.h"
#include "analysis/ui/Lcmform.h"
#include "analysis/ui/LeakagePlot.h"
#include "analysis/ui/Surgeform.h"
#include "widgets/AppContext.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTextStream>
#include <QTimer>

using namespace varnek;
using namespace varnek::shots;
using namespace varnek::analysis;

namespace {

// Selects station, position and phase in that order; && stops at the first entry missing from its
// list, and choose reports which one.
bool pick(ArresterPanel* panel, const QString& station, const QString& pos, const QString& phase) {
    return choose(panel->ComboBox1, station) && choose(panel->ComboBox2, pos) && choose(panel->ComboBox3, phase);
}

}  // namespace

bool shootDataWindows(const AppContext& context, const QString& out, const QString& station, const QString& pos,
                      const QString& phase) {
    bool ok = true;
    {
        TFormVUD leakage(context, nullptr);
        leakage.show();
        settle();
        leakage.ComboBox1Enter();
        if (!pick(leakage.panel, station, pos, phase)) return false;
        ok &= save(leakage, out, QStringLiteral("leakage-total-plot"));
        leakage.radioResistive->click();
        settle();
        ok &= save(leakage, out, QStringLiteral("leakage-resistive-plot-first"));
        leakage.DBChart1->scrollBy(leakage.DBChart1->pager().lastFirst());
        ok &= save(leakage, out, QStringLiteral("leakage-resistive-plot-last"));
        leakage.btnGRID->click();
        settle();
        const int rows = leakage.DBGrid1->model()->rowCount();
        // Selecting the last row decides what btnView opens below; with no rows, nothing is
        // selected.
        if (rows > 0) leakage.DBGrid1->selectRow(rows - 1);
        ok &= save(leakage, out, QStringLiteral("leakage-resistive-table"));
        // The oscillogram of the selected (latest) reading opens modally: grab it from inside, once
        // it is there.
        QTimer poll;
        bool shot = false;
        // The shot flag makes the capture happen only once, even though the timer keeps firing
        // while the dialog closes.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || shot) return;
            shot = true;
            settle();
            ok &= save(*w, out, QStringLiteral("oscillogram"));
            w->close();
        });
        poll.start(50);
        // click returns only after the modal dialog has ended, so the timer must already be
        // running and is stopped only afterwards.
        leakage.btnView->click();
        poll.stop();
        if (!shot) {
            QTextStream(stderr) << "the oscillogram did not open\n";
            ok = false;
        }
    }
    {
        TFormSurge surge(context, nullptr);
        surge.show();
        settle();
        surge.ComboBox1Enter();
        if (!pick(surge.panel, station, pos, phase)) return false;
        ok &= save(surge, out, QStringLiteral("surge-window"));
    }
    {
        TFormFleet fleet(context, nullptr);
        // The fleet window needs no arrester and is saved without any selection; save shows it
        // first.
        ok &= save(fleet, out, QStringLiteral("fleet-window"));
    }
    return ok;
}
