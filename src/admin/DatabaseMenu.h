#pragma once

#include "admin/ArchiveProgress.h"
#include "admin/SensorRecordRules.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QThread;
class QWidget;

namespace varnek {
struct AppContext;
}

namespace varnek::admin {

// The "Database" menu of the administration window: "Export", "Import", "Merge" and "Adopt earlier
// installation" with their file dialogs, the progress dialog of a long run and the messages. The
// work itself is ExportOperation, ImportOperation, MergeOperation and AdoptOperation, which the
// command line runs too.
class DatabaseMenu {
public:
    // Asks for the archive: a path, or empty when the user cancelled. `saving` for export.
    using ArchiveChooser = std::function<QString(QWidget* owner, bool saving)>;

    DatabaseMenu(QWidget* owner, const AppContext& context, Clock clock = systemClock());
    ~DatabaseMenu();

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

    // "Re-evaluate with current maker data": its window, modal (Reevaluateform).
    void Reevaluate1Click();

    // Asks for a folder: its path, or empty when the user cancelled.
    using FolderChooser = std::function<QString(QWidget* owner)>;

    // Replace the file and folder dialogs (tests).
    void setArchiveChooser(ArchiveChooser chooser) { chooser_ = std::move(chooser); }
    void setFolderChooser(FolderChooser chooser) { folderChooser_ = std::move(chooser); }

    static QString chooseWithDialog(QWidget* owner, bool saving);
    static QString chooseFolderWithDialog(QWidget* owner);

private:
    // Runs an operation that replaces the table files, given the prompter, the progress and what
    // lets the window's tables go.
    using ReplacingRun =
        std::function<void(Prompter& prompter, const ArchiveProgress& progress, const std::function<void()>& release)>;
    void replaceDatabase(const QString& caption, const std::function<void()>& closeDatabase,
                         const std::function<void()>& reopenDatabase, const ReplacingRun& run);

    QWidget* owner_;
    const AppContext& context_;
    Clock clock_;
    ArchiveChooser chooser_ = chooseWithDialog;
    FolderChooser folderChooser_ = chooseFolderWithDialog;
    QThread* compacting_ = nullptr;
    std::shared_ptr<std::atomic<bool>> stopCompacting_;
};

}  // namespace varnek::admin
