// The fleet window on the demo data, acted on as a user does, against `varnek-cli fleet` run on
// the same data directory and day.

#include "UserInput.h"

#include "analysis/FleetHtmlReport.h"
#include "analysis/ui/ArresterPanel.h"
#include "analysis/ui/Fleetform.h"
#include "analysis/ui/Lcmform.h"
#include "widgets/AppContext.h"
#include "widgets/MessageBoxPrompter.h"
#include "base/ProgramSettings.h"
#include "db/Database.h"
#include "db/FleetSyncState.h"
#include "reports/CsvText.h"
#include "reports/PdfText.h"

#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>

using namespace varnek;
using namespace varnek::analysis;
namespace user = varnek::testing::user;

namespace {

const QString kBuildDir = QStringLiteral(VARNEK_BUILD_DIR);
// The demo's history ends a few days before this day.
const QString kAsOf = QStringLiteral("2026-06-30");

// A data directory made by varnek-demo, the real message boxes, and the help topics opened.
struct DemoFixture {
    QTemporaryDir dir;
    QString data;
    std::unique_ptr<ProgramSettings> settings;
    AppContext context;
    std::vector<int> helpOpened;

    DemoFixture() : data(dir.filePath(QStringLiteral("data"))) {
        QProcess demo;
        demo.start(kBuildDir + QStringLiteral("/varnek-demo"), {QStringLiteral("make"), data, QStringLiteral("--end"), kAsOf});
        if (!demo.waitForFinished(60000) || demo.exitCode() != 0)
            qFatal("varnek-demo failed: %s", demo.readAllStandardError().constData());
        context.paths = DataPaths::forDataDir(data, kBuildDir);
        settings = std::make_unique<ProgramSettings>(
            std::make_unique<QSettings>(dir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat),
            kBuildDir + QStringLiteral("/varnek.conf"));
        context.settings = settings.get();
        context.makePrompter = [](QWidget* parent) { return std::make_unique<MessageBoxPrompter>(parent); };
        context.openHelp = [this](QWidget*, int topic) { helpOpened.push_back(topic); };
    }

    // What `varnek-cli fleet` prints on the same data, with its settings kept apart from the user's.
    QByteArray cli(const QStringList& args, const QString& asOf = kAsOf) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        p.setProcessEnvironment(env);
        p.start(kBuildDir + QStringLiteral("/varnek-cli"),
                QStringList{QStringLiteral("--data-dir"), data, QStringLiteral("fleet"), QStringLiteral("--as-of"), asOf} + args);
        if (!p.waitForFinished(30000) || p.exitCode() != 0) qWarning("varnek-cli failed: %s", p.readAllStandardError().constData());
        return p.readAllStandardOutput();
    }
};

// The table as the user reads it: titles, then each row's texts, as CSV lines.
QStringList shownLines(QTableView* t) {
    QAbstractItemModel* m = t->model();
    QStringList titles;
    for (int c = 0; c < m->columnCount(); ++c) titles << m->headerData(c, Qt::Horizontal).toString();
    QStringList lines{reports::csvLine(titles).chopped(1)};
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString();
        lines << reports::csvLine(cells).chopped(1);
    }
    return lines;
}

