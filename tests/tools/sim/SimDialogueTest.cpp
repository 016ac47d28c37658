// The simulator's state machine, fed exactly the PC's frames; replies checked byte by byte.

#include "ExpectedReading.h"
#include "Harmonics.h"
#include "PcSide.h"
#include "Scenario.h"
#include "SurgeRecord.h"
#include "TransceiverSim.h"
#include "Waveform.h"
#include "transceiver/Crc.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

namespace varnek::sim {
namespace {

using test::DirectTransport;
using test::ReceiveTranscript;

// One fixed instant handed to the scenario loader, the simulator and expectedReading, so all three
// work from the same date.
const QDateTime Now(QDate(2024, 6, 1), QTime(12, 0, 0));

std::vector<SensorSpec> smallScenario() {
    return loadScenario(QStringLiteral(VARNEK_TEST_DATA_DIR "/sim/small.json"), Now).sensors;
}

// Owns a simulator plus what it reports: log lines collect in lines, and every list the simulator
// saves is appended to saved. sim is declared last, so lines, log, saved and faults already exist
// when the constructor hands them to sim.
struct Harness {
    explicit Harness(std::optional<std::vector<SensorSpec>> sensors, SimFaults faults = {}, std::vector<SetupEntry> list = {})
        : faults(faults),
          sim({faults, std::move(sensors), Now}, std::move(list), log, [this](const std::vector<SetupEntry>& l) { saved.push_back(l); }) {}

    std::vector<Answer> send(const Bytes& bytes) { return sim.feed(bytes); }
    // The single frame that answers `bytes`.
    Bytes only(const Bytes& bytes) {
        // Records a test failure unless the command brings exactly one answer holding exactly one
        // frame, and returns an empty Bytes in that case.
        const std::vector<Answer> answers = send(bytes);
        if (answers.size() != 1 || answers[0].size() != 1) {
            ADD_FAILURE() << "expected one frame, got " << answers.size() << " answers";
            return {};
        }
        return answers[0][0];
    }
    QStringList errors() const { return lines.filter(QRegularExpression(QStringLiteral("^PROTOCOL ERROR: "))); }
    ReceiveTranscript receive() {
        // A new DirectTransport per call starts with no queued bytes and no escape state, while
        // the simulator keeps its own, so repeated calls model successive dialogues in which
        // one-shot faults are already spent.
        DirectTransport direct(sim, faults);
        test::PcTransport t = direct.transport();
        return test::runReceive(t);
    }

