#pragma once

#include "admin/ArchiveProgress.h"
#include "admin/SensorRecordRules.h"
#include "base/WorkerThread.h"
#include "base/SaveLocations.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QThread;
class QWidget;

namespace varnek {
struct AppContext;
class WindowFrame;
}

namespace varnek::admin {

// The "Database" menu of the administration window: "Export", "Import", "Merge" and "Adopt earlier
// installation" with their file dialogs, the progress dialog of a long run and the messages. The
// work itself is ExportOperation, ImportOperation, MergeOperation and AdoptOperation, which the
// command line runs too.
//
// Each run goes on the menu's worker thread: the handlers return once it has started, the
// window's frame holds the user's input off until it ends, its questions are answered in the
// window's message boxes, and `finished` follows when it is over.
class DatabaseMenu : public QObject {
    Q_OBJECT
public:
    // Asks for the archive: a path, or empty when the user cancelled. `saving` for export.
    using ArchiveChooser = std::function<QString(QWidget* owner, bool saving)>;

    // `frame`, when given, is the owner's: it holds the window's input off while a run works.
    DatabaseMenu(QWidget* owner, const AppContext& context, Clock clock = systemClock(), WindowFrame* frame = nullptr);
    ~DatabaseMenu() override;

    // "Export": save dialog (default extension "zip"), then the archive.
    void Export1Click();
    // "Import": open dialog, then the replacement. The table files are replaced on disk, so the
    // window closes its database: `closeDatabase` is called just before the first local file is
    // touched, and `reopenDatabase` after the import ended, whatever the outcome, if and only if
    // `closeDatabase` was called.
    void Import1Click(const std::function<void()>& closeDatabase, const std::function<void()>& reopenDatabase);
    // "Merge": open dialog, then the merge; the window's database stays open.
    void Merge1Click();
    // "Adopt earlier installation": a folder dialog for the earlier installation's lcmdata folder,
    // then the replacement, closing and reopening the window's database as Import does; what was
    // taken over is told at the end.
    void Adopt1Click(const std::function<void()>& closeDatabase, const std::function<void()>& reopenDatabase);

    // "Compact database": asks, lets the window's tables go, rewrites them on a worker thread with
    // a moving bar and Cancel (which leaves the database as it was), takes them up again and says
    // how much smaller they are. Returns at once; `reopenDatabase` is called when the run ends.
    void Compact1Click(const std::function<void()>& closeDatabase, const std::function<void()>& reopenDatabase);
    bool compacting() const { return compacting_ != nullptr; }
    // Whether any run of this menu works now.
    bool busy() const { return running_ || compacting_ != nullptr; }

    // "Re-evaluate with current maker data": its window, modal (Reevaluateform).
    void Reevaluate1Click();

    // Asks for a folder: its path, or empty when the user cancelled.
    using FolderChooser = std::function<QString(QWidget* owner)>;

    // Replace the file and folder dialogs (tests).
    void setArchiveChooser(ArchiveChooser chooser) { chooser_ = std::move(chooser); }
    void setFolderChooser(FolderChooser chooser) { folderChooser_ = std::move(chooser); }

    // The file dialog, opened in `locations`' folder for archives on `name`; the folder chosen is
    // remembered there.
    static QString chooseWithDialog(QWidget* owner, bool saving, const SaveLocations& locations = SaveLocations(),
                                    const QString& name = {});
    static QString chooseFolderWithDialog(QWidget* owner);

signals:
    // An export, import, merge or adoption ended, its messages answered.
    void finished();

private:
    // One archive operation, given the prompter, the progress and what lets the window's tables go
    // (called on the worker; it returns once the window has let them go).
    using ArchiveRun =
        std::function<void(Prompter& prompter, const ArchiveProgress& progress, const std::function<void()>& release)>;
    // Starts `run` on the worker. The window's tables are let go through `closeDatabase` only
    // when the run asks, and taken up again with `reopenDatabase` at its end only then.
    void runArchive(const QString& caption, const ArchiveRun& run, const std::function<void()>& closeDatabase,
                    const std::function<void()>& reopenDatabase);
    void setRunning(bool running);

    QWidget* owner_;
    const AppContext& context_;
    Clock clock_;
    ArchiveChooser chooser_;
    FolderChooser folderChooser_ = chooseFolderWithDialog;
    WindowFrame* frame_;
    QThread* compacting_ = nullptr;
    std::shared_ptr<std::atomic<bool>> stopCompacting_;
    bool running_ = false;
    std::atomic<bool> stopping_{false};
    std::unique_ptr<WorkerThread> worker_;
};

}  // namespace varnek::admin
