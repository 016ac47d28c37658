// fuzz_seeds OUTDIR: writes a seed corpus per fuzz target into OUTDIR/<target>/, made from the
// fixtures in tests/data (captured line traffic, record data, report pages) and from a small
// database exported as the program exports it. Each seed is laid out as its harness reads it.

#include "ArchiveFuzz.h"
#include "FuzzTargets.h"
#include "admin/ArchiveEntries.h"
#include "admin/ExportOperation.h"
#include "base/Prompter.h"
#include "db/Database.h"
#include "db/FleetSyncRows.h"
#include "db/PgBinaryCopy.h"
#include "transceiver/Crc.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <map>
#include <vector>

namespace {

using Bytes = QByteArray;

struct Capture {
    QString reader;              // "escaped" or "marked"
    std::vector<Bytes> in;       // each read of the adapter
    std::vector<int> delaysMs;   // silence before each read
    std::vector<Bytes> frames;   // what the link delivered
    // The number of PC writes before each read and each frame: which command they answer.
    std::vector<int> inAnswers;
    std::vector<int> frameAnswers;
    int writes = 0;

    // What arrived in answer to write number `w` (1-based), raw or as the frames delivered.
    Bytes answer(int w) const {
        Bytes a;
        for (std::size_t i = 0; i < in.size(); ++i)
            if (inAnswers[i] == w) a.append(in[i]);
        return a;
    }
    std::vector<Bytes> answerFrames(int w) const {
        std::vector<Bytes> f;
        for (std::size_t i = 0; i < frames.size(); ++i)
            if (frameAnswers[i] == w) f.push_back(frames[i]);
        return f;
    }
};

Bytes hexBytes(const QString& text) {
    Bytes out;
    for (const QString& h : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) out.append(char(h.toUInt(nullptr, 16)));
    return out;
}

// The keyword lines of a capture; continuation lines start with blanks.
Capture readCapture(const QString& path) {
    QFile f(path);
    Capture c;
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return c;
    Bytes* current = nullptr;
    QTextStream s(&f);
    while (!s.atEnd()) {
        const QString line = s.readLine();
        if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty()) continue;
        if (line.front().isSpace()) {
            if (current) current->append(hexBytes(line));
            continue;
        }
        const QString word = line.section(QLatin1Char(' '), 0, 0);
        QString rest = line.section(QLatin1Char(' '), 1);
        current = nullptr;
        if (word == QStringLiteral("reader")) c.reader = rest.trimmed();
        if (word == QStringLiteral("out")) ++c.writes;
        if (word == QStringLiteral("in")) {
            int delay = 0;
            if (rest.startsWith(QLatin1Char('@'))) {
                delay = rest.section(QLatin1Char(' '), 0, 0).mid(1).toInt();
                rest = rest.section(QLatin1Char(' '), 1);
            }
            c.in.push_back(hexBytes(rest));
            c.delaysMs.push_back(delay);
            c.inAnswers.push_back(c.writes);
            current = &c.in.back();
        }
        if (word == QStringLiteral("frame")) {
            c.frames.push_back(hexBytes(rest));
            c.frameAnswers.push_back(c.writes);
            current = &c.frames.back();
        }
    }
    return c;
}

class Corpus {
public:
    explicit Corpus(const QString& root) : root_(root) {}
    void add(const char* target, const Bytes& seed) {
        const QString dir = QDir(root_).filePath(QString::fromLatin1(target));
        QDir().mkpath(dir);
        QFile f(QDir(dir).filePath(QStringLiteral("seed-%1").arg(++count_[target], 3, 10, QLatin1Char('0'))));
        if (f.open(QIODevice::WriteOnly)) f.write(seed);
    }

private:
    QString root_;
    std::map<std::string, int> count_;
};

// The link harnesses' layout: the chunk plan of the capture's reads, then the line.
Bytes linkSeed(const Capture& c) {
    const int plan = std::min<int>(int(c.in.size()), 31);
    bool delays = false;
    for (int d : c.delaysMs) delays = delays || d > 0;
    Bytes seed;
    seed.append(char(plan | (delays ? 0x20 : 0)));
    for (int i = 0; i < plan; ++i) seed.append(char(std::clamp<qsizetype>(c.in[std::size_t(i)].size(), 1, 256) - 1));
    if (delays)
        for (int i = 0; i < plan; ++i) seed.append(char(std::min(c.delaysMs[std::size_t(i)] / 50, 255)));
    for (const Bytes& b : c.in) seed.append(b);
    return seed;
}

// Registered sensor, 50 Hz, three-phase, rated voltage about 100 kV, standard manufacturer row,
// grid row 1 (see ReadingFuzz.cpp).
const Bytes kReadingPrefix = QByteArray::fromHex("01000003004001");

