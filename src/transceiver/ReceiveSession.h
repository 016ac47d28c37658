#pragma once

#include "base/Prompter.h"
#include "base/WorkerThread.h"
#include "db/Database.h"
#include "evaluation/EvaluationContext.h"
#include "evaluation/MeasurementSaving.h"
#include "transceiver/ByteStream.h"
#include "transceiver/ReceiveDialogue.h"
#include "transceiver/ReceiveGridModel.h"
#include "transceiver/UsbFtdi.h"

#include <QObject>

#include <functional>
#include <atomic>
#include <optional>
#include <memory>
#include <vector>

namespace varnek {

class ProgramSettings;

namespace db {
class ManufacturerData;
}

// What the receive window does, without the window: one link to the transceiver, the grid of
// received sensors, the temporary tables, and the save action. The command line drives the same.
//
// The window starts the dialogue with start(): it then runs on a worker thread of the session's
// own, with a database connection of its own, and its rows, progress and questions come back to
// the session's thread through queued calls, so the window keeps repainting while the link
// waits. request() runs the same dialogue on the caller's thread, for the command line and tests.
//
// The temporary tables (LCDATATEMP, TOTALLEAKAGETEMP, SURGE2TEMP) hold one request's results:
// they are emptied when a request starts and when the session closes. They are one per data
// directory, so the session holds the directory's writer lock from its first request until it
// closes: a second session (another window, another process) is refused its request instead of
// emptying this one's readings before they are saved.
class ReceiveSession : public QObject {
    Q_OBJECT
public:
    // Opens the manufacturer data for the evaluation; throws (DbError) when it cannot. Called
    // by the first request, whose dialogue does not start without it.
    // With the opened data (a file) the session records its version, and each reading saved says
    // it was evaluated with it; a bare lookup (fixed rows) leaves the readings' source unknown.
    struct OpenedManufacturer {
        OpenedManufacturer(ManufacturerLookup lookup = {}) : lookup(std::move(lookup)) {}  // NOLINT: implicit on purpose
        explicit OpenedManufacturer(std::shared_ptr<const db::ManufacturerData> data);
        ManufacturerLookup lookup;
        std::shared_ptr<const db::ManufacturerData> data;
    };
    using ManufacturerOpener = std::function<OpenedManufacturer()>;

    struct Options {
        LinkWaits waits;
        Clock clock;                      // default: the PC's local date and time
        std::function<void(int)> pause;   // default: sleeps the dialogue's thread
    };

    ReceiveSession(const db::Database& db, std::unique_ptr<ByteStream> stream, ManufacturerOpener manufacturer,
                   Prompter& prompter, Options options);
    ReceiveSession(const db::Database& db, std::unique_ptr<ByteStream> stream, ManufacturerOpener manufacturer,
                   Prompter& prompter)
        : ReceiveSession(db, std::move(stream), std::move(manufacturer), prompter, Options{}) {}
    ~ReceiveSession() override;

    ReceiveGridModel& grid() { return grid_; }
    const ReceiveGridModel& grid() const { return grid_; }
    bool isRunning() const { return running_; }
    int progress() const { return progress_; }
    const USB_ftdi& link() const { return *link_; }

    // "Request Data": empties the temporary tables and the grid and runs the dialogue on this
    // thread. Does nothing while a dialogue runs.
    ReceiveOutcome request();
    // The same on the worker thread; returns at once. False when it did not start (a dialogue
    // runs, or the tables or the maker data refused, which was shown); else `finished` follows
    // once the dialogue's message, if any, has been answered.
    bool start();
    // "Save": saves the selected grid rows (indices into grid().rows()) with `note` and removes
    // the rows that were handled.
    MeasurementSaveOutcome save(const std::vector<int>& selectedRows, const QString& note);
    // Closing the window: empties the temporary tables and closes the link. Refused (false)
    // while a dialogue runs.
    bool close();

signals:
    void progressChanged(int value);
    void runningChanged(bool running);
    void finished(varnek::ReceiveOutcome outcome);

private:
    class GridEvents;
    void setProgress(int value);
    void setRunning(bool running);
    void emptyTemporaryTables() const;
    // Takes the lock and the maker data and empties the tables and the grid; false (shown) when
    // something refused.
    bool prepare();
    ReceiveResult runDialogue(const db::Database& db, Prompter& prompter, ReceiveEvents& events);
    // Shows how the dialogue ended and leaves the running state.
    void conclude(const ReceiveResult& result);
    // Runs `job` where the link lives: the worker once the window started a dialogue there.
    void onLinkThread(const std::function<void()>& job);

    const db::Database& db_;
    std::unique_ptr<USB_ftdi> link_;
    ManufacturerOpener openManufacturer_;
    ManufacturerLookup manufacturer_;
    std::optional<std::int64_t> makerVersion_;
    Prompter& prompter_;
    Clock clock_;
    std::function<void(int)> pause_;
    ReceiveGridModel grid_;
    std::unique_ptr<db::DatabaseLock> writer_;
    bool running_ = false;
    int progress_ = 0;
    std::atomic<bool> stopping_{false};
    // Made by the first start(); from then on the link is used only there.
    std::unique_ptr<WorkerThread> worker_;
};

// The manufacturer data file with the password of the settings, opened read-only.
ReceiveSession::ManufacturerOpener manufacturerFile(const QString& path, const ProgramSettings& settings);

}  // namespace varnek
