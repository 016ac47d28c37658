// The receive session end to end: the serial port against the transceiver simulator on a
// pseudo-terminal, the real evaluation with the sealed manufacturer data, and the saving.

#include "SimHarness.h"

#include "db/Statement.h"
#include "transceiver/ReceiveTexts.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

#include <gmock/gmock.h>

namespace varnek::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

// Registered during static initialisation so gtest sets the environment up before any test; gtest
// takes ownership of it.
const auto* const kApplication = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// Full path of a scenario file in the scenario directory.
QString scenario(const char* name) { return kScenarioDir + QLatin1Char('/') + QLatin1String(name); }

// Runs `sql` and returns one string per row, its fields joined with '|', for example "10500002|8".
QStringList column(const db::Database& db, const char* sql) {
    db::Statement q = db.prepare(QString::fromLatin1(sql));
    QStringList values;
    while (q.step()) {
        QStringList fields;
        for (int i = 0; i < q.columnCount(); ++i) fields << q.text(i);
        values << fields.join(QLatin1Char('|'));
    }
    return values;
}

class ReceiveSim : public ::testing::Test {
protected:
    // The simulator's log and expected-values dump go here; the directory is removed with the
    // fixture.
    QTemporaryDir scratch;
    QString logPath() const { return scratch.filePath(QStringLiteral("sim.log")); }
    QString expectedPath() const { return scratch.filePath(QStringLiteral("expected.json")); }
    // A log that cannot be opened gives an empty list, for which protocolKept reports true.
    QStringList simLog() const {
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    }
    // The first line the simulator marked "PROTOCOL ERROR" is reported as a test failure.
    bool protocolKept() const {
        for (const QString& line : simLog())
            if (line.contains(QStringLiteral("PROTOCOL ERROR"))) {
                ADD_FAILURE() << line.toStdString();
                return false;
            }
        return true;
    }
};