void captures(Corpus& corpus, const QDir& data) {
    const QDir transceiver(data.filePath(QStringLiteral("transceiver")));
    for (const QString& name : transceiver.entryList({QStringLiteral("*.hex")}, QDir::Files)) {
        const Capture c = readCapture(transceiver.filePath(name));
        if (c.reader == QStringLiteral("marked")) {
            corpus.add("link_marked", linkSeed(c));
            continue;
        }
        corpus.add("link_escaped", linkSeed(c));
        if (c.writes > 0) {
            // The transceiver's side of the dialogue, raw and as payloads (see ReceiveDialogueFuzz.cpp).
            Bytes raw(1, char(0)), framed(1, char(1));
            for (int w = 1; w <= c.writes; ++w) {
                const Bytes a = c.answer(w);
                raw.append(char(a.size() & 0xFF)).append(char(a.size() >> 8)).append(a);
                const std::vector<Bytes> frames = c.answerFrames(w);
                framed.append(char(frames.size()));
                for (const Bytes& f : frames) {
                    const Bytes payload = f.left(f.size() - 3);  // without the CRC and ETX
                    framed.append(char(payload.size())).append(payload);
                }
            }
            corpus.add("receive_dialogue", raw);
            corpus.add("receive_dialogue", framed);
        }
        int blockCount = 0;
        for (const Bytes& frame : c.frames) {
            if (frame.size() < 4) continue;
            const Bytes recordData = frame.mid(1, frame.size() - 4);  // letter .. CRC, ETX
            const char letter = frame[0];
            if (letter == 'K') corpus.add("resistive_record", kReadingPrefix + recordData);
            if (letter == 'F') corpus.add("total_record", kReadingPrefix + recordData);
            if (letter == '?' || letter == '+') {
                // Sensor 10510001 with a serial, saved afterwards; receive number 1; one block.
                Bytes seed = QByteArray::fromHex("06b15ea0000100");
                seed.append(char(letter == '?' ? 0 : ++blockCount)).append(char(0x80)).append(recordData);
                corpus.add("surge_block", seed);
            }
        }
    }
}

void records(Corpus& corpus, const QDir& data) {
    QFile f(data.filePath(QStringLiteral("evaluation/k-record-three-phase.hex")));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    Bytes record;
    for (const QString& line : QString::fromLatin1(f.readAll()).split(QLatin1Char('\n')))
        if (!line.startsWith(QLatin1Char('#'))) record.append(hexBytes(line));
    corpus.add("resistive_record", kReadingPrefix + record);
    corpus.add("total_record", kReadingPrefix + record);
    // The same reading with the computer time, a 60 Hz arrester and its manufacturer row from the
    // input (30 times "number about the ordinary value": case 3, 0x8000 of twice that value).
    Bytes own = QByteArray::fromHex("130100030040");
    for (int i = 0; i < 30; ++i) own.append(QByteArray::fromHex("030080"));
    own.append(char(2));
    corpus.add("resistive_record", own + record);
}

void pages(Corpus& corpus, const QDir& data) {
    const QDir reports(data.filePath(QStringLiteral("reports")));
    for (const QString& name : reports.entryList(QDir::Files)) {
        QFile f(reports.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) continue;
        const Bytes page = f.readAll();
        // Expansion with the answers "AB" and "xy", Latin-1; then the same bytes as Windows-1252.
        corpus.add("template_expansion", QByteArray::fromHex("000204") + "AB" + char(4) + "xy" + char(0) + page.left(4000));
        corpus.add("template_expansion", Bytes(1, char(1)) + page.left(4000));
    }
    corpus.add("template_expansion", QByteArray::fromHex("000106") + "ans" + char(0) + "<#TITLE><P><#DATA a=1 ><#<x>");
    corpus.add("template_expansion", QByteArray(600, char(2)));
}

void setupEntries(Corpus& corpus, const QDir& data) {
    // A direct row with a last surge: serial 12345678, phase "R", "AB__T1__R__", about 132 kV of
    // 1200, 50 Hz, mode 3, about 120 kV of 12000; surge 2005-11-12 14:30:00, number 42.
    Bytes direct = QByteArray::fromHex("02ceca2300") + char(2) + "R" + char(22) + "AB__T1__R__";
    direct.append(QByteArray::fromHex("03291c" "0032" "0003" "039002" "d5070b0c0e1e00" "002a00"));
    corpus.add("setup_entry", direct);
    // The same row through the tables, every value of its ordinary class (selector 7).
    Bytes stored = QByteArray::fromHex("03ceca2300" "07" "07") + char(22) + "AB__T1__R__";
    stored.append(QByteArray::fromHex("0703291c" "07" "07" "07039002" "07" "07"));
    corpus.add("setup_entry", stored);
    corpus.add("setup_entry", QByteArray::fromHex("03") + QByteArray(40, char(2)));
    // Entry texts of the captured transfer as the free text, after an empty direct row.
    QFile f(data.filePath(QStringLiteral("transceiver/setup-transfer.hex")));
    if (f.open(QIODevice::ReadOnly | QIODevice::Text))
        for (const QString& line : QString::fromLatin1(f.readAll()).split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("# entry ")))
                corpus.add("setup_entry", QByteArray(13, char(0)) + char(57 * 2) + line.mid(8).toLatin1());
}

