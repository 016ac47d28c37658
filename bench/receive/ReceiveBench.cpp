// A campaign of 30 sensors received from the simulator over a pseudo-terminal, with the real
// evaluation and storage. At the line's pace (--line-rate: 9600 baud, 10 bits a byte) the
// dialogue can be no faster than its bytes take on the wire; the ratio below says how much
// longer it takes, the fixed pauses after the total readings left out.
//
//   ratio = (dialogue time - fixed pauses) / (bytes both ways x 10 / 9600 s)

#include "SimProcess.h"

#include "db/ArresterTable.h"
#include "db/Database.h"
#include "db/ManufacturerData.h"
#include "transceiver/ReceiveSession.h"
#include "transceiver/SerialPortStream.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>

using namespace varnek;

namespace {

// Runs a campaign of 30 sensors through the real receive path and times it. receiveCampaign writes
// a JSON scenario, starts the simulator on it and opens a fresh database in the same temporary
// directory. It registers the sensors before any request and builds one ReceiveSession over a
// CountingStream. Each iteration resets the byte and pause tallies, then times one
// session.request() as manual time. The counters come from the last iteration only.
constexpr int kSensors = 30;
// Ten bits a byte at 9600 baud is about 1.04 ms a byte, so 9600 bytes take 10 s on the wire.
constexpr double kSecondsPerByte = 10.0 / 9600.0;

// Shared by reference between the stream and receiveCampaign, so the `wire = {}` reset before each
// iteration restarts the stream's count too.
struct WireCount {
    long long bytes = 0;
};

// Counts what passes, both ways.
class CountingStream : public ByteStream {
public:
    CountingStream(std::unique_ptr<ByteStream> inner, WireCount& count) : inner_(std::move(inner)), count_(count) {}
    bool open() override { return inner_->open(); }
    bool close() override { return inner_->close(); }
    bool isOpen() const override { return inner_->isOpen(); }
    bool purge() override { return inner_->purge(); }
    // Only a successful write adds its bytes, while read adds whatever count the inner stream
    // returns.
    bool write(const std::uint8_t* data, int count) override {
        const bool ok = inner_->write(data, count);
        if (ok) count_.bytes += count;
        return ok;
    }
    bool waitForData(int timeoutMs) override { return inner_->waitForData(timeoutMs); }
    int read(std::uint8_t* buffer, int maxCount) override {
        const int n = inner_->read(buffer, maxCount);
        count_.bytes += n;
        return n;
    }

private:
    std::unique_ptr<ByteStream> inner_;
    WireCount& count_;
};

// Answers any question with its first button, or None if it has none. The benchmark still treats
// any question as a failure and reports the last question's text.
class NoQuestions : public Prompter {
public:
    Button answer(const Question& q) override {
        ++asked;
        last = q.text;
        return q.buttons.empty() ? Button::None : q.buttons.front();
    }
    int asked = 0;
    QString last;
};

// 30 registered sensors with 0 to 19 surges each, so some have two and three blocks.
QString writeScenario(const QTemporaryDir& dir) {
    QJsonArray sensors;
    for (int i = 0; i < kSensors; ++i) {
        // The timestamps are six sensors an hour from 08:00, ten minutes apart; for example i = 13
        // gives 10:10.
        QJsonObject s{{QStringLiteral("serial"), QString::number(10500100 + i)},
                      {QStringLiteral("voltage"), 128 + i % 8},
                      {QStringLiteral("temperature"), -5 + i},
                      {QStringLiteral("timestamp"), QStringLiteral("2024-05-06T%1:%2:00").arg(8 + i / 6, 2, 10, QLatin1Char('0')).arg(i % 6 * 10, 2, 10, QLatin1Char('0'))},
                      {QStringLiteral("current"),
                       QJsonObject{{QStringLiteral("fundamental"), 1.0 + 0.02 * i},
                                   {QStringLiteral("fundamentalPhase"), 80},
                                   {QStringLiteral("resistiveThird"), 0.03 + 0.002 * i},
                                   {QStringLiteral("resistiveThirdPhase"), 25}}}};
        // Because 7 and 20 share no factor, the thirty sensors cover every count from 0 to 19: i =
        // 0 gets none, i = 1 gets 7 and i = 3 gets 1. The sequence numbers count down from 500 +
        // count to 501.
        const int surges = (i * 7) % 20;
        if (surges > 0)
            s[QStringLiteral("surgeSeries")] = QJsonObject{{QStringLiteral("count"), surges},
                                                           {QStringLiteral("firstSeq"), 500 + surges},
                                                           {QStringLiteral("seqStep"), -1},
                                                           {QStringLiteral("start"), QStringLiteral("2024-04-30T12:00:00")},
                                                           {QStringLiteral("stepMinutes"), -45},
                                                           {QStringLiteral("classes"), QJsonArray{1, 2, 3, 4, 5}}};
        sensors.append(s);
    }
    const QString path = dir.filePath(QStringLiteral("campaign.json"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("sensors"), sensors}}).toJson());
    return path;
}

