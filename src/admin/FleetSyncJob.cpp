/*
 * Runs one FleetSync on the job's own QThread and ends it with one of finished, cancelled or
 * failed. The job object stays in the thread that made it, so its signals reach receivers there
 * queued, while work() runs on the worker. cancel() sets an atomic flag that the sync reads
 * through its progress callback.
 */
#include "admin/FleetSyncJob.h"

#include "db/DbError.h"
#include "db/PgConnection.h"

namespace varnek::admin {

FleetSyncJob::FleetSyncJob(QString lcmdataDir, QString conninfo, Clock clock, std::optional<QString> password,
                           QObject* parent)
    : QObject(parent),
      dir_(std::move(lcmdataDir)),
      conninfo_(std::move(conninfo)),
      clock_(std::move(clock)),
      password_(std::move(password)) {
    // DirectConnection makes work() run on the new thread as soon as it starts.
    connect(&thread_, &QThread::started, &thread_, [this] { work(); }, Qt::DirectConnection);
}

// A job destroyed mid-sync blocks here until the sync has stopped.
FleetSyncJob::~FleetSyncJob() {
    cancel();
    thread_.quit();
    thread_.wait();
}

void FleetSyncJob::start() { thread_.start(); }

void FleetSyncJob::work() {
    try {
        db::FleetSync sync(dir_, conninfo_, clock_, password_);
        const db::SyncReport report = sync.run([this](const QString& step, std::int64_t done, std::int64_t total) {
            emit progress(step, done, total);
            // Returning false after cancel() tells the sync to stop.
            return !cancelled_.load();
        });
        emit finished(report.lines(), int(report.conflicts.size()), int(report.pulled.sensors));
    } catch (const db::SyncCancelled&) {
        emit cancelled();
    } catch (const db::ServerError& e) {
        emit failed(e.text(), e.needsPassword()     ? Login::NeedsPassword
                              : e.isWrongPassword() ? Login::WrongPassword
                                                    : Login::Other);
    } catch (const db::DbError& e) {
        emit failed(e.text(), Login::Other);
    } catch (const std::exception& e) {
        emit failed(QString::fromLocal8Bit(e.what()), Login::Other);
    }
    thread_.quit();
}

}  // namespace varnek::admin
