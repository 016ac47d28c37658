#include "transceiver/ReceiveSession.h"

#include "db/DbError.h"
#include "db/MakerDataVersion.h"
#include "db/ManufacturerData.h"
#include "db/ReadingSources.h"
#include "evaluation/ResistiveEvaluation.h"
#include "evaluation/TotalEvaluation.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <thread>

namespace varnek {

namespace {

QDateTime localNow() { return QDateTime::currentDateTime(); }

}  // namespace

ReceiveSession::ReceiveSession(const db::Database& db, std::unique_ptr<ByteStream> stream,
                               ManufacturerOpener manufacturer, Prompter& prompter, Options options)
    : db_(db),
      link_(std::move(stream), options.waits),
      openManufacturer_(std::move(manufacturer)),
      prompter_(prompter),
      clock_(options.clock ? std::move(options.clock) : Clock(localNow)),
      pause_(options.pause ? std::move(options.pause) : std::function<void(int)>(pauseKeepingEvents)) {}

ReceiveSession::~ReceiveSession() {
    if (running_) return;
    try {
        close();
    } catch (...) {
        // Nothing to tell anyone any more; the next request empties the tables anyway.
    }
}

ReceiveOutcome ReceiveSession::request() {
    if (running_) return ReceiveOutcome::Failed;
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
        return ReceiveOutcome::Failed;
    }
    grid_.reset();

    running_ = true;
    emit runningChanged(true);
    const EvaluationContext context{db_, manufacturer_, prompter_, clock_, makerVersion_};
    ReceiveDialogue dialogue({
        link_,
        grid_,
        prompter_,
        db_,
        [&context](QByteArrayView data, int row) { return evaluateResistiveRecord(context, data, row); },
        [&context](QByteArrayView data, int row) { return evaluateTotalRecord(context, data, row); },
        clock_,
        pause_,
        [this](int value) { setProgress(value); },
    });
    const ReceiveOutcome outcome = dialogue.run();
    running_ = false;
    emit runningChanged(false);
    setProgress(0);
    return outcome;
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
            return refused;
        }
    }
    MeasurementSaveOutcome outcome = saveSelectedMeasurement(db_, prompter_, grid_.rows(), selectedRows, note);
    grid_.removeRows(outcome.rowsToRemove);
    return outcome;
}

bool ReceiveSession::close() {
    if (running_) return false;
    link_.Close();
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

void pauseKeepingEvents(int ms) {
    if (ms <= 0) return;
    if (QCoreApplication::instance() == nullptr) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace varnek