TEST_F(ReceiveSim, ThreeSensorsReceivedAndSavedWithANote) {
    // --dump-expected makes the simulator write, per serial, the surges and totals the PC must
    // store; they are read back with expectedOf below.
    SimSession s({QStringLiteral("--scenario"), scenario("three-sensors.json"), QStringLiteral("--log"), logPath(),
                  QStringLiteral("--dump-expected"), expectedPath()});
    // An empty device path means the simulator did not start; its error output explains why.
    ASSERT_FALSE(s.sim.devicePath().isEmpty()) << s.sim.errors().toStdString();
    registerScenarioSensors(*s.database.db);

    ASSERT_EQ(s.session.request(), ReceiveOutcome::Finished) << s.messages().size();
    EXPECT_TRUE(s.prompter.asked().empty());
    // Three received sensors plus the empty row that ends the grid.
    ASSERT_EQ(s.session.grid().rowCount(), 4);
    EXPECT_EQ(s.cells(0), cellsOf({"AB__T1__R__", "OK", "OK", "NONE", "10500001", "1"}));
    EXPECT_EQ(s.cells(1), cellsOf({"AB__T1__S__", "OK", "OK", "OK", "10500002", "2"}));
    EXPECT_EQ(s.cells(2), cellsOf({"Osl_L12_T__", "CURRENT HIGH", "TEMPERATURE LOW", "OK", "10500003", "3"}));
    EXPECT_EQ(s.cells(3), cellsOf({"", "", "", "", "", ""}));
    EXPECT_TRUE(protocolKept());

    const db::Database& db = *s.database.db;
    // The surges arrive as the simulator says the PC must store them.
    for (const auto& [serial, row] : {std::pair{"10500002", 2}, std::pair{"10500003", 3}}) {
        QStringList expected;
        // Each expected surge is formatted like the stored row, with the ISO time's 'T' turned
        // into a space to match MyDate.
        for (const QJsonValue v : expectedOf(expectedPath(), QString::fromLatin1(serial))[QStringLiteral("surges")].toArray())
            expected << QStringLiteral("%1|%2|%3|%4")
                            .arg(v[QStringLiteral("seqNr")].toInt())
                            .arg(v[QStringLiteral("seqNrInternal")].toInt())
                            .arg(v[QStringLiteral("ampere")].toInt())
                            .arg(v[QStringLiteral("time")].toString().replace(QLatin1Char('T'), QLatin1Char(' ')));
        // The comparison is order-sensitive, so the dump's surges must come in SeqNrInternal
        // order.
        db::Statement q = db.prepare(QStringLiteral(
            "SELECT SeqNr, SeqNrInternal, Ampere, MyDate FROM SURGE2TEMP WHERE Arrester = ?1 AND ReceiveNo = ?2 "
            "ORDER BY SeqNrInternal"));
        q.bind(1, std::int64_t{QString::fromLatin1(serial).toLongLong()}).bind(2, row);
        QStringList stored;
        while (q.step()) stored << QStringLiteral("%1|%2|%3|%4").arg(q.text(0), q.text(1), q.text(2), q.text(3));
        EXPECT_EQ(stored, expected) << serial;
    }
    // Eight surges of sensor 10500002 plus three of 10500003.
    EXPECT_EQ(s.database.count(db::Table::Surge2Temp), 11);
    // The total readings carry the simulator's peak currents, to the float.
    for (const char* serial : {"10500001", "10500002"}) {
        db::Statement q = db.prepare(QStringLiteral("SELECT TotCurrent FROM TOTALLEAKAGETEMP WHERE Arrester = ?1"));
        q.bind(1, std::int64_t{QString::fromLatin1(serial).toLongLong()});
        ASSERT_TRUE(q.step()) << serial;
        const double expected =
            expectedOf(expectedPath(), QString::fromLatin1(serial))[QStringLiteral("total")][QStringLiteral("totCurrentMilliAmpPeak")].toDouble();
        // Compared as floats with EXPECT_FLOAT_EQ, which allows a few units in the last place
        // rather than exact double equality.
        EXPECT_FLOAT_EQ(static_cast<float>(q.real(0)), static_cast<float>(expected)) << serial;
    }
    EXPECT_EQ(s.database.count(db::Table::LCDataTemp), 2);

    // Saving every row with a note; one confirmation question is asked and the grid is left with
    // one row.
    const MeasurementSaveOutcome saved = s.session.save(s.allRows(), QStringLiteral("campaign May"));
    EXPECT_TRUE(saved.failure.isEmpty()) << saved.failure.toStdString();
    ASSERT_EQ(s.session.grid().rowCount(), 1);
    EXPECT_THAT(s.messages(), ElementsAre(QStringLiteral("Do you want to save the measured arrester?")));

    EXPECT_EQ(column(db, "SELECT Arrester, MyDate, Temp, Voltage, Note FROM LCDATA ORDER BY Arrester"),
              QStringList({QStringLiteral("10500001|2024-05-06 10:30:00|21|132|campaign May"),
                           QStringLiteral("10500002|2024-05-06 11:05:00|-4|130|campaign May")}));
    EXPECT_EQ(column(db, "SELECT Arrester, MyDate, Temp, Note FROM TOTALLEAKAGE ORDER BY Arrester"),
              QStringList({QStringLiteral("10500001|2024-05-06 10:30:00|21|campaign May"),
                           QStringLiteral("10500002|2024-05-06 11:05:00|-4|campaign May")}));
    EXPECT_EQ(column(db, "SELECT Arrester, count(*) FROM SURGE2 GROUP BY Arrester ORDER BY Arrester"),
              QStringList({QStringLiteral("10500002|8"), QStringLiteral("10500003|3")}));
    // The bookmark is the surge that arrived first.
    EXPECT_EQ(column(db, "SELECT Arrester, MyDate, SeqNr FROM SURGE2LAST ORDER BY Arrester"),
              QStringList({QStringLiteral("10500002|2024-04-30 12:00:00|208"),
                           QStringLiteral("10500003|2024-05-02 09:00:00|17")}));
    EXPECT_EQ(s.database.count(db::Table::LCDataTemp), 0);
    EXPECT_EQ(s.database.count(db::Table::TotalLeakageTemp), 0);
    // Unlike the two reading tables, the surge table keeps its 11 rows after the save.
    EXPECT_EQ(s.database.count(db::Table::Surge2Temp), 11);

    // The same readings once more: refused as saved already; the surges are not doubled.
    s.prompter.clear();
    // Receiving the same readings again leaves the surge table at 11 rows, with the grid refilled
    // to four rows.
    ASSERT_EQ(s.session.request(), ReceiveOutcome::Finished);
    EXPECT_EQ(s.database.count(db::Table::Surge2Temp), 11);
    EXPECT_EQ(s.session.grid().rowCount(), 4);
    s.session.save(s.allRows(), QStringLiteral("again"));
    const auto texts = s.messages();
    // One refusal each for the two sensors whose K and F readings were saved before.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), QStringLiteral("Resistive leakage measurement already saved")), 2);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), QStringLiteral("Total leakage measurement already saved")), 2);
    EXPECT_EQ(s.database.count(db::Table::LCData), 2);
    EXPECT_EQ(s.database.count(db::Table::TotalLeakage), 2);
    EXPECT_EQ(s.database.count(db::Table::Surge2), 11);
    // The refused second save wrote no row, so the "again" note appears nowhere.
    EXPECT_EQ(column(db, "SELECT DISTINCT Note FROM LCDATA"), QStringList({QStringLiteral("campaign May")}));
    EXPECT_TRUE(protocolKept());

    // Closing the window gives up what was not saved.
    EXPECT_TRUE(s.session.close());
    EXPECT_EQ(s.database.count(db::Table::Surge2Temp), 0);
    EXPECT_EQ(s.database.count(db::Table::LCDataTemp), 0);
}

