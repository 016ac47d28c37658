/*
 * Runs the database menu's commands for the window. Export, import, adopt and merge go through
 * runArchive on one reused worker thread, which reaches the window through queued calls to ask
 * questions, report progress, and close or reopen the database. Compact runs on its own QThread
 * with a cancellable progress bar and shows its outcome once the thread has finished. While either
 * kind of run is going, the window's frame holds input off, and runArchive and Compact1Click
 * return at once while busy() holds. The destructor stops a running compaction and waits for it,
 * then ends the worker.
 */
#include "admin/DatabaseMenu.h"

#include "admin/AdoptOperation.h"
#include "admin/CompactOperation.h"
#include "admin/ExportOperation.h"
#include "admin/ImportOperation.h"
#include "admin/MergeOperation.h"
#include "admin/Reevaluateform.h"
#include "widgets/AppContext.h"
#include "widgets/MessageBoxPrompter.h"
#include "widgets/WindowFrame.h"
#include "db/DbError.h"

#include <QFileDialog>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>

#include <memory>

namespace varnek::admin {

namespace {

// Progress fractions map onto 0 to 1000 steps; for example, 0.4567 becomes 456.
constexpr int kSteps = 1000;

// The context can supply its own prompter factory; without one, questions go to message boxes
// owned by `owner`.
std::unique_ptr<Prompter> prompterFor(const AppContext& context, QWidget* owner) {
    if (context.makePrompter) return context.makePrompter(owner);
    return std::make_unique<MessageBoxPrompter>(owner);
}

// What the user sees of one run: the questions and messages, and a progress bar that appears
// once the work has started and taken a moment and has no cancel button. The bar goes before any
// message is shown, and does not come back. It lives on the window's thread; the run, on the
// menu's worker, reaches it through queued calls.
class RunFeedback : public Prompter {
public:
    RunFeedback(QWidget* owner, std::unique_ptr<Prompter> inner, QString label)
        : owner_(owner), inner_(std::move(inner)), label_(std::move(label)) {}
    ~RunFeedback() override { hideBar(); }

    // Each question closes the bar first, so a message never opens under it.
    Button answer(const Question& question) override {
        hideBar();
        return inner_->answer(question);
    }