void archives(Corpus& corpus) {
    QTemporaryDir dir;
    const QString lcmdata = dir.filePath(QStringLiteral("lcmdata"));
    {
        const auto db = varnek::db::Database::open(lcmdata);
        db->exec(QStringLiteral(
            "INSERT INTO ARRESTER (ID, STATION, POS, PHASE, STAPOSPHA, TYPE, MODE, FREQUENCY, SYSVOLTAGE, RATVOLTAGE, "
            "UPDATED) VALUES (10500002, 'Bergen', 'T1', 'R', 'Ber_T1__R__', 'VX-24', 3, 50, 132, 120, "
            "'2023-01-01 00:00:00')"));
        db->exec(QStringLiteral(
            "INSERT INTO LCDATA (Arrester, MyDate, Temp, Voltage, ResCurrent, StdCond, Recommended, Note, Measurements) "
            "VALUES (10500002, '2024-06-15 10:30:05', 25, 108, 50, 45, 600, 'note', zeroblob(400))"));
        db->exec(QStringLiteral("INSERT INTO TOTALLEAKAGE (Arrester, MyDate, Temp, TotCurrent) "
                                "VALUES (10500002, '2024-06-15 10:30:05', 25, 1.2)"));
        db->exec(QStringLiteral("INSERT INTO SURGE2 (Arrester, MyDate, Ampere, SeqNr) "
                                "VALUES (10500002, '2024-05-01 14:30:00', 1000, 7)"));
        db->exec(QStringLiteral(
            "INSERT INTO SURGE2LAST (Arrester, MyDate, SeqNr) VALUES (10500002, '2024-05-01 14:30:00', 7)"));
    }
    const QString zip = dir.filePath(QStringLiteral("export.zip"));
    varnek::ScriptedPrompter prompter;
    if (!varnek::admin::ExportOperation(lcmdata).run(zip, prompter).done()) {
        std::fprintf(stderr, "fuzz_seeds: the export failed\n");
        return;
    }
    QFile z(zip);
    if (!z.open(QIODevice::ReadOnly)) return;
    const Bytes zipped = z.readAll();
    // Raw: check every page, then import and merge what passes.
    corpus.add("archive", Bytes(1, char(0x0E)) + zipped);
    corpus.add("archive", Bytes(1, char(0x00)) + zipped);
    // Structured: the local table files; the companions are made by the harness.
    Bytes structured(1, char(0x0F));
    const QDir local(lcmdata);
    for (varnek::db::Table t : varnek::admin::archivedTables()) {
        QFile f(local.filePath(QString::fromLatin1(varnek::db::tableInfo(t).fileName)));
        if (!f.open(QIODevice::ReadOnly)) return;
        if (t != varnek::admin::archivedTables().front()) structured.append(varnek::fuzz::kArchiveEntrySeparator);
        structured.append(f.readAll());
    }
    corpus.add("archive", structured);
    // Rows of the program's own tables, checked page by page, imported and merged twice: a surge,
    // a total reading and a resistive one of sensor 7 (small numbers, selector 7), one with a NULL
    // date (selector 0) and one with a text where a number belongs (selector 3).
    corpus.add("archive", QByteArray::fromHex("2e" "01" "0707" "0701" "0702" "0703"
                                              "04" "0707" "00" "0714" "0705" "0300"
                                              "00" "0707" "0702" "0714" "076c" "0732" "072d" "0760" "0374657874" "0400"));
    Bytes withExtra(1, char(0x1B));
    withExtra.append(char(2 * 7)).append("../evil").append(structured.mid(1));
    corpus.add("archive", withExtra);
}

}  // namespace

// Two resistive readings as a fleet server sends them (one with an empty note), in pieces of 7.
void fleetServerRows(Corpus& corpus) {
    const auto types = varnek::db::SyncRows::types(varnek::db::Table::LCData);
    varnek::db::PgCopyWriter out;
    varnek::db::SyncRows::write(out, {qlonglong(10500001), QStringLiteral("2025-04-02 10:00:00"), qlonglong(21), qlonglong(130), 11.5,
                                      12.65, 300.0, QStringLiteral("n"), QByteArray(400, '\x11')},
                                types);
    varnek::db::SyncRows::write(out, {qlonglong(10500002), QStringLiteral("2025-04-03 11:00:00"), qlonglong(-3), qlonglong(131), 0.1,
                                      1e-300, 2.0 / 3.0, QVariant(), QByteArray(400, '\x22')},
                                types);
    Bytes seed;
    seed.append(char(6)).append(char(0)).append(out.take(true));
    corpus.add("pg_copy", seed);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUTDIR\n");
        return 2;
    }
    Corpus corpus(QString::fromLocal8Bit(argv[1]));
    const QDir data(QStringLiteral(VARNEK_TEST_DATA_DIR));
    captures(corpus, data);
    records(corpus, data);
    pages(corpus, data);
    setupEntries(corpus, data);
    archives(corpus);
    fleetServerRows(corpus);
    return 0;
}
