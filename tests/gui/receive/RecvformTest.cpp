#include "transceiver/ui/Recvform.h"

#include "SensorRecord.h"
#include "SimProcess.h"
#include "UserInput.h"

#include "widgets/AppContext.h"
#include "widgets/ContextHelp.h"
#include "widgets/MessageBoxPrompter.h"
#include "base/ProgramSettings.h"
#include "db/ArresterTable.h"
#include "db/Database.h"
#include "transceiver/MemoryStream.h"
#include "transceiver/ReceiveSession.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace varnek;
using namespace varnek::testing;

namespace {

struct Harness {
    QTemporaryDir dir;
    std::vector<int> helpOpened;
    std::unique_ptr<ProgramSettings> settings;
    AppContext context;

    Harness() {
        context.paths = DataPaths::forDataDir(dir.path(), QStringLiteral(VARNEK_BUILD_DIR));
        context.makePrompter = [this](QWidget* parent) {
            return std::make_unique<MessageBoxPrompter>(parent, context.openHelp);
        };
        context.openHelp = [this](QWidget*, int topic) { helpOpened.push_back(topic); };
    }

    // Settings whose transceiver port is `port`, with the shipped defaults behind them.
    void usePort(const QString& port) {
        settings = std::make_unique<ProgramSettings>(
            std::make_unique<QSettings>(dir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat),
            QStringLiteral(VARNEK_BUILD_DIR "/varnek.conf"));
        settings->setValue(ProgramSettings::kTransceiverPort, port);
        context.settings = settings.get();
        context.paths.manufacturerDir = QStringLiteral(VARNEK_BUILD_DIR "/manufacturerdb");
    }
};

// A transceiver on a slow line: it answers the start command, then holds its answer to the next
// one until the test lets it go, and ends the dialogue with U. The link waits on the window's
// worker meanwhile.
struct HeldTransceiver {
    std::atomic<bool> waiting{false};
    std::atomic<bool> released{false};

    std::unique_ptr<ByteStream> stream() {
        auto memory = std::make_unique<MemoryStream>();
        memory->setResponder([this](std::span<const std::uint8_t> command) {
            if (command.size() > 1 && command[1] == 'G')
                return std::vector<MemoryStream::Chunk>{{replyFrame(Bytes{'G'}, true), 0}};
            if (!waiting.exchange(true))
                while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return std::vector<MemoryStream::Chunk>{{replyFrame(Bytes{'U'}, true), 0}};
        });
        return memory;
    }
    void release() { released = true; }
};

// Rows the user sees with a reading or surges received in order ("OK" in columns 1 to 3).
int rowsWithReadings(const QAbstractItemModel* model) {
    int rows = 0;
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 1; c <= 3; ++c)
            if (model->index(r, c).data().toString() == QStringLiteral("OK")) {
                ++rows;
                break;
            }
    return rows;
}

QString discardQuestion(int unsaved) {
    return unsaved == 1 ? QStringLiteral("1 received reading is not saved. Close and discard it?")
                        : QStringLiteral("%1 received readings are not saved. Close and discard them?").arg(unsaved);
}

// Registers sensor 10500002 at AB/T1/S, its registration last changed at `updated`.
void registerSensor(const AppContext& context, const QDateTime& updated) {
    auto db = db::Database::open(context.paths.lcmdataDir);
    db::ArresterRecord r = varnek::test::SensorRecord(10500002).at(QStringLiteral("AB"), QStringLiteral("T1"), QStringLiteral("S"));
    r.sysVoltage = 0;
    r.updated = updated;
    db::ArresterTable(*db).insert(r);
}

// "Request Data" with OK for the sensor the scenario does not register; true once the download
// has ended and its messages are answered.
bool downloaded(TFormRecv& form, user::Questions& questions) {
    questions.answer(QStringLiteral("OK"));
    user::click(form.btnRequest);
    return QTest::qWaitFor([&] { return form.btnRequest->isEnabled() && !QApplication::activeModalWidget(); }, 20000);
}

// Answers nothing: the adapter cannot be opened.
std::unique_ptr<ByteStream> absentAdapter() {
    auto stream = std::make_unique<MemoryStream>();
    stream->setRefuseOpen(true);
    return stream;
}

}  // namespace

