/*
 * Runs one ReceiveDialogue against a MemoryStream whose replies come from a ScriptedTransceiver.
 * The evaluator, clock and pause callbacks only record their calls into the harness's public
 * vectors. The constructor hands the stream to a USB_ftdi link but keeps a raw pointer and the
 * stream's shared log, so the stream can still be scripted and timed after the link owns it. A
 * test sets the flags, scripts the transceiver and then calls run once. run routes row and
 * progress events into grid and progress, and hands the closing message to the prompter.
 */
#pragma once

#include "ReceiveTestSupport.h"

#include "base/Prompter.h"
#include "db/DbError.h"
#include "transceiver/ReceiveDialogue.h"
#include "transceiver/ReceiveGridModel.h"
#include "transceiver/UsbFtdi.h"

namespace varnek::test {

// One receive dialogue over a scripted in-memory transceiver, with evaluators that only record
// their calls.
struct DialogueHarness {
    DialogueHarness() {
        // The pointer and the log must be taken before the move on the last line; after that
        // `owned` is empty and only the link holds the stream.
        auto owned = std::make_unique<MemoryStream>();
        stream = owned.get();
        log = owned->log();
        stream->setResponder(transceiver.responder());
        link = std::make_unique<USB_ftdi>(std::move(owned));
    }

    // The grid as the window keeps it, from the dialogue's events.
    struct GridEvents final : ReceiveEvents {
        DialogueHarness& h;
        explicit GridEvents(DialogueHarness& harness) : h(harness) {}
        // The window's grid is rebuilt from these events alone, so grid shows exactly what the
        // dialogue reported, row by row.
        void rowChanged(int index, const ReceiveGridRow& row) override { h.grid.showRow(index, row); }
        void progressChanged(int value) override { h.progress.push_back(value); }
    };

    // Runs the dialogue and shows its closing message as the session does.
    ReceiveOutcome run() {
        // The dialogue keeps a reference to these events, and both live only for this call.
        GridEvents events(*this);
        ReceiveDialogue dialogue({
            *link,
            *database.db,
            events,
            [this](QByteArrayView data, int row) {
                // The view does not own its bytes, so a copy is kept. The call is recorded before
                // any throw, so a failing evaluation still counts as one call.
                resistiveCalls.push_back({QByteArray(data.data(), data.size()), row});
                if (throwOnResistive) throw db::DbError(QStringLiteral("disk I/O error"));
                // A temporary row is written only when the evaluation succeeds and storeReadings
                // is set. With the default false, the database tables stay empty.
                if (resistiveResult && storeReadings) store("LCDATATEMP", data, row);
                return resistiveResult;
            },
            [this](QByteArrayView data, int row) {
                totalCalls.push_back({QByteArray(data.data(), data.size()), row});
                if (totalResult && storeReadings) store("TOTALLEAKAGETEMP", data, row);
                return totalResult;
            },
            [this] { return now; },
            [this](int ms) { pauses.push_back(ms); },
        });
        const ReceiveResult result = dialogue.run();
        // The result's optional message goes to the prompter exactly once. With no message,
        // asked() stays empty.
        if (result.message) prompter.answer(*result.message);
        return result.outcome;
    }

    // What a successful evaluation leaves: a temporary reading under the record's serial.
    void store(const char* table, QByteArrayView data, int row) const {
        auto insert = database.db->prepare(QStringLiteral("INSERT INTO %1 (Arrester, TempID) VALUES (?1, ?2)").arg(QLatin1String(table)));
        // The serial is the first nine bytes at most, cut at the first NUL. For example,
        // "10500002\0" gives 10500002, and "123456789" with no NUL gives all nine. If the text is
        // not a number, toLongLong yields 0.
        const QByteArray field = data.first(std::min<qsizetype>(data.size(), 9)).toByteArray().split('\0').first();
        insert.bind(1, static_cast<std::int64_t>(field.toLongLong())).bind(2, row);
        insert.run();
    }

    // "serial/TempID" of every temporary reading in `table`, in order.
    QStringList stored(const char* table) const {
        QStringList found;
        // Ordering by rowid lists readings in the order store inserted them. That lets a test
        // compare the sequence, not just the set.
        auto q = database.db->prepare(QStringLiteral("SELECT Arrester, TempID FROM %1 ORDER BY rowid").arg(QLatin1String(table)));
        while (q.step()) found << QStringLiteral("%1/%2").arg(q.integer(0)).arg(q.integer(1));
        return found;
    }

    // `at` throws on a row index past the grid's end rather than reading past it.
    std::vector<QString> cells(int row) const { return rowCells(grid.rows().at(static_cast<std::size_t>(row))); }
    std::string letters() const { return lettersWritten(*log); }

    // A sensor without surges: K, F and an empty first block.
    void plainSensor(const char* serial, int resistiveStatus = 0, int totalStatus = 0) {
        // Each line queues one reply in order, K, then F, then a '?' block with no surges. Each
        // reply answers the next letter the PC writes.
        transceiver.then(kReply(serial, resistiveStatus));
        transceiver.then(fReply(serial, totalStatus));
        transceiver.then(reply('?', blockData({})));
    }

    struct Call {
        QByteArray data;
        int row;
    };

    TempDatabase database;
    ScriptedTransceiver transceiver;
    // Not owning: the USB_ftdi in link owns the stream, so this pointer is valid only while link
    // is.
    MemoryStream* stream = nullptr;
    std::shared_ptr<const MemoryStream::Log> log;
    std::unique_ptr<USB_ftdi> link;
    ReceiveGridModel grid;
    ScriptedPrompter prompter;
    // A fixed clock, so any time the dialogue takes from it is the same on every run.
    QDateTime now{QDate(2024, 6, 1), QTime(12, 0)};
    bool resistiveResult = true;
    bool totalResult = true;
    bool throwOnResistive = false;
    bool storeReadings = false;
    std::vector<Call> resistiveCalls;
    std::vector<Call> totalCalls;
    std::vector<int> pauses;
    std::vector<int> progress;
};

}  // namespace varnek::test
