#pragma once

#include "base/Clock.h"
#include "db/FleetSync.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <optional>

namespace varnek::admin {

// One sync with the fleet server on a worker thread of its own (with its own database and server
// connections), talking to its window only through queued signals: the window repaints, its bar
// moves and its Cancel is heard while the sync works.
class FleetSyncJob : public QObject {
    Q_OBJECT
public:
    // What a failure had to do with the login.
    enum class Login { Other, NeedsPassword, WrongPassword };
    Q_ENUM(Login)

    FleetSyncJob(QString lcmdataDir, QString conninfo, Clock clock, std::optional<QString> password = std::nullopt,
                 QObject* parent = nullptr);
    ~FleetSyncJob() override;

    // Starts the worker; exactly one of finished, cancelled or failed follows.
    void start();
    // Asks the sync to stop at its next safe point; what was committed stays.
    void cancel() { cancelled_ = true; }
    bool isRunning() const { return thread_.isRunning(); }
    // Waits for the worker to end (closing a window while it runs).
    void wait() { thread_.wait(); }

signals:
    // `step` in words ("pushing resistive readings"), rows done and in all (0 when not known).
    void progress(const QString& step, qint64 done, qint64 total);
    // `changedRegistrations`: sensors registered, changed or unregistered here by the pull.
    void finished(const QStringList& summary, int conflicts, int changedRegistrations);
    void cancelled();
    // One line naming the server and the reason, and the login's part in it.
    void failed(const QString& reason, FleetSyncJob::Login login);

private:
    void work();

    QString dir_;
    QString conninfo_;
    Clock clock_;
    std::optional<QString> password_;
    std::atomic<bool> cancelled_{false};
    QThread thread_;
};

}  // namespace varnek::admin