QStringList csvLines(const QByteArray& csv) { return QString::fromUtf8(csv).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

int column(QTableView* t, const QString& title) {
    for (int c = 0; c < t->model()->columnCount(); ++c)
        if (t->model()->headerData(c, Qt::Horizontal).toString() == title) return c;
    return -1;
}

QStringList columnTexts(QTableView* t, int c) {
    QStringList out;
    for (int r = 0; r < t->model()->rowCount(); ++r) out << t->model()->index(r, c).data().toString();
    return out;
}

int rowOf(QTableView* t, const QString& staPosPha) {
    for (int r = 0; r < t->model()->rowCount(); ++r)
        if (t->model()->index(r, 0).data().toString() == staPosPha) return r;
    return -1;
}

// A click on a column's title, a while after the last one, as a user who looked at the order
// first (two quick clicks are a double click, which sorts once).
bool clickTitle(QTableView* t, int c) {
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QHeaderView* h = t->horizontalHeader();
    t->scrollTo(t->model()->index(0, c));
    user::settle();
    return user::click(h->viewport(), QPoint(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2));
}

QPoint cellCentre(QTableView* t, int row, int c) {
    t->scrollTo(t->model()->index(row, c));
    user::settle();
    return t->visualRect(t->model()->index(row, c)).center();
}

// The colour a cell shows beside its text.
QColor cellColour(QTableView* t, int row, int c) {
    const QRect cell = t->visualRect(t->model()->index(row, c));
    return t->viewport()->grab().toImage().pixelColor(cell.left() + 2, cell.top() + 2);
}

// Numbers in the order shown, ascending or descending, the empty cells after them.
bool numbersSorted(const QStringList& texts, bool ascending) {
    bool emptySeen = false;
    double previous = ascending ? -1e300 : 1e300;
    for (const QString& t : texts) {
        if (t.isEmpty()) {
            emptySeen = true;
            continue;
        }
        if (emptySeen) return false;
        const double v = t.toDouble();
        if (ascending ? v < previous : v > previous) return false;
        previous = v;
    }
    return true;
}


// Back in a window once the window it opened has gone (offscreen the helpers activate it).
bool backIn(QWidget* window) {
    const bool active = QTest::qWaitForWindowActive(window, 5000);
    user::settle();
    return active;
}

// The arrester a leakage current window opened on, as its lists and boxes show it.
struct Opened {
    QString station, location, phase, staPosPha, lastDate;
};

std::function<void(QWidget*)> readLeakageWindow(Opened& opened) {
    return [&opened](QWidget* d) {
        auto* w = qobject_cast<TFormVUD*>(d);
        if (!w) return;
        backIn(w);
        opened = {w->panel->ComboBox1->currentText(), w->panel->ComboBox2->currentText(),
                  w->panel->ComboBox3->currentText(), w->panel->txtArresterSerial->text(), w->txtLastDate->text()};
        user::screenshot(w, QStringLiteral("fleet-leakage-opened"));
        user::click(w->btnClose);
    };
}

}  // namespace

class FleetWindowTest : public QObject {
    Q_OBJECT
private slots:
    // The main path: set the day, read the rows, sort, narrow to a station, open an arrester by
    // double click and by Enter, save the CSV.
    void walk() {
        DemoFixture f;
        TFormFleet w(f.context, nullptr);
        QVERIFY(user::showActive(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("VARNEK-II Fleet health"));
        QCOMPARE(w.dateAsOf->date(), QDate::currentDate());

        // The day, typed over the one shown.
        QVERIFY(user::click(w.dateAsOf));
        QVERIFY(user::key(Qt::Key_A, Qt::ControlModifier));
        QVERIFY(user::type(kAsOf));
        QVERIFY(user::key(Qt::Key_Return));
        QTRY_COMPARE(w.dateAsOf->date(), QDate::fromString(kAsOf, Qt::ISODate));
        QTableView* grid = w.gridFleet;

        // The same rows, columns and texts as the command line, in its order, and its count line.
        const QStringList all = csvLines(f.cli({QStringLiteral("--csv")}));
        QVERIFY(all.size() > 20);
        QTRY_COMPARE(shownLines(grid), all);
        QCOMPARE(w.lblSummary->text(), QString::fromUtf8(f.cli({})).split(QLatin1Char('\n'), Qt::SkipEmptyParts).last());
        user::screenshot(&w, QStringLiteral("fleet-open"));

        // Each status reads in words and shows in its colour.
        const int status = column(grid, QStringLiteral("Status"));
        for (const FleetStatus s : {FleetStatus::Replace, FleetStatus::Watch, FleetStatus::Ok, FleetStatus::NoData}) {
            const int row = static_cast<int>(columnTexts(grid, status).indexOf(statusText(s)));
            QVERIFY2(row >= 0, qPrintable(statusText(s)));
            cellCentre(grid, row, status);
            QCOMPARE(cellColour(grid, row, status).name(), fleetStatusColour(s));
        }

        // Percentages sort as numbers (131.1 after 77.4), the sensors without one last either way;
        // a third click gives the command line's order back.
        const int percent = column(grid, QStringLiteral("Percent (%)"));
        QVERIFY(clickTitle(grid, percent));
        QVERIFY(numbersSorted(columnTexts(grid, percent), true));
        QCOMPARE(columnTexts(grid, percent).filter(QRegularExpression(QStringLiteral("."))).last(), QStringLiteral("131.1"));
        QVERIFY(clickTitle(grid, percent));
        QVERIFY(numbersSorted(columnTexts(grid, percent), false));
        QCOMPARE(columnTexts(grid, percent).first(), QStringLiteral("131.1"));
        user::screenshot(&w, QStringLiteral("fleet-sorted"));
        QVERIFY(clickTitle(grid, percent));
        QCOMPARE(shownLines(grid), all);

        // One station: the command line's rows of that station, and its count line.
        QCOMPARE(user::entries(w.ComboStation).first(), QStringLiteral("All stations"));
        QVERIFY(user::choose(w.ComboStation, QStringLiteral("Ferndale")));
        const QStringList ferndale = csvLines(f.cli({QStringLiteral("--station"), QStringLiteral("Ferndale"), QStringLiteral("--csv")}));
        QCOMPARE(ferndale.size(), 7);
        QCOMPARE(shownLines(grid), ferndale);
        QVERIFY(w.lblSummary->text().startsWith(QStringLiteral("6 sensor(s) as of 2026-06-30")));
        user::screenshot(&w, QStringLiteral("fleet-ferndale"));

        // A double click opens the leakage current window on that arrester, chosen in its lists.
        user::Questions questions;
        Opened opened;
        questions.onDialog(readLeakageWindow(opened));
        const int outlier = rowOf(grid, QStringLiteral("Fer_T1__T__"));
        QVERIFY(outlier >= 0);
        QVERIFY(user::doubleClick(grid->viewport(), cellCentre(grid, outlier, 0)));
        QTRY_COMPARE(opened.staPosPha, QStringLiteral("Fer_T1__T__"));
        QCOMPARE((QStringList{opened.station, opened.location, opened.phase}), (QStringList{"Ferndale", "T1", "T"}));
        QVERIFY(!opened.lastDate.isEmpty());  // its plot is filled

        // Enter on the selected row does the same.
        QVERIFY(backIn(&w));
        opened = {};
        QVERIFY(user::click(grid->viewport(), cellCentre(grid, rowOf(grid, QStringLiteral("Fer_T1__R__")), 0)));
        QVERIFY(user::key(Qt::Key_Return));
        QTRY_COMPARE(opened.staPosPha, QStringLiteral("Fer_T1__R__"));
        QVERIFY(backIn(&w));

        // Back to all stations; the CSV saved is the command line's, byte for byte.
        QVERIFY(user::choose(w.ComboStation, QStringLiteral("All stations")));
        questions.onDialog(user::fileDialogAnswer(f.dir.filePath(QStringLiteral("fleet"))));
        QVERIFY(user::menu(&w, {"Report", "Save CSV"}));
        QFile saved(f.dir.filePath(QStringLiteral("fleet.csv")));
        QTRY_VERIFY(saved.exists());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), f.cli({QStringLiteral("--csv")}));