TEST_F(ReceiveSim, NoAdapterWarnsAtOnce) {
    TempDatabase database;
    ScriptedPrompter prompter;
    // No simulator here: a serial port on a device that does not exist, with the session's default
    // options.
    ReceiveSession session(*database.db, makeSerialPortStream(QStringLiteral("/dev/varnek-no-such-adapter")),
                           sealedManufacturerData(), prompter);

    EXPECT_EQ(session.request(), ReceiveOutcome::NoTransceiver);
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].kind, Prompter::Kind::Warning);
    EXPECT_EQ(prompter.asked()[0].text, receive::kNoTransceiver);
    ASSERT_EQ(session.grid().rowCount(), 1);
    // The grid still gets its single empty row.
    EXPECT_EQ(rowCells(session.grid().rows()[0]), cellsOf({"", "", "", "", "", ""}));
}

TEST_F(ReceiveSim, SilenceMidDialogueKeepsTheRowsReceived) {
    // G, K, F and the empty block of the first sensor, then the second sensor's K; then silence.
    SimSession s({QStringLiteral("--scenario"), scenario("three-sensors.json"), QStringLiteral("--silence-after"),
                  QStringLiteral("5"), QStringLiteral("--log"), logPath()});
    ASSERT_FALSE(s.sim.devicePath().isEmpty());
    registerScenarioSensors(*s.database.db);

    EXPECT_EQ(s.session.request(), ReceiveOutcome::Silent);
    EXPECT_THAT(s.messages(), ElementsAre(receive::kNoTransceiver));
    EXPECT_EQ(s.prompter.asked()[0].kind, Prompter::Kind::Warning);
    ASSERT_EQ(s.session.grid().rowCount(), 2);
    EXPECT_EQ(s.cells(0), cellsOf({"AB__T1__R__", "OK", "OK", "NONE", "10500001", "1"}));
    // The second sensor's first reading arrived, its later columns did not.
    EXPECT_EQ(s.cells(1), cellsOf({"AB__T1__S__", "OK", "", "", "10500002", "2"}));
    // The rows received before the silence stay stored: two resistive readings, one total.
    EXPECT_EQ(s.database.count(db::Table::LCDataTemp), 2);
    EXPECT_EQ(s.database.count(db::Table::TotalLeakageTemp), 1);
    // A silent dialogue leaves the link closed.
    EXPECT_FALSE(s.session.link().isOpen());
    EXPECT_TRUE(protocolKept());
}

TEST_F(ReceiveSim, DamagedStartReplyThenAGoodSecondRequest) {
    // The first G reply arrives damaged.
    SimSession s({QStringLiteral("--scenario"), scenario("three-sensors.json"), QStringLiteral("--damage-g"),
                  QStringLiteral("1")});
    ASSERT_FALSE(s.sim.devicePath().isEmpty());
    registerScenarioSensors(*s.database.db);

    EXPECT_EQ(s.session.request(), ReceiveOutcome::CommandTransferFailed);
    ASSERT_EQ(s.prompter.asked().size(), 1u);
    EXPECT_EQ(s.prompter.asked()[0].kind, Prompter::Kind::Confirmation);
    // A damaged start reply asks a confirmation, not a warning, and leaves only the empty row.
    EXPECT_EQ(s.prompter.asked()[0].text, receive::kCommandTransferFailed);
    EXPECT_EQ(s.session.grid().rowCount(), 1);

    // The link is opened afresh for the next request.
    s.prompter.clear();
    // The second request succeeds as if nothing had gone wrong.
    EXPECT_EQ(s.session.request(), ReceiveOutcome::Finished);
    EXPECT_TRUE(s.prompter.asked().empty());
    EXPECT_EQ(s.session.grid().rowCount(), 4);
}

