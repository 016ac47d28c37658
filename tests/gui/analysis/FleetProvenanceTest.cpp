// The fleet window tells which sensors' readings rest on maker data that have changed since:
// a warning sign before STAPOSPHA and a tool tip on the row, the texts unchanged.
#include "AnalysisHarness.h"

#include "analysis/FleetTableModel.h"
#include "analysis/ui/Fleetform.h"
#include "db/MakerDataVersion.h"
#include "db/ManufacturerData.h"
#include "db/ReadingSources.h"
#include "db/Statement.h"
#include "evaluation/Reevaluation.h"

#include <QHelpEvent>
#include <QTableView>
#include <QToolTip>

using namespace varnek;
using namespace varnek::analysis;
using namespace varnek::analysis::testing;

namespace {

const QDate kAsOf(2024, 6, 1);

// The harness's table as it was before the maker changed VX-24 (300 µA then); VX-5K's row is the
// same in both.
db::MakerDataVersion earlierVersion(const QString& dir) {
    db::ManufacturerWriter writer;
    std::vector<double> numbers(writer.layout().columnCount() - 1, 1.0);
    numbers[0] = 300;
    writer.addRow(QStringLiteral("VX-24"), numbers);
    numbers[0] = 0;
    writer.addRow(QStringLiteral("VX-00"), numbers);
    numbers[0] = 5000;
    writer.addRow(QStringLiteral("VX-5K"), numbers);
    const QString file = QDir(dir).filePath(QStringLiteral("earlier.DB"));
    writer.save(file, QStringLiteral("pw"), db::ManufacturerKdfLimits::minimum());
    return db::MakerDataVersion::of(*db::ManufacturerData::open(file, QStringLiteral("pw")));
}

int rowOf(QTableView* t, const QString& staPosPha) {
    for (int r = 0; r < t->model()->rowCount(); ++r)
        if (t->model()->index(r, 0).data().toString() == staPosPha) return r;
    return -1;
}

// The tool tip the row shows when the mouse rests on its cell in `column`.
QString toolTipAt(QTableView* t, int row, int column) {
    // The tip of the cell before goes first, as it does when the mouse moves on.
    QToolTip::hideText();
    (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000);
    const QRect cell = t->visualRect(t->model()->index(row, column));
    QHelpEvent rest(QEvent::ToolTip, cell.center(), t->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(t->viewport(), &rest);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// Whether the cell shows the yellow of a warning sign.
bool showsWarningSign(QTableView* t, int row) {
    const QImage picture = t->viewport()->grab(t->visualRect(t->model()->index(row, 0))).toImage();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.red() > 180 && c.green() > 120 && c.blue() < 90) return true;
        }
    return false;
}

}  // namespace

class FleetProvenanceTest : public QObject {
    Q_OBJECT
private slots:
    void supersededSensorsAreMarked() {
        Harness h;
        const auto sensor = [&](std::int64_t id, const char* phase, const char* type, bool recorded) {
            auto r = arrester(id, QStringLiteral("AB"), QStringLiteral("T1"), QString::fromLatin1(phase), QString::fromLatin1(type));
            r.staPosPha = QStringLiteral("AB__T1__%1__").arg(QLatin1String(phase));
            h.addArrester(r);
            h.addResistive(id, minute(60), 45, 50, 312.5);
            if (recorded) {
                const db::ReadingSources sources(*h.db);
                sources.setSaved(id, db::toDbText(minute(60)), sources.record(earlierVersion(h.dir.path()), kUpdated));
            }
        };
        sensor(10500001, "R", "VX-24", true);   // its type's row changed: marked
        sensor(10500002, "S", "VX-5K", true);   // its type's row is the same: not marked
        sensor(10500003, "T", "VX-24", false);  // nobody recorded its maker data: not marked

        const QString hint = FleetTableModel::supersededHint();
        {
            TFormFleet w(h.context, nullptr, {}, kAsOf);
            QVERIFY(user::showActive(&w));
            QTableView* grid = w.gridFleet;
            const int marked = rowOf(grid, QStringLiteral("AB__T1__R__"));
            QVERIFY(marked >= 0);
            for (int c : {0, 6, grid->model()->columnCount() - 1}) QCOMPARE(toolTipAt(grid, marked, c), hint);
            QVERIFY(showsWarningSign(grid, marked));
            for (const char* other : {"AB__T1__S__", "AB__T1__T__"}) {
                const int row = rowOf(grid, QString::fromLatin1(other));
                QVERIFY(row >= 0);
                QVERIFY2(toolTipAt(grid, row, 0).isEmpty(), other);
                QVERIFY2(!showsWarningSign(grid, row), other);
            }
            user::screenshot(&w, QStringLiteral("fleet-superseded"));
            user::click(w.btnClose);
        }

        // Re-evaluated, the sensor rests on the current data: no mark when the window opens again.
        {
            const auto data = db::ManufacturerData::open(h.context.paths.manufacturerFile(), QStringLiteral("pw-gui"));
            Reevaluation(*h.db, *data, [] { return kUpdated.addDays(40); }).apply({});
        }
        TFormFleet w(h.context, nullptr, {}, kAsOf);
        QVERIFY(user::showActive(&w));
        const int row = rowOf(w.gridFleet, QStringLiteral("AB__T1__R__"));
        QVERIFY(toolTipAt(w.gridFleet, row, 0).isEmpty());
        QVERIFY(!showsWarningSign(w.gridFleet, row));
        user::click(w.btnClose);
    }
};

QTEST_MAIN(FleetProvenanceTest)
#include "FleetProvenanceTest.moc"