class RecvformTest : public QObject {
    Q_OBJECT
private slots:
    void captionsHintsAndHelp();
    void gridShowsFourColumnsAndHidesTwo();
    void noAdapterWarnsAndLeavesOneEmptyRow();
    void closingIsRefusedWhileTheDialogueRuns();
    void receivesFromTheSimulatorAndSavesWithTheNote();
    void aSaveTheDatabaseRefusesIsToldAndTheRowStays();
    void closingWithUnsavedReadingsAsksFirst();
    void theGridStartsOnAReceivedRowAndShowsWholeTexts();
    void aReadingThatWillNotBeShownIsMarkedAndTold();
    void walkRequestWithCloseAskedMeanwhile();
    void tabLeavesTheGrid();
};

void RecvformTest::captionsHintsAndHelp() {
    Harness h;
    TFormRecv form(h.context, nullptr, absentAdapter());
    QVERIFY(user::showActive(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("VARNEK-II Receive data from transceiver"));
    QCOMPARE(form.lblInformation->text(), QStringLiteral("Information of measured arresters"));
    QCOMPARE(form.lblNote->text(), QStringLiteral("Add note (optional) to selected arrester(s)"));
    QCOMPARE(form.btnRequest->text(), QStringLiteral("Request Data"));
    QCOMPARE(form.btnRequest->toolTip(), QStringLiteral("Request data from transceiver"));
    QCOMPARE(form.btnSave->text(), QStringLiteral("Save"));
    QCOMPARE(form.btnSave->toolTip(), QStringLiteral("Save selected measurement"));
    QCOMPARE(form.btnClose->text(), QStringLiteral("Close"));
    QCOMPARE(form.txtNote->maxLength(), 20);
    QCOMPARE(form.txtNote->toolTip(),
             QStringLiteral("Measurement note for resistive and total leakage current, optional and maximum 20 characters"));
    user::click(form.txtNote);
    user::type(QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    QCOMPARE(form.txtNote->text(), QStringLiteral("abcdefghijklmnopqrst"));
    QCOMPARE(form.ProgressBar1->minimum(), 0);
    QCOMPARE(form.ProgressBar1->maximum(), 400);

    QCOMPARE(helpContextOf(&form), 8);
    QCOMPARE(helpContextOf(form.StringGrid1), 6);
    QCOMPARE(helpContextOf(form.btnSave), 8);
    const QList<QAction*> menus = form.MainMenu->actions();
    QCOMPARE(menus.size(), 1);
    QCOMPARE(menus[0]->text(), QStringLiteral("&Help"));
    const QList<QAction*> items = menus[0]->menu()->actions();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0]->text(), QStringLiteral("About"));
    QCOMPARE(items[1]->text(), QStringLiteral("&Show help"));
    QCOMPARE(items[1]->shortcut(), QKeySequence(Qt::Key_F1));
    QVERIFY(user::menu(&form, {QStringLiteral("Help"), QStringLiteral("Show help")}));
    QCOMPARE(h.helpOpened, std::vector<int>{8});
    // F1 in a control gives the window's topic too: the help menu owns the key.
    user::key(Qt::Key_F1);
    QCOMPARE(h.helpOpened, (std::vector<int>{8, 8}));
}