void registerSensors(const db::Database& db) {
    for (int i = 0; i < kSensors; ++i) {
        db::ArresterRecord r;
        r.id = 10500100 + i;
        r.station = QStringLiteral("S%1").arg(i);
        r.pos = QStringLiteral("T1");
        r.phase = QStringLiteral("R");
        // Pads the index to two digits in this field but not in station, so i = 5 gives station
        // "S5" and "S05_T1__R__".
        r.staPosPha = QStringLiteral("S%1_T1__R__").arg(i, 2, 10, QLatin1Char('0'));
        r.type = QStringLiteral("VX-24");
        r.mode = 3;
        r.frequency = 50;
        r.ratVoltage = 120;
        r.updated = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
        db::ArresterTable(db).insert(r);
    }
}

void receiveCampaign(benchmark::State& state, bool lineRate) {
    QTemporaryDir dir;
    QStringList args{QStringLiteral("--scenario"), writeScenario(dir)};
    if (lineRate) args << QStringLiteral("--line-rate");
    varnek::test::SimProcess sim(args);
    if (sim.devicePath().isEmpty()) {
        state.SkipWithError("the simulator did not start");
        return;
    }
    // The sensors must be registered here before the first request so the received serials match
    // existing records.
    auto database = db::Database::open(dir.filePath(QStringLiteral("lcmdata")));
    registerSensors(*database);
    std::shared_ptr<const db::ManufacturerData> manufacturer =
        db::ManufacturerData::open(QStringLiteral(VARNEK_BUILD_DIR "/manufacturerdb/ozrdata.DB"), QStringLiteral("QUIVERBLOKZY"));

    WireCount wire;
    double pausedSeconds = 0;
    NoQuestions prompter;
    ReceiveSession::Options options;
    // Sums the requested pauses so the ratio can leave them out. It still sleeps, so the dialogue
    // keeps its real timing.
    options.pause = [&pausedSeconds](int ms) {
        pausedSeconds += ms / 1000.0;
        QThread::msleep(static_cast<unsigned long>(ms));
    };
    // The lookup factory captures the shared_ptr, which keeps the manufacturer data alive for
    // every lookup the session makes.
    ReceiveSession session(
        *database, std::make_unique<CountingStream>(makeSerialPortStream(sim.devicePath()), wire),
        [manufacturer] { return ManufacturerLookup([manufacturer](const QString& t) { return manufacturer->findType(t); }); },
        prompter, options);

    double dialogueSeconds = 0;
    for (auto _ : state) {
        // Resetting each pass makes bytes and pauses describe the same request that
        // dialogueSeconds times.
        wire = {};
        pausedSeconds = 0;
        QElapsedTimer timer;
        timer.start();
        const ReceiveOutcome outcome = session.request();
        dialogueSeconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(dialogueSeconds);
        // A campaign counts only if it finished, no question was asked and the grid holds kSensors
        // + 1 rows.
        if (outcome != ReceiveOutcome::Finished || prompter.asked > 0 || session.grid().rowCount() != kSensors + 1) {
            state.SkipWithError(qPrintable(QStringLiteral("receive failed: %1").arg(prompter.last)));
            return;
        }
    }
    const double wireSeconds = static_cast<double>(wire.bytes) * kSecondsPerByte;
    state.counters["bytes"] = static_cast<double>(wire.bytes);
    state.counters["wire_s"] = wireSeconds;
    state.counters["pauses_s"] = pausedSeconds;
    state.counters["dialogue_s"] = dialogueSeconds;
    // For example, 25 s of dialogue with 3 s of pauses over 20 s of wire gives (25 - 3) / 20 =
    // 1.1.
    state.counters["ratio"] = (dialogueSeconds - pausedSeconds) / wireSeconds;
}

void BM_Receive30SensorsAtLineRate(benchmark::State& state) { receiveCampaign(state, true); }
void BM_Receive30SensorsUnpaced(benchmark::State& state) { receiveCampaign(state, false); }

}  // namespace

// The paced run takes seconds, so it runs once; the unpaced run is averaged over five iterations
// in milliseconds.
BENCHMARK(BM_Receive30SensorsAtLineRate)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Receive30SensorsUnpaced)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