    void report(double fraction) {
        // done_ is set when a bar has been closed, and any report after that is ignored.
        if (done_) return;
        if (!bar_) {
            // Not modal: the window's frame holds its input off, and a modal bar would run the
            // event loop inside every setValue.
            bar_ = std::make_unique<QProgressDialog>(label_, QString(), 0, kSteps, owner_);
            bar_->setObjectName(QStringLiteral("ArchiveProgress"));
            bar_->setWindowTitle(QStringLiteral("VARNEK-II"));
            bar_->setWindowModality(Qt::NonModal);
            bar_->setCancelButton(nullptr);
            // The bar appears only when the work has lasted about 400 ms, so a quick run never
            // shows it.
            bar_->setMinimumDuration(400);
            bar_->setAutoClose(false);
            bar_->setAutoReset(false);
        }
        // A value is set only when it changes. For example, reports of 0.1231 and 0.1239 both give
        // 123, so the second one is skipped.
        const int value = static_cast<int>(fraction * kSteps);
        if (value != bar_->value()) bar_->setValue(value);
    }
    void hideBar() {
        if (!bar_) return;
        bar_->close();
        bar_.reset();
        // done_ is set only when a bar existed; hiding the bar before any report leaves later
        // reports free to create one.
        done_ = true;
    }

private:
    QWidget* owner_;
    std::unique_ptr<Prompter> inner_;
    QString label_;
    std::unique_ptr<QProgressDialog> bar_;
    bool done_ = false;
};

}  // namespace

DatabaseMenu::DatabaseMenu(QWidget* owner, const AppContext& context, Clock clock, WindowFrame* frame)
    : owner_(owner), context_(context), clock_(std::move(clock)), frame_(frame) {
    // The archive dialogs start in the folder last used for archives; export suggests a dated name.
    chooser_ = [this](QWidget* dialogOwner, bool saving) {
        // The suggested export name carries the clock's date in ISO form.
        const QString name = QStringLiteral("varnek-export-%1.zip").arg(clock_().date().toString(Qt::ISODate));
        return chooseWithDialog(dialogOwner, saving, SaveLocations(context_.settings), saving ? name : QString());
    };
}

DatabaseMenu::~DatabaseMenu() {
    // A window closed under a running compaction: it stops at once and leaves the tables as they were.
    if (compacting_) {
        // The flag is the same one the copies check, and wait() blocks until the compaction thread
        // has returned.
        stopCompacting_->store(true);
        compacting_->wait();
    }
    // An archive run's questions count as closed; the run ends before the worker goes.
    stopping_ = true;
    // stopping_ is passed to the queued prompter and to callOn, so setting it before the worker
    // goes lets a run that waits on the window end.
    worker_.reset();
}

void DatabaseMenu::setRunning(bool running) {
    running_ = running;
    // While running is true, the frame holds the window's input off.
    if (frame_) frame_->holdInput(running);
}

void DatabaseMenu::runArchive(const QString& caption, const ArchiveRun& run, const std::function<void()>& closeDatabase,
                              const std::function<void()>& reopenDatabase) {
    if (busy()) return;
    setRunning(true);
    // feedback and released are shared because the worker lambda and the lambdas queued to the
    // window outlive this call.
    auto feedback = std::make_shared<RunFeedback>(owner_, prompterFor(context_, owner_), caption);
    // Whether the run let the window's tables go; only then are they taken up again.
    auto released = std::make_shared<bool>(false);
    // The worker is created on first use and then reused by later runs.
    if (!worker_) worker_ = std::make_unique<WorkerThread>();
    worker_->post([this, feedback, released, run, closeDatabase, reopenDatabase] {
        QueuedPrompter prompter(*feedback, owner_, &stopping_);
        const ArchiveProgress progress = [this, feedback](double fraction) {
            postTo(owner_, [feedback, fraction] { feedback->report(fraction); });
        };
        // The window's tables are closed on the window's thread; released is marked there, so the
        // final step reopens them only when the run asked for the release.
        const auto release = [this, released, closeDatabase] {
            callOn(owner_, [released, closeDatabase] {
                *released = true;
                if (closeDatabase) closeDatabase();
            }, &stopping_);
        };
        QString failure;
        try {
            // An exception from the run becomes a message that is shown after the bar has gone.
            run(prompter, progress, release);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        // The final step runs on the window's thread in order: the bar goes first, then the
        // failure message, then the reopen, whose own error is shown too. Only after that is the
        // running state cleared and finished emitted.
        postTo(owner_, [this, feedback, released, reopenDatabase, failure] {
            feedback->hideBar();
            if (!failure.isEmpty()) feedback->error(failure);
            if (*released && reopenDatabase) {
                try {
                    reopenDatabase();
                } catch (const std::exception& e) {
                    feedback->error(QString::fromUtf8(e.what()));
                }
            }
            setRunning(false);
            emit finished();
        });
    });
}

void DatabaseMenu::Compact1Click(const std::function<void()>& closeDatabase, const std::function<void()>& reopenDatabase) {
    if (busy()) return;
    Prompter::Options options;
    // Cancel is both the default and the Escape answer, so only an explicit Ok starts the
    // compaction.
    options.defaultButton = Prompter::Button::Cancel;
    options.escapeButton = Prompter::Button::Cancel;
    if (prompterFor(context_, owner_)->ask(Prompter::Kind::Confirmation, CompactOperation::question(),
                                           {Prompter::Button::Ok, Prompter::Button::Cancel}, options) != Prompter::Button::Ok)
        return;
    // The database is closed before the thread starts and reopened in the finished handler.
    if (closeDatabase) closeDatabase();

    auto* bar = new QProgressDialog(QStringLiteral("Compacting the database..."), QStringLiteral("Cancel"), 0, kSteps, owner_);
    bar->setObjectName(QStringLiteral("CompactProgress"));
    bar->setWindowTitle(QStringLiteral("Compact database"));
    // Not modal: the window's frame holds its input off (a modal bar would run the event loop
    // inside every setValue); the bar's Cancel still takes the click.
    bar->setWindowModality(Qt::NonModal);
    bar->setMinimumDuration(0);
    bar->setAutoClose(false);
    bar->setAutoReset(false);
    stopCompacting_ = std::make_shared<std::atomic<bool>>(false);
    // Cancel only sets the shared flag, which the copies check; the button is then removed so it
    // cannot be clicked twice.
    QObject::connect(bar, &QProgressDialog::canceled, bar, [bar, stop = stopCompacting_] {
        stop->store(true);
        bar->setLabelText(QStringLiteral("Stopping; the database stays as it was..."));
        bar->setCancelButton(nullptr);
    });
    bar->show();
    if (frame_) frame_->holdInput(true);

    // The question was asked above; the run's own errors are told when it has ended.
    struct Outcome {
        ArchiveResult result;
        CompactOperation::Sizes sizes;
        QStringList errors;
    };
    auto outcome = std::make_shared<Outcome>();
    // The QPointer lets queued progress calls that arrive after the bar is deleted do nothing.
    const QPointer<QProgressDialog> guard(bar);
    compacting_ = QThread::create([this, outcome, stop = stopCompacting_, guard] {
        // The scripted prompter answers Ok to everything on the thread; the error texts it was
        // given are collected and shown once the thread has finished.
        ScriptedPrompter told({}, Prompter::Button::Ok);
        CompactOperation compact(context_.paths.lcmdataDir, clock_);
        outcome->result = compact.run(
            told,
            [guard](double fraction) {
                // Progress is queued to the bar's thread, because the bar is a widget and the
                // compaction runs elsewhere.
                QMetaObject::invokeMethod(guard, [guard, fraction] {
                    if (guard) guard->setValue(static_cast<int>(fraction * kSteps));
                }, Qt::QueuedConnection);
            },
            {}, stop.get());
        outcome->sizes = compact.sizes();
        for (const auto& asked : told.asked())
            if (asked.kind == Prompter::Kind::Error) outcome->errors << asked.text;
    });
    // With the bar as the context object, this handler runs on the window's thread, after the
    // thread has finished.
    QObject::connect(compacting_, &QThread::finished, bar, [this, bar, outcome, reopenDatabase] {
        compacting_->deleteLater();
        compacting_ = nullptr;
        if (frame_) frame_->holdInput(false);
        bar->close();
        bar->deleteLater();
        try {
            if (reopenDatabase) reopenDatabase();
        } catch (const db::DbError& e) {
            outcome->errors << e.text();
        }
        const auto prompter = prompterFor(context_, owner_);
        // Errors take precedence over the other messages. A finished run shows the sizes in MB
        // with one decimal; for example, 12345678 bytes shows as 12.3.
        if (!outcome->errors.isEmpty()) {
            prompter->error(outcome->errors.join(QLatin1Char('\n')));
        } else if (outcome->result.done()) {
            prompter->inform(QStringLiteral("The database is compacted: its tables took %1 MB, now %2 MB.")
                                 .arg(double(outcome->sizes.before) / 1e6, 0, 'f', 1)
                                 .arg(double(outcome->sizes.after) / 1e6, 0, 'f', 1));
        } else {
            prompter->inform(QStringLiteral("Compacting was stopped; the database is as it was."));
        }
    });
    compacting_->start();
}

QString DatabaseMenu::chooseWithDialog(QWidget* owner, bool saving, const SaveLocations& locations, const QString& name) {
    QFileDialog dialog(owner, QString(), locations.startPath(SaveLocations::kArchive, name));
    if (saving) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("zip"));
        dialog.setNameFilter(QStringLiteral("Zip file (*.zip)"));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(QStringLiteral("ZIP files (*.zip)"));
    }
    // A cancelled dialog or an empty selection gives an empty string, which the menu entries treat
    // as "do nothing".
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // The chosen file becomes the starting place for the next archive dialog.
    locations.remember(SaveLocations::kArchive, dialog.selectedFiles().front());
    return dialog.selectedFiles().front();
}