void RecvformTest::gridShowsFourColumnsAndHidesTwo() {
    Harness h;
    TFormRecv form(h.context, nullptr, absentAdapter());
    QVERIFY(user::showActive(&form));
    QTableView* grid = form.StringGrid1;
    QCOMPARE(grid->width(), 448);
    QCOMPARE(grid->model()->columnCount(), 6);
    const QStringList headers{QStringLiteral("Arrester identification"), QStringLiteral("Resistive leakage"),
                              QStringLiteral("Total leakage"), QStringLiteral("Surge Counter"), QString(), QString()};
    for (int c = 0; c < 6; ++c) {
        QCOMPARE(grid->model()->headerData(c, Qt::Horizontal).toString(), headers[c]);
        QCOMPARE(grid->columnWidth(c), 110);
    }
    QCOMPARE(grid->verticalHeader()->defaultSectionSize(), 18);
    QVERIFY(grid->horizontalHeader()->isVisible());
    QCOMPARE(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    // Columns 0 to 3 lie in view, 4 and 5 beyond its right edge.
    const int visible = grid->viewport()->width();
    QVERIFY(grid->columnViewportPosition(3) < visible);
    QVERIFY(grid->columnViewportPosition(4) + 10 >= visible);
    QCOMPARE(grid->model()->rowCount(), 1);
}

void RecvformTest::noAdapterWarnsAndLeavesOneEmptyRow() {
    Harness h;
    TFormRecv form(h.context, nullptr, absentAdapter());
    QVERIFY(user::showActive(&form));
    user::Questions questions;
    questions.answer(QStringLiteral("OK"));
    user::click(form.btnRequest);
    QTRY_COMPARE(questions.texts(), QStringList{QStringLiteral("No VARNEK-II transceiver present")});
    QCOMPARE(questions.asked()[0].icon, QMessageBox::Warning);
    QCOMPARE(questions.unexpected(), QStringList{});
    QCOMPARE(form.StringGrid1->model()->rowCount(), 1);
    for (int c = 0; c < 6; ++c) QVERIFY(form.StringGrid1->model()->index(0, c).data().toString().isEmpty());
    QVERIFY(form.StringGrid1->isVisible());
    QVERIFY(form.btnRequest->isEnabled());
    QCOMPARE(form.ProgressBar1->value(), 0);
}

void RecvformTest::closingIsRefusedWhileTheDialogueRuns() {
    Harness h;
    HeldTransceiver transceiver;
    TFormRecv form(h.context, nullptr, transceiver.stream());
    QVERIFY(user::showActive(&form));
    user::click(form.btnRequest);
    // The click came back while the link still waits: the window is not held inside it.
    QTRY_VERIFY(transceiver.waiting);
    QVERIFY(form.session().isRunning());
    QVERIFY(!form.StringGrid1->isVisible());
    QVERIFY(!form.btnRequest->isEnabled());
    // The window manager's close reaches the window while the link waits.
    user::closeFromTitleBar(&form);
    user::key(Qt::Key_Escape);
    QVERIFY(form.isVisible());
    transceiver.release();
    QTRY_VERIFY(form.StringGrid1->isVisible());
    QVERIFY(form.isVisible());
    QVERIFY(form.btnRequest->isEnabled());
    user::closeFromTitleBar(&form);
    QTRY_VERIFY(!form.isVisible());
}

void RecvformTest::receivesFromTheSimulatorAndSavesWithTheNote() {
    varnek::test::SimProcess sim({QStringLiteral("--scenario"), QStringLiteral(VARNEK_RECEIVE_DATA_DIR "/three-sensors.json")});
    QVERIFY(!sim.devicePath().isEmpty());
    Harness h;
    h.usePort(sim.devicePath());
    registerSensor(h.context, QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    TFormRecv form(h.context, nullptr);
    QVERIFY(user::showActive(&form));
    int highest = 0;
    connect(form.ProgressBar1, &QProgressBar::valueChanged, [&](int v) { highest = std::max(highest, v); });

    user::Questions questions;
    QVERIFY(downloaded(form, questions));
    QCOMPARE(questions.texts(), QStringList{QStringLiteral("Sensor ID not in database")});
    QAbstractItemModel* model = form.StringGrid1->model();
    QCOMPARE(model->rowCount(), 4);
    QVERIFY(highest >= 40);
    QCOMPARE(form.ProgressBar1->value(), 0);
    // The unregistered sensors still get their rows; their readings cannot be evaluated.
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("NOT RECOGNIZED"));
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("AB__T1__S__"));
    QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("OK"));
    QCOMPARE(model->index(1, 3).data().toString(), QStringLiteral("OK"));
    QCOMPARE(model->index(1, 5).data().toString(), QStringLiteral("2"));

    QTableView* grid = form.StringGrid1;
    user::click(grid->viewport(), grid->visualRect(model->index(1, 0)).center());
    user::click(form.txtNote);
    user::type(QStringLiteral("window note"));
    questions.answer(QStringLiteral("Yes"));
    user::click(form.btnSave);
    QTRY_COMPARE(questions.texts().last(), QStringLiteral("Do you want to save the measured arrester?"));
    user::screenshot(&form, QStringLiteral("receive-saved"));
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->index(1, 4).data().toString(), QStringLiteral("10500003"));
    QCOMPARE(model->index(1, 5).data().toString(), QStringLiteral("3"));
    auto db = db::Database::open(h.context.paths.lcmdataDir);
    QCOMPARE(db->count(db::Table::LCData), 1);
    QCOMPARE(db->count(db::Table::Surge2), 8);
    {
        db::Statement q = db->prepare(QStringLiteral("SELECT Note FROM LCDATA"));
        QVERIFY(q.step());
        QCOMPARE(q.text(0), QStringLiteral("window note"));
    }

    QCOMPARE(questions.unexpected(), QStringList{});
    // The rows not saved are given up on purpose.
    const int unsaved = rowsWithReadings(model);
    if (unsaved > 0) questions.answer(QStringLiteral("Yes"));
    user::click(form.btnClose);
    QTRY_VERIFY(!form.isVisible());
    if (unsaved > 0) QCOMPARE(questions.texts().last(), discardQuestion(unsaved));
    QCOMPARE(db->count(db::Table::Surge2Temp), 0);
    QCOMPARE(db->count(db::Table::LCDataTemp), 0);
}