TEST_F(ReceiveSim, LineNoiseSplitFramesAndStrayLettersChangeNothing) {
    // Garbage bytes between frames, frames split into pieces with delays, and stray frames; the
    // received values must not change.
    SimSession s({QStringLiteral("--scenario"), scenario("three-sensors.json"), QStringLiteral("--garbage"),
                  QStringLiteral("3"), QStringLiteral("--split"), QStringLiteral("7"), QStringLiteral("--split-delay"),
                  QStringLiteral("1"), QStringLiteral("--stray-frames"), QStringLiteral("--log"), logPath()});
    ASSERT_FALSE(s.sim.devicePath().isEmpty());
    registerScenarioSensors(*s.database.db);

    ASSERT_EQ(s.session.request(), ReceiveOutcome::Finished);
    EXPECT_TRUE(s.prompter.asked().empty());
    EXPECT_EQ(s.cells(1), cellsOf({"AB__T1__S__", "OK", "OK", "OK", "10500002", "2"}));
    EXPECT_EQ(s.database.count(db::Table::Surge2Temp), 11);
    EXPECT_TRUE(protocolKept());
}

// Ends the test program when a dialogue has not ended after `seconds`: a peer that never stops
// would otherwise keep the test waiting for ever.
class Watchdog {
public:
    // The thread waits up to `seconds` for done_; the predicate covers spurious wakeups and a
    // destructor that ran before the wait began.
    explicit Watchdog(int seconds)
        : thread_([this, seconds] {
              std::unique_lock lock(mutex_);
              if (!ended_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
                  std::fprintf(stderr, "the dialogue did not end within %d s\n", seconds);
                  // std::_Exit ends the process at once, without destructors or atexit handlers
                  // that could block on the stuck dialogue.
                  std::_Exit(1);
              }
          }) {}
    // done_ is set under the lock, so the waiting thread cannot miss it between its check and its
    // wait.
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    // Declared last so the mutex, the condition and done_ are constructed before the thread's body
    // runs.
    std::thread thread_;
};

// Transceivers that never stop sending: each dialogue still ends within its waits, with the
// message of a transceiver that fell silent, and the window's events run meanwhile.
TEST_F(ReceiveSim, TricklingFloodingAndEndlessTransceiversEndTheDialogue) {
    // One scenario, the outcome it must end in, the only message shown, and how many grid rows
    // received a serial.
    struct Case {
        const char* scenario;
        ReceiveOutcome outcome;
        QString message;
        int filledRows;
    };
    const Case cases[] = {
        // The G reply would be whole after 2.5 s; a reply may take 1.5 s here.
        {"trickle.json", ReceiveOutcome::Silent, receive::kNoTransceiver, 0},
        {"flood.json", ReceiveOutcome::Silent, receive::kNoTransceiver, 0},
        {"endless-surges.json", ReceiveOutcome::Overrun,
         receive::kNoTransceiver + QStringLiteral("\nThe transceiver sent more surge blocks of one sensor than its counter keeps (65)."), 1},
    };
    // Each case gets its own simulator and session.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        SimSession s({QStringLiteral("--scenario"), scenario(c.scenario)});
        ASSERT_FALSE(s.sim.devicePath().isEmpty()) << s.sim.errors().toStdString();
        registerScenarioSensors(*s.database.db);
        int ticks = 0;
        // Counts timer events on this thread while the session works on its worker.
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(20);
        {
            // As the window runs it: on the session's worker, this thread's events going on.
            const Watchdog watchdog(60);
            std::optional<ReceiveOutcome> outcome;
            // The connection is dropped before `outcome` goes out of scope, so no later emission
            // writes to it.
            const QMetaObject::Connection done = QObject::connect(
                &s.session, &ReceiveSession::finished, [&outcome](ReceiveOutcome o) { outcome = o; });
            // start returns at once; the outcome arrives through the finished signal.
            ASSERT_TRUE(s.session.start());
            while (!outcome) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QObject::disconnect(done);
            EXPECT_EQ(*outcome, c.outcome);
        }
        EXPECT_THAT(s.messages(), ElementsAre(c.message));
        EXPECT_FALSE(s.session.link().isOpen());
        int filled = 0;
        // Column 4 holds the serial, so a non-empty cell there marks a row that received a sensor.
        for (int r = 0; r < s.session.grid().rowCount(); ++r) filled += s.cells(r)[4].isEmpty() ? 0 : 1;
        EXPECT_EQ(filled, c.filledRows);
        // The window would have repainted: timers fired while the dialogue waited on its worker.
        EXPECT_GT(ticks, 0);
    }
}

}  // namespace
}  // namespace varnek::test