    QStringList lines;
    SimLog log{[this](const QString& line) { lines << line; }};
    std::vector<std::vector<SetupEntry>> saved;
    SimFaults faults;
    TransceiverSim sim;
};

// Undoes the escape rule on its own terms: STX, escaped payload, ETX; the payload's CRC must
// check to 0.
Bytes payloadOf(const Bytes& frame) {
    Bytes payload;
    EXPECT_GE(frame.size(), 4U);
    EXPECT_EQ(frame.front(), STX);
    EXPECT_EQ(frame.back(), ETX);
    // Every DLE must precede a byte whose unescaped value is below 0x20 and every plain byte must
    // be 0x20 or above, so only control bytes are escaped; the CRC over the whole payload, its two
    // CRC bytes included, must come to 0.
    for (std::size_t i = 1; i + 1 < frame.size(); ++i) {
        if (frame[i] == DLE) {
            EXPECT_LT(i + 2, frame.size());
            EXPECT_LT(frame[i + 1] - 0x20, 0x20) << "needless escape at " << i;
            payload.push_back(static_cast<std::uint8_t>(frame[++i] - 0x20));
        } else {
            EXPECT_GE(frame[i], 0x20) << "unescaped control byte at " << i;
            payload.push_back(frame[i]);
        }
    }
    EXPECT_EQ(ComputeCrc(CrcInitial, payload.data(), static_cast<int>(payload.size())), 0) << "frame checksum";
    return payload;
}

// Little-endian: p[at] is the low byte.
int le16(const Bytes& p, std::size_t at) { return p[at] | (p[at + 1] << 8); }

Samples samplesAt(const Bytes& payload, std::size_t dataOffset) {
    Samples s{};
    // Reads 50 16-bit samples starting dataOffset bytes into the record data, after the letter at
    // payload[0]; offsets 14 and 114 are the two 100-byte sample channels.
    for (std::size_t j = 0; j < 50; ++j) s[j] = static_cast<std::uint16_t>(le16(payload, 1 + dataOffset + 2 * j));
    return s;
}

void expectRecordHead(const Bytes& p, char letter, const char* serial, int status, int voltage, std::int8_t temperature,
                      std::array<int, 7> stamp) {
    // A K or F payload is the letter, 222 record bytes and the CRC. In the record: serial from
    // byte 0 ended by a zero, status at 9, voltage little-endian at 11, signed temperature at 13,
    // samples 14..213, a zero at 214 and a 7-byte time stamp of plain numbers at 215..221.
    ASSERT_EQ(p.size(), 1U + 222U + 2U);
    EXPECT_EQ(p[0], letter);
    const std::string s(serial);
    EXPECT_EQ(std::string(p.begin() + 1, p.begin() + 1 + static_cast<std::ptrdiff_t>(s.size())), s);
    EXPECT_EQ(p[1 + s.size()], 0);
    EXPECT_EQ(p[1 + 9], status);
    EXPECT_EQ(p[1 + 10], 0);
    EXPECT_EQ(le16(p, 1 + 11), voltage);
    EXPECT_EQ(static_cast<std::int8_t>(p[1 + 13]), temperature);
    EXPECT_EQ(p[1 + 214], 0);
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(p[1 + 215 + i], stamp[i]) << "time stamp byte " << i;
}

double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

TEST(ReceiveDialogue, RepliesFollowTheRecordLayoutsByteByByte) {
    Harness h(smallScenario());

    // The G reply's five bytes are STX, G, two CRC bytes and ETX; the same bytes serve below as a
    // well-formed G command after a stray byte.
    EXPECT_EQ(h.only(checkedCommand('G')), (Bytes{0x02, 0x47, 0x4D, 0xF2, 0x03}));

    const Bytes k1 = payloadOf(h.only(shortCommand('1')));
    expectRecordHead(k1, 'K', "10500123", 0, 132, 21, {20, 24, 5, 6, 10, 30, 0});
    const Harmonics current = analyseSamples(samplesAt(k1, 14), 50, 320.0);
    EXPECT_NEAR(current.fundamentalMagnitude, 0.6, 1e-3);
    EXPECT_NEAR(degrees(current.fundamentalPhase), 80.0, 0.2);
    const Harmonics probe = analyseSamples(samplesAt(k1, 114), 50, 19500.0);
    EXPECT_NEAR(probe.fundamentalMagnitude, 0.01, 1e-4);
    EXPECT_NEAR(degrees(probe.fundamentalPhase), 78.0, 0.2);
    EXPECT_NEAR(resistiveThird(current, probe, 3).microAmpPeak(), 60.0, 1.5);

    const Bytes f1 = payloadOf(h.only(shortCommand('F')));
    expectRecordHead(f1, 'F', "10500123", 0, 132, 21, {20, 24, 5, 6, 10, 30, 0});
    EXPECT_EQ(samplesAt(f1, 14), samplesAt(k1, 14));  // the total current is the current channel's
    // The F record's second channel is all zeros.
    EXPECT_EQ(samplesAt(f1, 114), Samples{});

    const Bytes b0 = payloadOf(h.only(shortCommand('?')));
    // A block payload: letter, eight 16-byte records (128 bytes), CRC.
    ASSERT_EQ(b0.size(), 1U + 128U + 2U);
    EXPECT_EQ(b0[0], '?');
    // record 0: 2024-05-01 14:30:00, class 3, sequence number 1234, CRC high byte first
    EXPECT_EQ(Bytes(b0.begin() + 1, b0.begin() + 15),
              (Bytes{0x40, 0x44, 0x25, 0x21, 0x34, 0x50, 0x20, 0x23, 0x20, 0x20, 0x20, 0x20, 0x32, 0x54}));
    // Each record's own CRC covers its first 14 bytes.
    const std::uint16_t crc0 = ComputeCrc(CrcInitial, b0.data() + 1, 14);
    EXPECT_EQ(b0[15], crc0 >> 8);
    EXPECT_EQ(b0[16], crc0 & 0xFF);
    EXPECT_EQ(test::decodePacked(b0[1 + 7 * 16 + 13]), 27);  // the eighth surge: 1227

    const Bytes b1 = payloadOf(h.only(checkedCommand('+')));
    ASSERT_EQ(b1.size(), 131U);
    EXPECT_EQ(b1[0], '+');
    EXPECT_EQ(test::decodePacked(b1[1 + 13]), 26);                       // the ninth surge
    // Bytes 17..30 are the second record's first 14 bytes, all 0x20 filler.
    EXPECT_EQ(Bytes(b1.begin() + 17, b1.begin() + 31), Bytes(14, 0x20));  // then fillers

    const Bytes b2 = payloadOf(h.only(checkedCommand('+')));
    // An all-zero block is what the PC rules answer with N.
    EXPECT_EQ(Bytes(b2.begin() + 1, b2.end() - 2), Bytes(128, 0));  // no more surges

    // N after the empty block moves on to the second sensor's K.
    const Bytes k2 = payloadOf(h.only(checkedCommand('N')));
    expectRecordHead(k2, 'K', "10510007", 0, 40, -5, {20, 24, 5, 6, 10, 37, 0});
    const Harmonics high = analyseSamples(samplesAt(k2, 14), 60, 2237.0);
    EXPECT_NEAR(high.fundamentalMagnitude, 0.45, 1e-3);
    const Bytes f2 = payloadOf(h.only(shortCommand('F')));
    EXPECT_EQ(f2[1 + 9], 5);  // CURRENT HIGH
    // This sensor has no surges, so its ? block is already empty.
    const Bytes none = payloadOf(h.only(shortCommand('?')));
    EXPECT_EQ(Bytes(none.begin() + 1, none.end() - 2), Bytes(128, 0));

    // N after the last sensor's empty block brings U: letter plus CRC, three bytes.
    const Bytes u = payloadOf(h.only(checkedCommand('N')));
    ASSERT_EQ(u.size(), 3U);
    EXPECT_EQ(u[0], 'U');
    EXPECT_TRUE(h.errors().isEmpty()) << h.errors().join('\n').toStdString();
}

// The PC's rules, run against the simulator, store exactly the surges the expectation lists.
struct ScenarioCase {
    const char* name;
    std::vector<SensorSpec> sensors;
    std::string commands;
};

class PcRulesAgainstExpectation : public ::testing::TestWithParam<ScenarioCase> {};

TEST_P(PcRulesAgainstExpectation, TranscriptMatchesTheExpectedSection) {
    Harness h(GetParam().sensors);
    const ReceiveTranscript t = h.receive();
    EXPECT_EQ(t.end, ReceiveTranscript::EndU);
    EXPECT_EQ(t.commands, GetParam().commands);
    // Each stored sensor is checked against the expected section computed from the simulator's own
    // readings: surge column, block count, and each surge's two sequence numbers.
    const std::vector<SensorReading> readings = h.sim.readings();
    ASSERT_EQ(t.sensors.size(), readings.size());
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const QJsonObject e = expectedReading(readings[i], Now).value("expected").toObject();
        const test::ReceivedSensor& got = t.sensors[i];
        EXPECT_EQ(got.surgeColumn, e.value("surgeColumn").toString());
        EXPECT_EQ(got.blocks, e.value("surgeBlocks").toInt());
        const QJsonArray surges = e.value("surges").toArray();
        ASSERT_EQ(got.surges.size(), static_cast<std::size_t>(surges.size()));
        for (std::size_t s = 0; s < got.surges.size(); ++s) {
            const QJsonObject x = surges.at(static_cast<qsizetype>(s)).toObject();
            EXPECT_EQ(got.surges[s].seq, x.value("seqNr").toInt());
            EXPECT_EQ(got.surges[s].seqNrInternal, x.value("seqNrInternal").toInt());
        }
    }
    EXPECT_TRUE(h.errors().isEmpty()) << h.errors().join('\n').toStdString();
}

SensorSpec withSurges(const char* serial, int count, int damagedIndex = -1) {
    SensorSpec s;
    s.serial = QString::fromLatin1(serial);
    s.probe.fundamental = 0.02;
    s.current.fundamental = 1.0;
    const QDateTime start(QDate(2020, 1, 1), QTime(0, 0));
    for (int i = 0; i < count; ++i) {
        SurgeSpec surge;
        // Surge i lies count - i hours after the start of 2020, so the list runs newest first;
        // classes cycle 1..5 and sequence numbers fall from 5000, all distinct.
        surge.time = timeFields(start.addSecs(3600LL * (count - i)));
        surge.ampereClass = 1 + i % 5;
        surge.seq = 5000 - i;
        // At most one record is damaged; -1 leaves all intact.
        surge.damaged = i == damagedIndex;
        s.surges.push_back(surge);
    }
    return s;
}

// blocksOf(2) gives ?++N: the ? for the first block, one + per further block, then the N that ends
// the sensor.
std::string blocksOf(int plusBlocks) { return "?" + std::string(static_cast<std::size_t>(plusBlocks), '+') + "N"; }

// SmallScenario expects G1F?++NF?N: G, 1 after the G reply, F after K, the blocks, then for the
// second sensor an empty ? block answered N, which brings U. NoSensors gets U straight after 1.
// Eight surges fill one block, so the next + block is empty. 600 surges need more than 64 blocks.
// In DamagedRecord index 11 is record 3 of block 1, so block 1 is answered N.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, PcRulesAgainstExpectation,
    ::testing::Values(
        ScenarioCase{"SmallScenario", smallScenario(), "G1F" + blocksOf(2) + "F" + blocksOf(0)},
        ScenarioCase{"NoSensors", {}, "G1"},
        ScenarioCase{"ExactlyOneBlock", {withSurges("10500001", 8)}, "G1F" + blocksOf(1)},
        // 64 + blocks at most: the PC answers the 64th with N without decoding it
        ScenarioCase{"SixHundredSurges", {withSurges("10500002", 600)}, "G1F" + blocksOf(64)},
        // a damaged record ends the sensor's surges; the records before it are kept
        ScenarioCase{"DamagedRecord", {withSurges("10500003", 20, 11), withSurges("10500004", 1)},
                     "G1F" + blocksOf(1) + "F" + blocksOf(1)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReceiveDialogue, SixHundredSurgesStopAtFiveHundredAndTwelve) {
    Harness h(std::vector<SensorSpec>{withSurges("10500002", 600)});
    const ReceiveTranscript t = h.receive();
    ASSERT_EQ(t.sensors.size(), 1U);
    // 64 decoded blocks of 8 give 512 surges; the last is record 7 of block 63, internal number
    // 63*10 + 7 = 637.
    EXPECT_EQ(t.sensors[0].surges.size(), 512U);
    EXPECT_EQ(t.sensors[0].surges.back().seqNrInternal, 637);
}

// One command sequence that must produce exactly one PROTOCOL ERROR line; answersToLast counts the
// frames across all answers to the final command, showing whether the simulator still replies
// after the error.
struct ErrorCase {
    const char* name;
    std::vector<Bytes> commands;
    const char* report;  // a phrase of the PROTOCOL ERROR line
    int answersToLast;   // frames answering the last command
};

class ProtocolErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ProtocolErrors, AreLoggedAsProtocolErrorLines) {
    Harness h(smallScenario());
    std::vector<Answer> last;
    for (const Bytes& c : GetParam().commands) last = h.send(c);
    const QStringList errors = h.errors();
    ASSERT_EQ(errors.size(), 1) << h.lines.join('\n').toStdString();
    EXPECT_TRUE(errors.first().contains(QLatin1String(GetParam().report))) << errors.first().toStdString();
    std::size_t frames = 0;
    for (const Answer& a : last) frames += a.size();
    EXPECT_EQ(frames, static_cast<std::size_t>(GetParam().answersToLast));
}

// G, + and N are built as checked commands, 1, F and ? as short ones.
const Bytes G = checkedCommand('G');
const Bytes One = shortCommand('1');
const Bytes F = shortCommand('F');
const Bytes Q = shortCommand('?');
const Bytes Plus = checkedCommand('+');
const Bytes N = checkedCommand('N');

// GWithWrongCrc changes one CRC byte of the G frame that StrayBytes sends after its single stray
// 0x55. NAfterFullBlock sends N after the first ? block, which the small scenario fills;
// PlusAfterEmptyBlock sends a third +, after the block the first test shows empty. Those errors
// are still answered with one frame, while the out-of-turn and unknown commands get none.
INSTANTIATE_TEST_SUITE_P(
    Commands, ProtocolErrors,
    ::testing::Values(ErrorCase{"FBeforeG", {F}, "F out of turn: the transceiver waits for G or R", 0},
                      ErrorCase{"SkippedOne", {G, F}, "F out of turn: the transceiver waits for 1", 0},
                      ErrorCase{"GWithWrongCrc", {Bytes{0x02, 'G', 0x4D, 0xF3, 0x03}}, "checked command G", 1},
                      ErrorCase{"GAsShortCommand", {shortCommand('G')}, "without its checksum", 1},
                      ErrorCase{"OneWithExtraByte", {G, Bytes{0x02, '1', '1', 0x03}}, "short command 1 carries 1 extra", 1},
                      ErrorCase{"NAfterFullBlock", {G, One, F, Q, N}, "N after a full intact block", 1},
                      ErrorCase{"PlusAfterEmptyBlock", {G, One, F, Q, Plus, Plus, Plus}, "+ after a block that is empty", 1},
                      ErrorCase{"StrayBytes", {Bytes{0x55, 0x02, 'G', 0x4D, 0xF2, 0x03}}, "1 byte(s) outside any frame: 55", 1},
                      ErrorCase{"EntryBeforeR", {escapedMessage('A', encodeSetupEntry(SetupEntry{}))}, "A out of turn", 0},
                      ErrorCase{"UnknownLetter", {shortCommand('X')}, "unknown command letter X", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReceiveDialogue, DamagedGReplyEndsTheDialogueAndTheNextOneWorks) {
    SimFaults faults;
    // One G reply is spoiled: the PC stops after G without sending 1, which the simulator does not
    // log as an error, and the next dialogue gets an intact reply.
    faults.damageGReplies = 1;
    Harness h(smallScenario(), faults);
    const ReceiveTranscript first = h.receive();
    EXPECT_EQ(first.end, ReceiveTranscript::EndBadG);
    EXPECT_EQ(first.commands, "G");
    const ReceiveTranscript second = h.receive();
    EXPECT_EQ(second.end, ReceiveTranscript::EndU);
    EXPECT_EQ(second.sensors.size(), 2U);
    EXPECT_TRUE(h.errors().isEmpty());
}

TEST(ReceiveDialogue, OneAfterADamagedGReplyIsAProtocolError) {
    SimFaults faults;
    faults.damageGReplies = 1;
    Harness h(smallScenario(), faults);
    h.send(G);
    // Sending 1 anyway after the damaged reply is logged as a protocol error naming the damage.
    h.send(One);
    ASSERT_EQ(h.errors().size(), 1);
    EXPECT_TRUE(h.errors().first().contains(QLatin1String("damaged")));
}

TEST(ReceiveDialogue, FloodFaultSendsNoEndMarkerUntilTheNextG) {
    SimFaults faults;
    // The G reply is the one frame sent normally before the flood starts.
    faults.floodAfterFrames = 1;
    Harness h(smallScenario(), faults);
    EXPECT_EQ(h.send(checkedCommand('G')).size(), 1U);
    EXPECT_FALSE(h.sim.flooding());
    // The K that would answer 1 is not sent: the flood opens a frame and never closes it.
    EXPECT_TRUE(h.send(shortCommand('1')).empty());
    ASSERT_TRUE(h.sim.flooding());
    const Bytes first = h.sim.floodChunk();
    const Bytes next = h.sim.floodChunk();
    EXPECT_EQ(first.front(), STX);
    // Neither chunk holds ETX, and only the first holds an STX, at its start, so a reader never
    // sees a frame end.
    for (const Bytes& chunk : {first, next}) {
        EXPECT_EQ(std::count(chunk.begin(), chunk.end(), ETX), 0);
        EXPECT_EQ(std::count(chunk.begin() + 1, chunk.end(), STX), 0);
    }
    // Commands during the flood get no answers.
    EXPECT_TRUE(h.send(shortCommand('F')).empty());
    // A new dialogue ends it; the fault fires once.
    const ReceiveTranscript t = h.receive();
    EXPECT_FALSE(h.sim.flooding());
    EXPECT_EQ(t.end, ReceiveTranscript::EndU);
}

TEST(ReceiveDialogue, EndlessSurgesAnswerNWithAFurtherBlock) {
    SimFaults faults;
    faults.endlessSurges = true;
    Harness h(std::vector<SensorSpec>{withSurges("10500002", 12)}, faults);
    h.send(checkedCommand('G'));
    h.send(shortCommand('1'));
    h.send(shortCommand('F'));
    const Bytes first = payloadOf(h.only(shortCommand('?')));
    const Bytes second = payloadOf(h.only(checkedCommand('+')));
    // Twelve surges fill two blocks; the third starts again with the first.
    const Bytes third = payloadOf(h.only(checkedCommand('+')));
    // The records only: the letter before them and the frame CRC after them differ.
    const auto records = [](const Bytes& p) { return Bytes(p.begin() + 1, p.end() - 2); };
    EXPECT_EQ(records(third), records(first));
    EXPECT_NE(records(second), records(first));
    // Under this fault N is not heard: it is answered with another + block, and that is logged
    // once.
    const Bytes afterN = payloadOf(h.only(checkedCommand('N')));
    EXPECT_EQ(afterN.front(), '+');
    EXPECT_EQ(h.lines.filter(QStringLiteral("fault: N not heard")).size(), 1);
}

TEST(ReceiveDialogue, SilenceFaultStopsAnswersUntilTheNextG) {
    SimFaults faults;
    // Silence falls after three frames and lasts until the next G, so the second receive completes
    // with both sensors.
    faults.silenceAfterFrames = 3;
    Harness h(smallScenario(), faults);
    const ReceiveTranscript first = h.receive();
    EXPECT_EQ(first.end, ReceiveTranscript::EndTimeout);
    EXPECT_EQ(first.commands, "G1F?");  // G, K and F came; the ? block did not
    ASSERT_EQ(first.sensors.size(), 1U);
    EXPECT_FALSE(first.sensors[0].f.empty());
    EXPECT_TRUE(h.lines.filter(QStringLiteral("fault: silent after 3 frame(s)")).size() == 1);

    const ReceiveTranscript second = h.receive();
    EXPECT_EQ(second.end, ReceiveTranscript::EndU);
    EXPECT_EQ(second.sensors.size(), 2U);
}

TEST(ReceiveDialogue, LineFaultsLeaveTheTranscriptUnchanged) {
    Harness clean(smallScenario());
    const ReceiveTranscript expected = clean.receive();

    // Garbage bytes, coalesced and split writes and stray frames change only the byte stream, so
    // the transcript must equal the clean run's.
    SimFaults faults;
    faults.garbageBytes = 3;
    faults.coalesce = true;
    faults.splitBytes = 4;
    faults.strayFrames = true;
    Harness h(smallScenario(), faults);
    const ReceiveTranscript t = h.receive();
    EXPECT_EQ(t.end, ReceiveTranscript::EndU);
    EXPECT_EQ(t.commands, expected.commands);
    EXPECT_EQ(t.sensors, expected.sensors);
    EXPECT_EQ(t.skipped, static_cast<int>(t.commands.size()));  // one stray Z frame before every answer
    EXPECT_TRUE(h.errors().isEmpty());
}

TEST(ReceiveDialogue, FaultScenarioPlaysItsFaultsInTurn) {
    const Scenario s = loadScenario(QStringLiteral(VARNEK_TEST_DATA_DIR "/sim/faults.json"), Now);
    Harness h(s.sensors, s.faults);
    EXPECT_EQ(h.receive().end, ReceiveTranscript::EndBadG);   // frame 1: damaged G
    EXPECT_EQ(h.receive().end, ReceiveTranscript::EndTimeout);  // frames 2..4, then silence
    const ReceiveTranscript t = h.receive();
    ASSERT_EQ(t.end, ReceiveTranscript::EndU);
    ASSERT_EQ(t.sensors.size(), 1U);
    EXPECT_EQ(t.sensors[0].k[1 + 215 + 2], 13);  // the impossible month goes out as it is
    // future surge, unknown class: skipped; 18 stored; 17 damaged: the rest is dropped
    ASSERT_EQ(t.sensors[0].surges.size(), 1U);
    EXPECT_EQ(t.sensors[0].surges[0].seq, 18);
    // Internal number 2: block 0, record 2.
    EXPECT_EQ(t.sensors[0].surges[0].seqNrInternal, 2);
    // The damaged record ends the list with OK, answered N straight after the ? block.
    EXPECT_EQ(t.sensors[0].surgeColumn, QStringLiteral("OK"));
    EXPECT_EQ(t.commands, "G1F?N");
    EXPECT_TRUE(h.errors().isEmpty());
}

SetupEntry entry(const char* serial, int seq = 0) {
    SetupEntry e;
    e.station = QStringLiteral("AB__T1__R__");
    e.serial = QString::fromLatin1(serial);
    e.systemVoltage = QStringLiteral("132");
    e.frequency = QStringLiteral("50");
    e.lastSeq = seq;
    // A last-surge time is set only when seq is nonzero; equal arguments give equal entries, which
    // the list comparisons rely on.
    e.lastSurge = seq ? std::array<int, 6>{24, 5, 1, 8, 0, 0} : std::array<int, 6>{};
    e.ratedVoltage = 120;
    return e;
}

Bytes entryFrame(const SetupEntry& e) { return escapedMessage('A', encodeSetupEntry(e)); }

TEST(SetupDialogue, BusyRepliesThenReadyThenOneAcknowledgementPerEntry) {
    SimFaults faults;
    faults.busyReplies = 3;
    Harness h(std::nullopt, faults);
    const std::vector<Answer> r = h.send(shortCommand('R'));
    ASSERT_EQ(r.size(), 1U);
    // R is answered by one Answer of four frames: three busy q replies, then r.
    EXPECT_EQ(r[0], (Answer{{'*', 'q', '!'}, {'*', 'q', '!'}, {'*', 'q', '!'}, {'*', 'r', '!'}}));
    EXPECT_EQ(h.only(entryFrame(entry("10500001", 42))), (Bytes{'*', 'p', '!'}));
    EXPECT_EQ(h.only(entryFrame(entry("10500002"))), (Bytes{'*', 'p', '!'}));
    EXPECT_EQ(h.sim.setupList(), (std::vector<SetupEntry>{entry("10500001", 42), entry("10500002")}));
    // The list is saved after each accepted entry.
    ASSERT_EQ(h.saved.size(), 2U);
    EXPECT_EQ(h.saved.back(), h.sim.setupList());
    EXPECT_TRUE(h.errors().isEmpty());
}

TEST(SetupDialogue, ANewTransferReplacesTheListWithItsFirstEntry) {
    Harness h(std::nullopt, {}, {entry("10500001"), entry("10500002")});
    h.send(shortCommand('R'));
    EXPECT_EQ(h.sim.setupList().size(), 2U);  // nothing lost before an entry arrives
    h.send(entryFrame(entry("10500009")));
    // The first entry of the new transfer replaces the stored list.
    EXPECT_EQ(h.sim.setupList(), std::vector<SetupEntry>{entry("10500009")});
}

TEST(SetupDialogue, EntryWithBadChecksumIsReportedAndNotAcknowledged) {
    Harness h(std::nullopt);
    h.send(shortCommand('R'));
    Bytes body = encodeSetupEntry(entry("10500001"));
    // Flips one bit of the encoded body; the error names the entry checksum, and nothing is stored
    // or acknowledged.
    body[36] ^= 0x01;
    EXPECT_TRUE(h.send(escapedMessage('A', body)).empty());
    ASSERT_EQ(h.errors().size(), 1);
    EXPECT_TRUE(h.errors().first().contains(QLatin1String("entry checksum")));
    EXPECT_TRUE(h.sim.setupList().empty());
    EXPECT_EQ(h.only(entryFrame(entry("10500001"))), (Bytes{'*', 'p', '!'}));  // a good one still goes in
}

TEST(SetupDialogue, ThirtyFirstEntryIsRefused) {
    Harness h(std::nullopt);
    h.send(shortCommand('R'));
    // Thirty entries are acknowledged one by one; the 31st gets no answer and the list stays at
    // 30.
    for (int i = 0; i < 30; ++i) ASSERT_EQ(h.send(entryFrame(entry(qPrintable(QString::number(10500100 + i))))).size(), 1U);
    EXPECT_TRUE(h.send(entryFrame(entry("10500999"))).empty());
    ASSERT_EQ(h.errors().size(), 1);
    EXPECT_TRUE(h.errors().first().contains(QLatin1String("at most 30")));
    EXPECT_EQ(h.sim.setupList().size(), 30U);
}

TEST(SetupDialogue, TransferBrokenOffBySilenceContinuesWhereThePcResumes) {
    SimFaults faults;
    faults.busyReplies = 0;
    faults.silenceAfterFrames = 3;  // r, p, p, then silence
    Harness h(std::nullopt, faults, {entry("10400000")});
    const std::vector<SetupEntry> list{entry("10500001"), entry("10500002"), entry("10500003"), entry("10500004")};
    DirectTransport direct(h.sim, faults);
    test::PcTransport link = direct.transport();
    std::vector<Bytes> bodies;
    for (const SetupEntry& e : list) bodies.push_back(encodeSetupEntry(e));

    // The first run gets r and two p acknowledgements, then times out waiting for the third.
    const test::SetupTranscript first = test::runSetup(link, bodies);
    EXPECT_FALSE(first.completed);
    EXPECT_EQ(first.acknowledged, 2);
    // The second run on the same link sends R again and only the last two bodies; the final list
    // holds all four, so the two stored before the silence are kept and the starting entry
    // 10400000 is gone.
    const test::SetupTranscript rest = test::runSetup(link, {bodies[2], bodies[3]});
    EXPECT_TRUE(rest.completed);
    EXPECT_EQ(h.sim.setupList(), list);
}

TEST(GeneratedReadings, FollowTheStoredListInOrder) {
    Harness h(std::nullopt, {}, {entry("10500007", 12), entry("10510020"), entry("10500003")});
    // With no sensor specs the readings come from the stored setup list, one K per entry in list
    // order.
    const ReceiveTranscript t = h.receive();
    EXPECT_EQ(t.end, ReceiveTranscript::EndU);
    ASSERT_EQ(t.sensors.size(), 3U);
    // Bytes 1..8 of each K payload hold the serial.
    EXPECT_EQ(std::string(t.sensors[0].k.begin() + 1, t.sensors[0].k.begin() + 9), "10500007");
    EXPECT_EQ(std::string(t.sensors[1].k.begin() + 1, t.sensors[1].k.begin() + 9), "10510020");
    EXPECT_EQ(std::string(t.sensors[2].k.begin() + 1, t.sensors[2].k.begin() + 9), "10500003");
    // The entry with lastSeq 12 yields only surges numbered above 12.
    for (const test::ReceivedSurge& s : t.sensors[0].surges) EXPECT_GT(s.seq, 12);
    EXPECT_TRUE(h.errors().isEmpty());
}

TEST(GeneratedReadings, AnEmptyListAnswersGAndThenU) {
    Harness h(std::nullopt);
    // No entries: G is answered as usual and 1 brings U at once.
    EXPECT_EQ(h.only(G), (Bytes{0x02, 0x47, 0x4D, 0xF2, 0x03}));
    const Bytes u = payloadOf(h.only(One));
    EXPECT_EQ(u.size(), 3U);
    EXPECT_EQ(u[0], 'U');
}

}  // namespace
}  // namespace varnek::sim