QString DatabaseMenu::chooseFolderWithDialog(QWidget* owner) {
    QFileDialog dialog(owner);
    dialog.setWindowTitle(QStringLiteral("The lcmdata folder of the earlier installation"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

void DatabaseMenu::Export1Click() {
    const QString archive = chooser_(owner_, true);
    if (archive.isEmpty()) return;
    const QString dir = context_.paths.lcmdataDir;
    runArchive(QStringLiteral("Exporting the database..."),
               [dir, archive](Prompter& prompter, const ArchiveProgress& progress, const std::function<void()>&) {
                   ExportOperation(dir).run(archive, prompter, progress);
               },
               {}, {});
}

void DatabaseMenu::Import1Click(const std::function<void()>& closeDatabase, const std::function<void()>& reopenDatabase) {
    const QString archive = chooser_(owner_, false);
    if (archive.isEmpty()) return;
    const QString dir = context_.paths.lcmdataDir;
    runArchive(QStringLiteral("Importing the database..."),
               [dir, archive, clock = clock_](Prompter& prompter, const ArchiveProgress& progress,
                                              const std::function<void()>& release) {
                   // Import receives `release` so it can have the window's tables closed before
                   // its swap; runArchive reopens them only if this happened.
                   ImportOperation(dir, clock).run(archive, prompter, progress, release);
               },
               closeDatabase, reopenDatabase);
}

void DatabaseMenu::Adopt1Click(const std::function<void()>& closeDatabase, const std::function<void()>& reopenDatabase) {
    const QString folder = folderChooser_(owner_);
    if (folder.isEmpty()) return;
    const QString dir = context_.paths.lcmdataDir;
    runArchive(QStringLiteral("Adopting the earlier installation..."),
               [dir, folder, clock = clock_](Prompter& prompter, const ArchiveProgress& progress,
                                             const std::function<void()>& release) {
                   AdoptOperation(dir, clock).run(folder, prompter, progress, release);
               },
               closeDatabase, reopenDatabase);
}

void DatabaseMenu::Merge1Click() {
    const QString archive = chooser_(owner_, false);
    if (archive.isEmpty()) return;
    const QString dir = context_.paths.lcmdataDir;
    runArchive(QStringLiteral("Merging the database..."),
               [dir, archive](Prompter& prompter, const ArchiveProgress& progress, const std::function<void()>&) {
                   MergeOperation(dir).run(archive, prompter, progress);
               },
               {}, {});
}

void DatabaseMenu::Reevaluate1Click() { TFormReevaluate::openModal(context_, owner_, clock_); }

}  // namespace varnek::admin
