#include "transceiver/ReceiveSession.h"

#include "db/DbError.h"
#include "db/MakerDataVersion.h"
#include "db/ManufacturerData.h"
#include "db/ReadingSources.h"
#include "evaluation/ResistiveEvaluation.h"
#include "evaluation/TotalEvaluation.h"


#include <chrono>
#include <thread>

namespace varnek {

namespace {

QDateTime localNow() { return QDateTime::currentDateTime(); }

void sleepFor(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

// The dialogue's events as the session's grid and bar take them. On the worker they travel as
// queued calls to the session's thread, in the order the dialogue gave them.
class ReceiveSession::GridEvents final : public ReceiveEvents {
public:
    GridEvents(ReceiveSession& session, bool queued) : session_(session), queued_(queued) {}

    void rowChanged(int index, const ReceiveGridRow& row) override {
        deliver([s = &session_, index, row] { s->grid_.showRow(index, row); });
    }
    void progressChanged(int value) override {
        deliver([s = &session_, value] { s->setProgress(value); });
    }

private:
    void deliver(std::function<void()> call) {
        if (queued_)
            postTo(&session_, std::move(call));
        else
            call();
    }

    ReceiveSession& session_;
    bool queued_;
};

ReceiveSession::ReceiveSession(const db::Database& db, std::unique_ptr<ByteStream> stream,
                               ManufacturerOpener manufacturer, Prompter& prompter, Options options)
    : db_(db),
      link_(std::make_unique<USB_ftdi>(std::move(stream), options.waits)),
      openManufacturer_(std::move(manufacturer)),
      prompter_(prompter),
      clock_(options.clock ? std::move(options.clock) : Clock(localNow)),
      pause_(options.pause ? std::move(options.pause) : std::function<void(int)>(sleepFor)) {}

ReceiveSession::~ReceiveSession() {
    // A dialogue still running (the program is ending) stops before its next frame; questions it
    // waits on count as closed.
    stopping_ = true;
    if (worker_) {
        // The port belongs to the worker: it is closed and let go there (after the dialogue, which
        // ends before its next frame).
        worker_->runAndWait([this] { link_.reset(); });
        worker_.reset();
    }
    if (running_) return;
    try {
        close();
    } catch (...) {
        // Nothing to tell anyone any more; the next request empties the tables anyway.
    }
}

bool ReceiveSession::prepare() {
    setProgress(0);
    try {
        if (!writer_) writer_ = db_.lockForWriting(QStringLiteral("the receive session"));
        // Before anything is emptied: without manufacturer data no reading could be evaluated.
        if (!manufacturer_ && openManufacturer_) {
            const OpenedManufacturer opened = openManufacturer_();
            if (opened.data)
                makerVersion_ = db::ReadingSources(db_).record(db::MakerDataVersion::of(*opened.data), clock_());
            manufacturer_ = opened.lookup;
        }
        if (!manufacturer_) manufacturer_ = [](const QString&) { return std::optional<db::ManufacturerRow>(); };
        emptyTemporaryTables();
    } catch (const std::exception& e) {
        prompter_.error(QString::fromUtf8(e.what()));
        return false;
    }
    grid_.reset();
    return true;
}

ReceiveResult ReceiveSession::runDialogue(const db::Database& db, Prompter& prompter, ReceiveEvents& events) {
    const EvaluationContext context{db, manufacturer_, prompter, clock_, makerVersion_};
    ReceiveDialogue dialogue({
        *link_,
        db,
        events,
        [&context](QByteArrayView data, int row) { return evaluateResistiveRecord(context, data, row); },
        [&context](QByteArrayView data, int row) { return evaluateTotalRecord(context, data, row); },
        clock_,
        pause_,
        &stopping_,
    });
    return dialogue.run();
}

ReceiveOutcome ReceiveSession::request() {
    if (running_ || !prepare()) return ReceiveOutcome::Failed;
    setRunning(true);
    GridEvents events(*this, false);
    const ReceiveResult result = runDialogue(db_, prompter_, events);
    conclude(result);
    return result.outcome;
}

bool ReceiveSession::start() {
    if (running_ || !prepare()) return false;
    setRunning(true);
    if (!worker_) worker_ = std::make_unique<WorkerThread>();
    const QString directory = db_.directory();
    worker_->post([this, directory] {
        ReceiveResult result;
        try {
            // SQLite connections stay with the thread that uses them.
            const std::unique_ptr<db::Database> db = db::Database::open(directory);
            GridEvents events(*this, true);
            QueuedPrompter prompter(prompter_, this, &stopping_);
            result = runDialogue(*db, prompter, events);
        } catch (const std::exception& e) {
            link_->Close();
            result = {ReceiveOutcome::Failed,
                      Prompter::Question{Prompter::Kind::Error, QString::fromUtf8(e.what()), {Prompter::Button::Ok}, {}}};
        }
        postTo(this, [this, result] { conclude(result); });
    });
    return true;
}

void ReceiveSession::conclude(const ReceiveResult& result) {
    // Shown while the session still counts as running: the window stays blocked until the user
    // has read how the dialogue ended.
    if (result.message && !stopping_) prompter_.answer(*result.message);
    setRunning(false);
    setProgress(0);
    emit finished(result.outcome);
}

void ReceiveSession::setRunning(bool running) {
    running_ = running;
    emit runningChanged(running);
}

MeasurementSaveOutcome ReceiveSession::save(const std::vector<int>& selectedRows, const QString& note) {
    if (running_) return {};
    // Rows come only from a request, which holds the lock; without one the tables are not ours.
    if (!writer_ && !selectedRows.empty()) {
        try {
            writer_ = db_.lockForWriting(QStringLiteral("the receive session"));
        } catch (const db::DbError& e) {
            prompter_.error(e.text());
            MeasurementSaveOutcome refused;
            refused.failure = e.text();
            refused.failureShown = true;
            return refused;
        }
    }
    MeasurementSaveOutcome outcome = saveSelectedMeasurement(db_, prompter_, grid_.rows(), selectedRows, note);
    grid_.removeRows(outcome.rowsToRemove);
    return outcome;
}

void ReceiveSession::onLinkThread(const std::function<void()>& job) {
    if (worker_)
        worker_->runAndWait(job);
    else
        job();
}

bool ReceiveSession::close() {
    if (running_) return false;
    if (link_) onLinkThread([this] { link_->Close(); });
    // The temporary tables belong to whoever holds the lock; another session's readings stay.
    if (!writer_) {
        writer_ = std::make_unique<db::DatabaseLock>(db_.directory(), db::DatabaseLock::Kind::Writer,
                                                     QStringLiteral("the receive session"));
        if (!writer_->tryLock()) {
            writer_.reset();
            return true;
        }
    }
    emptyTemporaryTables();
    writer_.reset();
    return true;
}

void ReceiveSession::setProgress(int value) {
    if (value == progress_) return;
    progress_ = value;
    emit progressChanged(value);
}

void ReceiveSession::emptyTemporaryTables() const {
    db::Transaction transaction(db_);
    db_.emptyTable(db::Table::LCDataTemp);
    db_.emptyTable(db::Table::TotalLeakageTemp);
    db_.emptyTable(db::Table::Surge2Temp);
    transaction.commit();
}

ReceiveSession::ManufacturerOpener manufacturerFile(const QString& path, const ProgramSettings& settings) {
    return [path, &settings]() {
        return ReceiveSession::OpenedManufacturer(
            std::shared_ptr<const db::ManufacturerData>(db::ManufacturerData::open(path, settings)));
    };
}

ReceiveSession::OpenedManufacturer::OpenedManufacturer(std::shared_ptr<const db::ManufacturerData> opened)
    : lookup([opened](const QString& type) { return opened->findType(type); }), data(std::move(opened)) {}

}  // namespace varnek