// The database refuses the save (here a trigger stands in for a full disk): the user reads the
// engine's reason, and the row stays in the grid with its readings, to be saved again.
void RecvformTest::aSaveTheDatabaseRefusesIsToldAndTheRowStays() {
    varnek::test::SimProcess sim({QStringLiteral("--scenario"), QStringLiteral(VARNEK_RECEIVE_DATA_DIR "/three-sensors.json")});
    QVERIFY(!sim.devicePath().isEmpty());
    Harness h;
    h.usePort(sim.devicePath());
    registerSensor(h.context, QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    auto db = db::Database::open(h.context.paths.lcmdataDir);
    TFormRecv form(h.context, nullptr);
    QVERIFY(user::showActive(&form));
    user::Questions questions;
    QVERIFY(downloaded(form, questions));
    QAbstractItemModel* model = form.StringGrid1->model();
    QCOMPARE(model->rowCount(), 4);

    db->exec(QStringLiteral("CREATE TRIGGER lcdata.refuse BEFORE INSERT ON LCDATA "
                            "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    QTableView* grid = form.StringGrid1;
    user::click(grid->viewport(), grid->visualRect(model->index(1, 0)).center());
    questions.answer(QStringLiteral("Yes")).answer(QStringLiteral("OK"));
    user::click(form.btnSave);
    QTRY_COMPARE(questions.texts().size(), 3);
    QCOMPARE(questions.texts()[1], QStringLiteral("Do you want to save the measured arrester?"));
    QVERIFY2(questions.texts()[2].contains(QStringLiteral("database or disk is full")), qPrintable(questions.texts()[2]));
    QCOMPARE(questions.asked()[2].icon, QMessageBox::Critical);
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("AB__T1__S__"));
    QCOMPARE(db->count(db::Table::LCData), 0);
    QCOMPARE(db->count(db::Table::LCDataTemp), 1);

    // Once the disk has room again the same row saves.
    db->exec(QStringLiteral("DROP TRIGGER lcdata.refuse"));
    user::click(grid->viewport(), grid->visualRect(model->index(1, 0)).center());
    questions.answer(QStringLiteral("Yes"));
    user::click(form.btnSave);
    QTRY_COMPARE(model->rowCount(), 3);
    QCOMPARE(db->count(db::Table::LCData), 1);
    QCOMPARE(questions.unexpected(), QStringList{});
}

// Closing a grid with readings not yet saved asks first; Enter and Esc keep the window (and the
// readings), Yes closes and discards them. A grid with nothing unsaved closes as it always did.
void RecvformTest::closingWithUnsavedReadingsAsksFirst() {
    varnek::test::SimProcess sim({QStringLiteral("--scenario"), QStringLiteral(VARNEK_RECEIVE_DATA_DIR "/three-sensors.json")});
    QVERIFY(!sim.devicePath().isEmpty());
    Harness h;
    h.usePort(sim.devicePath());
    registerSensor(h.context, QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    TFormRecv form(h.context, nullptr);
    QVERIFY(user::showActive(&form));
    user::Questions questions;
    QVERIFY(downloaded(form, questions));
    const int unsaved = rowsWithReadings(form.StringGrid1->model());
    QVERIFY(unsaved > 0);

    for (const QString& answer : {QStringLiteral("Esc"), QStringLiteral("Enter"), QStringLiteral("No")}) {
        questions.answer(answer);
        user::click(form.btnClose);
        QTRY_COMPARE(questions.texts().value(questions.texts().size() - 1), discardQuestion(unsaved));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(questions.asked().last().defaultButton, QStringLiteral("No"));
        QVERIFY2(form.isVisible(), qPrintable(answer));
    }
    auto db = db::Database::open(h.context.paths.lcmdataDir);
    QVERIFY(db->count(db::Table::LCDataTemp) > 0);

    questions.answer(QStringLiteral("Yes"));
    user::closeFromTitleBar(&form);
    QTRY_VERIFY(!form.isVisible());
    QCOMPARE(questions.texts().last(), discardQuestion(unsaved));
    QCOMPARE(db->count(db::Table::LCDataTemp), 0);
    QCOMPARE(questions.unexpected(), QStringList{});
}

// After a download the first received row is the selected one, so "Save" saves it rather than
// saying that nothing is selected; the columns start at their width, the user may widen them, and
// a text cut short shows whole in its tool tip.
void RecvformTest::theGridStartsOnAReceivedRowAndShowsWholeTexts() {
    varnek::test::SimProcess sim({QStringLiteral("--scenario"), QStringLiteral(VARNEK_RECEIVE_DATA_DIR "/three-sensors.json")});
    QVERIFY(!sim.devicePath().isEmpty());
    Harness h;
    h.usePort(sim.devicePath());
    registerSensor(h.context, QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    TFormRecv form(h.context, nullptr);
    QVERIFY(user::showActive(&form));
    QTableView* grid = form.StringGrid1;
    QVERIFY(grid->selectionModel()->selectedRows().isEmpty());
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(), QStringLiteral("Arrester identification"));

    user::Questions questions;
    QVERIFY(downloaded(form, questions));
    QAbstractItemModel* model = grid->model();
    // The first row with something received in order ("OK"), not the empty row the download ended on.
    int firstReceived = -1;
    for (int r = 0; r < model->rowCount() && firstReceived < 0; ++r)
        for (int c = 1; c <= 3; ++c)
            if (model->index(r, c).data().toString() == QStringLiteral("OK")) firstReceived = r;
    QVERIFY(firstReceived >= 0 && firstReceived < model->rowCount() - 1);
    const QModelIndexList selected = grid->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected[0].row(), firstReceived);
    QCOMPARE(model->index(1, 0).data(Qt::ToolTipRole).toString(), model->index(1, 0).data().toString());

    // The edge between the first two headers, dragged 60 pixels to the right.
    QHeaderView* header = grid->horizontalHeader();
    const QPoint edge(header->sectionViewportPosition(1) - 1, header->height() / 2);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(header->viewport(), edge + QPoint(30, 0));
    QTest::mouseMove(header->viewport(), edge + QPoint(60, 0));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, edge + QPoint(60, 0));
    QTRY_VERIFY(grid->columnWidth(0) > 150);

    questions.answer(QStringLiteral("Yes"));
    user::click(form.btnSave);
    QTRY_COMPARE(questions.texts().value(1), QStringLiteral("Do you want to save the measured arrester?"));
    QTRY_COMPARE(model->rowCount(), 3);
    const auto db = db::Database::open(h.context.paths.lcmdataDir);
    QVERIFY(db->count(db::Table::LCData) + db->count(db::Table::TotalLeakage) + db->count(db::Table::Surge2) > 0);
    QCOMPARE(questions.unexpected(), QStringList{});
}

// A sensor registered (or changed) after its reading was taken: the reading is stored, but its
// history starts later, so no window would show it. The grid marks the row before saving, and
// "Save" says so in plain words.
void RecvformTest::aReadingThatWillNotBeShownIsMarkedAndTold() {
    varnek::test::SimProcess sim({QStringLiteral("--scenario"), QStringLiteral(VARNEK_RECEIVE_DATA_DIR "/three-sensors.json")});
    QVERIFY(!sim.devicePath().isEmpty());
    Harness h;
    h.usePort(sim.devicePath());
    // The transceiver stamps its readings with the present moment; the registration is later.
    const QDateTime later = QDateTime::currentDateTime().addDays(1);
    registerSensor(h.context, QDateTime(later.date(), QTime(later.time().hour(), later.time().minute())));
    TFormRecv form(h.context, nullptr);
    QVERIFY(user::showActive(&form));
    user::Questions questions;
    QVERIFY(downloaded(form, questions));
    QAbstractItemModel* model = form.StringGrid1->model();
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("AB__T1__S__"));
    QVERIFY2(model->index(1, 1).data(Qt::ToolTipRole).toString().contains(QStringLiteral("will be stored, but not shown")),
             qPrintable(model->index(1, 1).data(Qt::ToolTipRole).toString()));
    // The row is marked where the user sees it, the others are not (compared while another row
    // is the selected one).
    QTableView* view = form.StringGrid1;
    user::click(view->viewport(), view->visualRect(model->index(2, 0)).center());
    const QImage shot = form.StringGrid1->viewport()->grab().toImage();
    const auto colourAt = [&](int row) {
        const QRect cell = form.StringGrid1->visualRect(model->index(row, 2));
        return shot.pixelColor(cell.right() - 3, cell.center().y());
    };
    QVERIFY(colourAt(1) != colourAt(0));
    QVERIFY2(colourAt(1).red() > colourAt(1).blue() + 40, qPrintable(colourAt(1).name()));

    user::click(view->viewport(), view->visualRect(model->index(1, 0)).center());
    questions.answer(QStringLiteral("Yes")).answer(QStringLiteral("OK"));
    user::click(form.btnSave);
    QTRY_COMPARE(questions.texts().size(), 3);
    QVERIFY2(questions.texts()[2].startsWith(QStringLiteral("Stored, but not shown: this reading was taken no later than the "
                                                            "last change of the sensor's registration")),
             qPrintable(questions.texts()[2]));
    QVERIFY(questions.texts()[2].contains(QStringLiteral("10500002 (AB__T1__S__)")));
    QCOMPARE(questions.asked()[2].icon, QMessageBox::Information);
    QCOMPARE(db::Database::open(h.context.paths.lcmdataDir)->count(db::Table::LCData), 1);
    QCOMPARE(questions.unexpected(), QStringList{});
}

