// What the simulator reads: the PC's frames, its own command line and scenario files; and how it
// cuts its answers into writes.

#include "CommandFramer.h"
#include "PcCommand.h"
#include "Scenario.h"
#include "SetupEntry.h"
#include "SimCommandLine.h"
#include "WirePlan.h"

#include <gtest/gtest.h>

namespace varnek::sim {
namespace {

// Builds the one setup entry every 'A' case starts from and returns it encoded but not escaped.
// The size checks below show it encodes to 38 bytes, since dropping one byte is reported as "has
// 37 bytes".
Bytes validEntryBody() {
    SetupEntry e;
    e.station = QStringLiteral("AB__T1__R__");
    e.serial = QStringLiteral("12345678");
    e.systemVoltage = QStringLiteral("132");
    e.frequency = QStringLiteral("50");
    e.lastSurge = {5, 11, 12, 14, 30, 0};
    e.lastSeq = 42;
    e.ratedVoltage = 120;
    return encodeSetupEntry(e);
}

// Wraps bytes that are already escaped in STX 'A' … ETX without escaping them again, so a test can
// put an escaping mistake on the wire on purpose.
Bytes withBody(const Bytes& escapedBody) {
    Bytes f{STX, 'A'};
    f.insert(f.end(), escapedBody.begin(), escapedBody.end());
    f.push_back(ETX);
    return f;
}

// The short letters F, ? 1 and R go bare between STX and ETX. The letters G, N and + must carry
// two checksum bytes before ETX, and the N case shows the low byte comes first.
TEST(PcCommandBytes, EveryCommandInItsRequiredFormHasNoProblems) {
    for (char letter : {'F', '?', '1', 'R'}) EXPECT_TRUE(decodeCommand(shortCommand(letter)).problems.isEmpty()) << letter;
    EXPECT_EQ(checkedCommand('G'), (Bytes{0x02, 0x47, 0x4D, 0xF2, 0x03}));
    EXPECT_EQ(checkedCommand('N'), (Bytes{0x02, 0x4E, 0x8D, 0xF4, 0x03}));
    EXPECT_EQ(checkedCommand('+'), (Bytes{0x02, 0x2B, 0x4D, 0xDF, 0x03}));
    for (char letter : {'G', 'N', '+'}) EXPECT_TRUE(decodeCommand(checkedCommand(letter)).problems.isEmpty()) << letter;
    // The 'A' frame must decode back to the unescaped body, which proves decodeCommand undoes the
    // escaping that escapedMessage adds.
    const PcCommand a = decodeCommand(escapedMessage('A', validEntryBody()));
    EXPECT_TRUE(a.problems.isEmpty()) << a.problems.join('\n').toStdString();
    EXPECT_EQ(a.body, validEntryBody());
}

// `name` becomes the test's suffix through the naming lambda. `raw` is the whole frame as
// received.
struct BadCase {
    const char* name;
    Bytes raw;
    const char* problem;  // a phrase of the report
};

class PcCommandProblems : public ::testing::TestWithParam<BadCase> {};

// Exactly one problem is required, so each bad case shows that the decoder finds that one
// difference and does not report others that follow from it.
TEST_P(PcCommandProblems, DifferenceIsReported) {
    const PcCommand c = decodeCommand(GetParam().raw);
    ASSERT_EQ(c.problems.size(), 1) << c.problems.join('\n').toStdString();
    EXPECT_TRUE(c.problems.first().contains(QLatin1String(GetParam().problem))) << c.problems.first().toStdString();
}

// The valid entry with byte `index` set to `value`, sent escaped or raw.
Bytes entryWith(std::size_t index, std::uint8_t value, bool escape) {
    // Every byte below 0x20 is sent as DLE followed by the byte plus 0x20, so 0x0B becomes DLE
    // 0x2B. With `escape` false, only the byte at `index` is left raw, so it is the only fault in
    // the frame.
    Bytes body = validEntryBody();
    Bytes out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const std::uint8_t b = i == index ? value : body[i];
        if (b < 0x20 && (escape || i != index)) {
            out.push_back(DLE);
            out.push_back(static_cast<std::uint8_t>(b + 0x20));
        } else {
            out.push_back(b);
        }
    }
    // withBody is used instead of escapedMessage because the body is already escaped here.
    return withBody(out);
}

// Drops the last byte before escaping, so the escaping and framing stay right and only the length
// is wrong.
Bytes shortEntry() {
    Bytes body = validEntryBody();
    body.pop_back();
    return escapedMessage('A', body);
}

Bytes needlessEscape() {
    Bytes f = escapedMessage('A', validEntryBody());
    f[2] = DLE;  // 'A' of the station as DLE 0x61: not a byte below 0x20
    // Inserting 0x61 after the DLE keeps every later byte in place. The frame then decodes to the
    // same entry, and the only fault is the needless escape.
    f.insert(f.begin() + 3, 0x61);
    return f;
}

// In CheckedWithWrongCrc the report quotes the whole correct frame in hex. In ShortWithExtraByte
// the 0x00 after F counts as the one extra byte. The lambda turns each case's name into its test
// name.
INSTANTIATE_TEST_SUITE_P(
    Bytes, PcCommandProblems,
    ::testing::Values(BadCase{"ShortWithExtraByte", {0x02, 'F', 0x00, 0x03}, "carries 1 extra byte"},
                      BadCase{"CheckedWithoutCrc", {0x02, 'G', 0x03}, "without its checksum"},
                      BadCase{"CheckedWithWrongCrc", {0x02, 'G', 0x4D, 0xF3, 0x03}, "it must be 02 47 4D F2 03"},
                      BadCase{"CrcHighByteFirst", {0x02, 'N', 0xF4, 0x8D, 0x03}, "CRC low byte first"},
                      BadCase{"UnknownLetter", {0x02, 'X', 0x03}, "unknown command letter X"},
                      BadCase{"EntryChecksum", entryWith(36, 0x00, true), "entry checksum"},
                      BadCase{"EntryUnescapedControlByte", entryWith(25, 0x0B, false), "unescaped"},
                      BadCase{"EntryTooShort", shortEntry(), "has 37 bytes"},
                      BadCase{"EntryNeedlessEscape", needlessEscape(), "does not stand for a byte below 0x20"}),
    [](const auto& info) { return std::string(info.param.name); });

// Feeding one byte at a time makes the framer carry a partial frame across calls and emit it only
// once its ETX arrives. The stream holds no stray bytes, so every event must be a Frame.
TEST(CommandFramer, FramesArriveWholeWhateverTheirPieces) {
    Bytes stream;
    for (const Bytes& f : {checkedCommand('G'), shortCommand('1'), escapedMessage('A', validEntryBody())})
        stream.insert(stream.end(), f.begin(), f.end());
    CommandFramer framer;
    std::vector<Bytes> frames;
    for (std::uint8_t b : stream) {
        // std::span(&b, 1) gives a one-byte view of the loop variable. feed must take what it
        // needs from it before the next byte overwrites it.
        for (const FramerEvent& e : framer.feed(std::span(&b, 1))) {
            ASSERT_EQ(e.kind, FramerEvent::Frame);
            frames.push_back(e.bytes);
        }
    }
    ASSERT_EQ(frames.size(), 3U);
    EXPECT_EQ(frames[0], checkedCommand('G'));
    EXPECT_EQ(frames[1], shortCommand('1'));
    // The third frame is checked through decodeCommand, so what is tested is that its escaped body
    // survives the byte-by-byte reassembly.
    EXPECT_EQ(decodeCommand(frames[2]).body, validEntryBody());
}

// Bytes before any STX come back as one Stray event. An STX that arrives while a frame is open
// ends that frame as Stray and starts a new one. The trailing 0x77 after the last ETX is reported
// within the same feed call.
TEST(CommandFramer, BytesOutsideFramesAndBrokenFramesComeBackAsStray) {
    CommandFramer framer;
    const Bytes input{0x55, 0x66, STX, 'G', STX, '1', ETX, 0x77};
    const std::vector<FramerEvent> events = framer.feed(input);
    ASSERT_EQ(events.size(), 4U);
    EXPECT_EQ(events[0].kind, FramerEvent::Stray);
    EXPECT_EQ(events[0].bytes, (Bytes{0x55, 0x66}));
    EXPECT_EQ(events[1].kind, FramerEvent::Stray);  // STX G cut short by the next STX
    EXPECT_EQ(events[1].bytes, (Bytes{STX, 'G'}));
    EXPECT_EQ(events[2].bytes, shortCommand('1'));
    EXPECT_EQ(events[3].bytes, (Bytes{0x77}));
}

// Across 32 seeds, garbage never emits any of the five marker bytes, so injected noise cannot
// start, end or escape a frame on the PC side.
TEST(WirePlan, GarbageNeverHoldsAByteThePcReadersActOn) {
    for (unsigned seed = 0; seed < 32; ++seed) {
        for (std::uint8_t b : garbage(40, seed)) {
            EXPECT_NE(b, STX);
            EXPECT_NE(b, ETX);
            EXPECT_NE(b, DLE);
            EXPECT_NE(b, MarkStart);
            EXPECT_NE(b, MarkEnd);
        }
    }
}

// `sizes` and `delays` are the expected length of each write and the wait before it, in the order
// planWrites returns them.
struct PlanCase {
    const char* name;
    SimFaults faults;
    std::vector<std::size_t> sizes;
    std::vector<int> delays;
};

class WritePlans : public ::testing::TestWithParam<PlanCase> {};

// Three 3-byte frames are planned with base seed 5. Whatever the chunking, the concatenated writes
// must equal, for each frame i, garbage seeded 5 + i followed by that frame.
TEST_P(WritePlans, ChunksCarryGarbageAndFramesInOrder) {
    const std::vector<Bytes> frames{{'*', 'q', '!'}, {'*', 'q', '!'}, {'*', 'r', '!'}};
    const PlanCase& c = GetParam();
    const std::vector<WireChunk> chunks = planWrites(frames, c.faults, 5);
    std::vector<std::size_t> sizes;
    std::vector<int> delays;
    Bytes all;
    for (const WireChunk& w : chunks) {
        sizes.push_back(w.bytes.size());
        delays.push_back(w.delayBeforeMs);
        all.insert(all.end(), w.bytes.begin(), w.bytes.end());
    }
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(delays, c.delays);
    Bytes expected;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // In the OneWriteAFrame case, garbage with a count of 0 must add nothing, or the stream
        // comparison fails.
        const Bytes g = garbage(c.faults.garbageBytes, 5 + static_cast<unsigned>(i));
        expected.insert(expected.end(), g.begin(), g.end());
        expected.insert(expected.end(), frames[i].begin(), frames[i].end());
    }
    EXPECT_EQ(all, expected);
}