        // The preview shows the report; Esc closes it.
        QVERIFY(backIn(&w));
        QString previewTitle;
        questions.onDialog([&previewTitle](QWidget* d) {
            (void)QTest::qWaitForWindowActive(d, 5000);
            QTest::qWait(user::realInput() ? 300 : 0);
            user::settle();
            previewTitle = d->windowTitle();
            user::screenshot(d, QStringLiteral("fleet-preview"));
            user::key(Qt::Key_Escape);
        });
        QVERIFY(user::menu(&w, {"Report", "Preview"}));
        QTRY_COMPARE(previewTitle, fleetReportTitle());

        // The printed report as PDF: its title, the day and the rows in words.
        QVERIFY(backIn(&w));
        const QString shots = qEnvironmentVariable("VARNEK_WALK_SHOTS");
        const QString pdf = QDir(shots.isEmpty() ? f.dir.path() : shots).filePath(QStringLiteral("fleet-report"));
        questions.onDialog(user::fileDialogAnswer(pdf));
        QVERIFY(user::menu(&w, {"Report", "Save PDF"}));
        QTRY_VERIFY(QFileInfo::exists(pdf + QStringLiteral(".pdf")));
        const QString printed = reports::test::pdfText(pdf + QStringLiteral(".pdf")).simplified();
        for (const QString& words : {QStringLiteral("Report of fleet health"), QStringLiteral("As of: 2026-06-30"),
                                     QStringLiteral("Mil_T2__T__ 10200354 Millbrook T2 T VX-120 replace 2026-06-26"),
                                     QStringLiteral("Fer_T2__T__ 10200759 Ferndale T2 T VX-96 no data")})
            QVERIFY2(printed.contains(words), qPrintable(words));
        QCOMPARE(questions.unexpected(), QStringList{});