// The main path by hand: "Request Data" with a transceiver that answers, Esc pressed while the
// dialogue runs (the window must stay: closing would discard the grid), then "Close".
void RecvformTest::walkRequestWithCloseAskedMeanwhile() {
    Harness h;
    HeldTransceiver transceiver;
    TFormRecv form(h.context, nullptr, transceiver.stream());
    QVERIFY(user::showActive(&form));
    user::screenshot(&form, QStringLiteral("receive-open"));
    user::Questions questions;
    QVERIFY(user::click(form.btnRequest));
    QTRY_VERIFY(transceiver.waiting);
    // While the link waits the window is the user's to look at: it repaints, and it moves when
    // dragged; Esc and the title bar's close are refused, as closing would discard the grid.
    user::key(Qt::Key_Escape);
    user::closeFromTitleBar(&form);
    const QPoint before = form.pos();
    if (user::realInput()) {
        user::xdotool({QStringLiteral("windowmove"), QString::number(form.winId()), QString::number(before.x() + 60),
                       QString::number(before.y() + 40)});
        QTRY_VERIFY(form.pos() != before);
    }
    QVERIFY(form.ProgressBar1->value() > 0);
    user::screenshot(&form, QStringLiteral("receive-downloading"));
    QVERIFY(form.isVisible());
    transceiver.release();
    QTRY_VERIFY(form.btnRequest->isEnabled());
    user::settle();
    QVERIFY2(form.isVisible(), "a close asked for during the download closed the window afterwards");
    QVERIFY(form.StringGrid1->isVisible());
    user::screenshot(&form, QStringLiteral("receive-after-request"));

    user::click(form.btnClose);
    QTRY_VERIFY(!form.isVisible());
    QCOMPARE(questions.unexpected(), QStringList{});
}

void RecvformTest::tabLeavesTheGrid() {
    Harness h;
    TFormRecv form(h.context, nullptr, absentAdapter());
    QVERIFY(user::showActive(&form));
    QTableView* grid = form.StringGrid1;
    user::click(grid->viewport(), grid->visualRect(grid->model()->index(0, 0)).center());
    QCOMPARE(QApplication::focusWidget(), grid);
    const QList<QWidget*> forward{form.txtNote, form.btnRequest, form.btnSave, form.btnClose};
    for (QWidget* next : forward) {
        user::key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    for (int i = forward.size() - 2; i >= 0; --i) {
        user::key(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), forward[i]);
    }
    user::key(Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), grid);
}

QTEST_MAIN(RecvformTest)
#include "RecvformTest.moc"