SimFaults faultsWith(int garbage, bool coalesce, int split, int delay) {
    SimFaults f;
    f.garbageBytes = garbage;
    f.coalesce = coalesce;
    f.splitBytes = split;
    f.splitDelayMs = delay;
    return f;
}

// Each case traced: Garbage gives 2 + 3 = 5 bytes per write. Coalesced gives 3 × 3 = 9 bytes in
// one write. CoalescedAndSplit gives 4 bytes per frame, 12 in all, cut into 5, 5 and 2, where only
// the first write goes out without the 3 ms wait. Split cuts each frame into 2 and 1 and waits 1
// ms only before each frame's second piece. The 5 ms delay in OneWriteAFrame has no effect because
// nothing is split.
INSTANTIATE_TEST_SUITE_P(
    Faults, WritePlans,
    ::testing::Values(PlanCase{"OneWriteAFrame", faultsWith(0, false, 0, 5), {3, 3, 3}, {0, 0, 0}},
                      PlanCase{"Garbage", faultsWith(2, false, 0, 5), {5, 5, 5}, {0, 0, 0}},
                      PlanCase{"Coalesced", faultsWith(0, true, 0, 5), {9}, {0}},
                      PlanCase{"CoalescedAndSplit", faultsWith(1, true, 5, 3), {5, 5, 2}, {0, 3, 3}},
                      PlanCase{"Split", faultsWith(0, false, 2, 1), {2, 1, 2, 1, 2, 1}, {0, 1, 0, 1, 0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// --line-rate, --coalesce, --stray-frames and --endless-surges take no value, and every other flag
// takes the next argument. "-" is kept as the literal dump path.
TEST(SimCommandLine, FlagsOverrideTheScenarioFaults) {
    SimCommandLine cl;
    QString error;
    ASSERT_TRUE(cl.parse({"sim", "--scenario", "s.json", "--state", "st.json", "--log", "l.txt", "--line-rate",
                          "--silence-after", "4", "--damage-g", "2", "--damage-surge", "3", "--garbage", "5", "--coalesce",
                          "--split", "6", "--split-delay", "7", "--stray-frames", "--busy", "8", "--dump-expected", "-",
                          "--flood-after", "9", "--endless-surges"},
                         &error))
        << error.toStdString();
    EXPECT_EQ(cl.scenarioPath(), "s.json");
    EXPECT_EQ(cl.statePath(), "st.json");
    EXPECT_EQ(cl.logPath(), "l.txt");
    EXPECT_EQ(cl.dumpExpectedPath(), "-");
    // Starting the two fields at 99 means the later equalities prove the flags overwrote them
    // rather than left defaults in place.
    SimFaults f;
    f.garbageBytes = 99;
    f.splitDelayMs = 99;
    cl.applyFaults(f);
    EXPECT_TRUE(f.lineRate);
    EXPECT_EQ(f.silenceAfterFrames, 4);
    EXPECT_EQ(f.damageGReplies, 2);
    EXPECT_EQ(f.damageSurgeRecord, 3);
    EXPECT_EQ(f.garbageBytes, 5);
    EXPECT_TRUE(f.coalesce);
    EXPECT_EQ(f.splitBytes, 6);
    EXPECT_EQ(f.splitDelayMs, 7);
    EXPECT_TRUE(f.strayFrames);
    EXPECT_EQ(f.busyReplies, 8);
    EXPECT_EQ(f.floodAfterFrames, 9);
    EXPECT_TRUE(f.endlessSurges);
}

TEST(SimCommandLine, UnsetFlagsLeaveTheScenarioFaultsAlone) {
    SimCommandLine cl;
    // A successful parse is allowed a null error pointer.
    ASSERT_TRUE(cl.parse({"sim"}, nullptr));
    SimFaults f;
    f.garbageBytes = 3;
    f.coalesce = true;
    cl.applyFaults(f);
    EXPECT_EQ(f.garbageBytes, 3);
    EXPECT_TRUE(f.coalesce);
}

TEST(SimCommandLine, BadInputIsRefusedWithAReason) {
    // A value that is not a number, a split size of 0, an unknown flag and a stray positional
    // argument are each refused, and each must also fill in the error text.
    for (const QStringList& args : {QStringList{"sim", "--garbage", "x"}, QStringList{"sim", "--split", "0"},
                                    QStringList{"sim", "--no-such-flag"}, QStringList{"sim", "extra"}}) {
        SimCommandLine cl;
        QString error;
        EXPECT_FALSE(cl.parse(args, &error)) << args.join(' ').toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

// A fixed clock keeps the clock-derived defaults repeatable, such as a timestamp of an hour before
// now.
const QDateTime Now(QDate(2024, 6, 1), QTime(12, 0, 0));

TEST(ScenarioFiles, SmallScenarioReadsAsWritten) {
    const Scenario s = loadScenario(QStringLiteral(VARNEK_TEST_DATA_DIR "/sim/small.json"), Now);
    ASSERT_EQ(s.sensors.size(), 2U);
    const SensorSpec& a = s.sensors[0];
    EXPECT_EQ(a.serial, "10500123");
    // The seven fields are century, year within the century, month, day, hour, minute and second.
    // For example, {20, 24, 6, 1, 11, 0, 0} is one hour before Now.
    EXPECT_EQ(a.timestamp, (std::array<int, 7>{20, 24, 5, 6, 10, 30, 0}));
    ASSERT_TRUE(a.current.resistiveThird.has_value());
    EXPECT_DOUBLE_EQ(*a.current.resistiveThird, 0.06);
    ASSERT_EQ(a.surges.size(), 9U);
    EXPECT_EQ(a.surges[0].seq, 1234);
    EXPECT_EQ(a.surges[2].seq, 1232);  // the series counts down from here, ten hours apart
    EXPECT_EQ(a.surges[3].time, (std::array<int, 7>{20, 24, 4, 19, 2, 0, 0}));
    const SensorSpec& b = s.sensors[1];
    EXPECT_EQ(b.frequency, 60);
    EXPECT_EQ(b.mode, 1);
    EXPECT_EQ(b.totalStatus, 5);
    EXPECT_EQ(b.temperature, -5);
    EXPECT_EQ(b.current.offset, 30000.0);
    EXPECT_TRUE(b.surges.empty());
    EXPECT_EQ(s.faults.garbageBytes, 0);
}

TEST(ScenarioFiles, FaultScenarioSetsItsFaults) {
    const Scenario s = loadScenario(QStringLiteral(VARNEK_TEST_DATA_DIR "/sim/faults.json"), Now);
    ASSERT_EQ(s.sensors.size(), 1U);
    EXPECT_EQ(s.sensors[0].timestamp[2], 13);
    EXPECT_TRUE(s.sensors[0].surges[3].damaged);
    EXPECT_EQ(s.faults.damageGReplies, 1);
    EXPECT_EQ(s.faults.silenceAfterFrames, 4);
    EXPECT_EQ(s.faults.garbageBytes, 3);
    EXPECT_TRUE(s.faults.coalesce);
    EXPECT_EQ(s.faults.splitBytes, 7);
    EXPECT_EQ(s.faults.splitDelayMs, 1);
    EXPECT_TRUE(s.faults.strayFrames);
    EXPECT_EQ(s.faults.busyReplies, 3);
}

// A sensor given only a serial gets frequency 50, mode 3, a timestamp of Now minus one hour and a
// positive probe fundamental.
TEST(ScenarioFiles, DefaultsFillWhatASensorLeavesOut) {
    const Scenario s = parseScenario(R"({"sensors":[{"serial":"10500001"}]})", Now);
    ASSERT_EQ(s.sensors.size(), 1U);
    EXPECT_EQ(s.sensors[0].frequency, 50);
    EXPECT_EQ(s.sensors[0].mode, 3);
    EXPECT_EQ(s.sensors[0].timestamp, (std::array<int, 7>{20, 24, 6, 1, 11, 0, 0}));  // an hour before now
    EXPECT_GT(s.sensors[0].probe.fundamental, 0.0);
}

// `reason` only needs to appear somewhere in the exception text, so the cases can check the place
// prefix and the cause together.
struct BadScenario {
    const char* name;
    const char* json;
    const char* reason;
};

class ScenarioErrors : public ::testing::TestWithParam<BadScenario> {};

TEST_P(ScenarioErrors, AreRefusedWithPlaceAndReason) {
    // parseScenario must throw ScenarioError. Returning normally reaches FAIL, and any other
    // exception type escapes and fails the test.
    try {
        parseScenario(GetParam().json, Now);
        FAIL() << "accepted";
    } catch (const ScenarioError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().reason), std::string::npos) << e.what();
    }
}

// Messages name their place, such as "sensor 0:", "surge 0:" or "faults:". A resistive third with
// a probe fundamental of 0 is refused, and third and resistiveThird may not both be given.
INSTANTIATE_TEST_SUITE_P(
    Json, ScenarioErrors,
    ::testing::Values(BadScenario{"NotJson", "{", "scenario"},
                      BadScenario{"UnknownKey", R"({"sensors":[{"serial":"1","volts":3}]})", "sensor 0: unknown key \"volts\""},
                      BadScenario{"NoSerial", R"({"sensors":[{}]})", "\"serial\""},
                      BadScenario{"Frequency", R"({"sensors":[{"serial":"1","frequency":55}]})", "50 or 60"},
                      BadScenario{"Mode", R"({"sensors":[{"serial":"1","mode":2}]})", "3 or 1"},
                      BadScenario{"BadTime", R"({"sensors":[{"serial":"1","timestamp":"yesterday"}]})", "not a date"},
                      BadScenario{"ResistiveWithoutProbe",
                                  R"({"sensors":[{"serial":"1","current":{"resistiveThird":0.05},"probe":{"fundamental":0}}]})",
                                  "needs a probe"},
                      BadScenario{"ThirdTwice", R"({"sensors":[{"serial":"1","current":{"third":1,"resistiveThird":0.05}}]})",
                                  "either"},
                      BadScenario{"SurgeWithoutTime", R"({"sensors":[{"serial":"1","surges":[{"class":1}]}]})",
                                  "surge 0: a surge needs a \"time\""},
                      BadScenario{"FaultKey", R"({"faults":{"silence":3}})", "faults: unknown key"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varnek::sim
