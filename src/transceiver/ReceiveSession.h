#pragma once

#include "base/Prompter.h"
#include "db/Database.h"
#include "evaluation/EvaluationContext.h"
#include "evaluation/MeasurementSaving.h"
#include "transceiver/ByteStream.h"
#include "transceiver/ReceiveDialogue.h"
#include "transceiver/ReceiveGridModel.h"
#include "transceiver/UsbFtdi.h"

#include <QObject>

#include <functional>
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
        std::function<void(int)> pause;   // default: waits while the event loop keeps running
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
    const USB_ftdi& link() const { return link_; }

    // "Request Data": empties the temporary tables and the grid and runs the dialogue. Does
    // nothing while a dialogue runs.
    ReceiveOutcome request();
    // "Save": saves the selected grid rows (indices into grid().rows()) with `note` and removes
    // the rows that were handled.
    MeasurementSaveOutcome save(const std::vector<int>& selectedRows, const QString& note);
    // Closing the window: empties the temporary tables and closes the link. Refused (false)
    // while a dialogue runs.
    bool close();

signals:
    void progressChanged(int value);
    void runningChanged(bool running);

private:
    void setProgress(int value);
    void emptyTemporaryTables() const;

    const db::Database& db_;
    USB_ftdi link_;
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
};

// The manufacturer data file with the password of the settings, opened read-only.
ReceiveSession::ManufacturerOpener manufacturerFile(const QString& path, const ProgramSettings& settings);

// Waits `ms` milliseconds; with an application object the events other than user input go on
// meanwhile, so windows keep repainting.
void pauseKeepingEvents(int ms);

}  // namespace varnek