        QVERIFY(backIn(&w));
        QVERIFY(user::click(w.btnClose));
        QTRY_VERIFY(!w.isVisible());
    }

    // A whole day typed over the one shown is judged, also in another year than the shown one; a
    // day after today is refused with a warning and the box goes back to the day judged.
    void wholeDayTypedOverTheBoxIsJudgedAndALaterDayRefused() {
        DemoFixture f;
        TFormFleet w(f.context, nullptr, {}, {}, [] { return QDateTime(QDate(2026, 7, 15), QTime(9, 0)); });
        QVERIFY(user::showActive(&w));
        QCOMPARE(w.dateAsOf->text(), QStringLiteral("2026-07-15"));
        const auto typeOver = [&](const QString& day) {
            QVERIFY(user::click(w.dateAsOf));
            QVERIFY(user::key(Qt::Key_A, Qt::ControlModifier));
            QVERIFY(user::type(day));
            QVERIFY(user::key(Qt::Key_Return));
        };
        const QString summary = [&] {
            return QString::fromUtf8(f.cli({}, QStringLiteral("2025-06-30"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts).last();
        }();
        typeOver(QStringLiteral("2025-06-30"));
        QTRY_COMPARE(w.dateAsOf->text(), QStringLiteral("2025-06-30"));
        QTRY_COMPARE(w.lblSummary->text(), summary);
        QCOMPARE(shownLines(w.gridFleet), csvLines(f.cli({QStringLiteral("--csv")}, QStringLiteral("2025-06-30"))));
        user::screenshot(&w, QStringLiteral("fleet-typed-day"));

        user::Questions questions;
        questions.answer(QStringLiteral("OK"));
        typeOver(QStringLiteral("2026-08-01"));
        QTRY_COMPARE(questions.asked().size(), 1);
        QCOMPARE(questions.texts().front(),
                 QStringLiteral("2026-08-01 is after today (2026-07-15): the arresters are judged as of today or an earlier day."));
        QCOMPARE(questions.asked().front().icon, QMessageBox::Warning);
        QVERIFY(backIn(&w));
        QCOMPARE(w.dateAsOf->text(), QStringLiteral("2025-06-30"));
        QCOMPARE(w.lblSummary->text(), summary);
        QCOMPARE(questions.unexpected(), QStringList{});
    }

    // With a fleet server the count line says how far the figures reach: up to the last sync.
    void countLineSaysWhenThisPcLastSynchronised() {
        DemoFixture f;
        {
            TFormFleet w(f.context, nullptr);
            QVERIFY(user::showActive(&w));
            QVERIFY(!w.lblSummary->text().contains(QStringLiteral("last sync")));  // no server, nothing said
        }
        f.settings->setValue(ProgramSettings::kFleetServerConnection, QStringLiteral("host=fleet.example dbname=fleet"));
        {
            TFormFleet w(f.context, nullptr);
            QVERIFY(user::showActive(&w));
            QVERIFY2(w.lblSummary->text().endsWith(QStringLiteral("; last sync: never")), qPrintable(w.lblSummary->text()));
        }
        {
            const auto db = db::Database::open(f.context.paths.lcmdataDir);
            db::FleetSyncState(*db).setValue(QStringLiteral("last_sync"), QStringLiteral("2026-12-13 10:00:00"));
        }
        TFormFleet w(f.context, nullptr);
        QVERIFY(user::showActive(&w));
        QVERIFY2(w.lblSummary->text().endsWith(QStringLiteral("; last sync: 2026-12-13 10:00:00")), qPrintable(w.lblSummary->text()));
    }

    // The leakage current window keeps its menus and gets "Fleet" after them; its item opens the
    // fleet window, whose F1 opens the fleet topic.
    void reachedFromTheLeakageWindow() {
        DemoFixture f;
        TFormVUD w(f.context, nullptr);
        QVERIFY(user::showActive(&w));
        QStringList titles;
        for (QAction* a : w.menuBar->actions()) titles << user::plain(a->text());
        QCOMPARE(titles, (QStringList{"Report", "Help", "Fleet"}));

        user::Questions questions;
        QString title;
        questions.onDialog([&title](QWidget* d) {
            auto* fleet = qobject_cast<TFormFleet*>(d);
            if (!fleet) return;
            (void)QTest::qWaitForWindowActive(fleet, 5000);
            title = fleet->windowTitle();
            user::click(fleet->gridFleet->viewport(), QPoint(5, 5));
            user::key(Qt::Key_F1);
            user::click(fleet->btnClose);
        });
        QVERIFY(user::menu(&w, {"Fleet", "Fleet health"}));
        QTRY_COMPARE(title, QStringLiteral("VARNEK-II Fleet health"));
        QTRY_COMPARE(f.helpOpened, std::vector<int>{121});
    }
};

QTEST_MAIN(FleetWindowTest)
#include "FleetWindowTest.moc"
