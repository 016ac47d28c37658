#include "admin/DatabaseMenu.h"

#include "admin/AdoptOperation.h"
#include "admin/CompactOperation.h"
#include "admin/ExportOperation.h"
#include "admin/ImportOperation.h"
#include "admin/MergeOperation.h"
#include "admin/Reevaluateform.h"
#include "widgets/AppContext.h"
#include "widgets/MessageBoxPrompter.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>

#include <memory>

namespace varnek::admin {

namespace {

constexpr int kSteps = 1000;
constexpr int kRepaintMs = 40;

std::unique_ptr<Prompter> prompterFor(const AppContext& context, QWidget* owner) {
    if (context.makePrompter) return context.makePrompter(owner);
    return std::make_unique<MessageBoxPrompter>(owner);
}

// What the user sees of one run: the questions and messages, and a progress bar that appears
// once the work has started and taken a moment, has no cancel button, and keeps the owner
// window repainting (though not taking input) while the run works. The bar goes before any
// message is shown, and does not come back.
class RunFeedback : public Prompter {
public:
    RunFeedback(QWidget* owner, std::unique_ptr<Prompter> inner, QString label)
        : owner_(owner), inner_(std::move(inner)), label_(std::move(label)) {}
    ~RunFeedback() override { hideBar(); }

    Button answer(const Question& question) override {
        hideBar();
        return inner_->answer(question);
    }

    ArchiveProgress progress() {
        return [this](double fraction) { report(fraction); };
    }

private:
    void report(double fraction) {
        if (done_) return;
        if (!bar_) {
            bar_ = std::make_unique<QProgressDialog>(label_, QString(), 0, kSteps, owner_);
            bar_->setWindowTitle(QStringLiteral("VARNEK-II"));
            bar_->setWindowModality(Qt::WindowModal);
            bar_->setCancelButton(nullptr);
            bar_->setMinimumDuration(400);
            bar_->setAutoClose(false);
            bar_->setAutoReset(false);
            clock_.start();
        }
        const int value = static_cast<int>(fraction * kSteps);
        if (value != bar_->value()) bar_->setValue(value);
        if (clock_.elapsed() >= kRepaintMs) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            clock_.restart();
        }
    }
    void hideBar() {
        if (!bar_) return;
        bar_->close();
        bar_.reset();
        done_ = true;
    }

    QWidget* owner_;
    std::unique_ptr<Prompter> inner_;
    QString label_;
    std::unique_ptr<QProgressDialog> bar_;
    QElapsedTimer clock_;
    bool done_ = false;
};

}  // namespace

DatabaseMenu::DatabaseMenu(QWidget* owner, const AppContext& context, Clock clock)
    : owner_(owner), context_(context), clock_(std::move(clock)) {}

DatabaseMenu::~DatabaseMenu() {
    // A window closed under a running compaction: it stops at once and leaves the tables as they were.
    if (compacting_) {
        stopCompacting_->store(true);
        compacting_->wait();
    }
}

void DatabaseMenu::Compact1Click(const std::function<void()>& closeDatabase, const std::function<void()>& reopenDatabase) {
    if (compacting_) return;
    Prompter::Options options;
    options.defaultButton = Prompter::Button::Cancel;
    options.escapeButton = Prompter::Button::Cancel;
    if (prompterFor(context_, owner_)->ask(Prompter::Kind::Confirmation, CompactOperation::question(),
                                           {Prompter::Button::Ok, Prompter::Button::Cancel}, options) != Prompter::Button::Ok)
        return;
    if (closeDatabase) closeDatabase();

    auto* bar = new QProgressDialog(QStringLiteral("Compacting the database..."), QStringLiteral("Cancel"), 0, kSteps, owner_);
    bar->setObjectName(QStringLiteral("CompactProgress"));
    bar->setWindowTitle(QStringLiteral("Compact database"));
    bar->setWindowModality(Qt::WindowModal);
    bar->setMinimumDuration(0);
    bar->setAutoClose(false);
    bar->setAutoReset(false);
    stopCompacting_ = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(bar, &QProgressDialog::canceled, bar, [bar, stop = stopCompacting_] {
        stop->store(true);
        bar->setLabelText(QStringLiteral("Stopping; the database stays as it was..."));
        bar->setCancelButton(nullptr);
    });
    bar->show();

    // The question was asked above; the run's own errors are told when it has ended.
    struct Outcome {
        ArchiveResult result;
        CompactOperation::Sizes sizes;
        QStringList errors;
    };
    auto outcome = std::make_shared<Outcome>();
    const QPointer<QProgressDialog> guard(bar);
    compacting_ = QThread::create([this, outcome, stop = stopCompacting_, guard] {
        ScriptedPrompter told({}, Prompter::Button::Ok);
        CompactOperation compact(context_.paths.lcmdataDir, clock_);
        outcome->result = compact.run(
            told,
            [guard](double fraction) {
                QMetaObject::invokeMethod(guard, [guard, fraction] {
                    if (guard) guard->setValue(static_cast<int>(fraction * kSteps));
                }, Qt::QueuedConnection);
            },
            {}, stop.get());
        outcome->sizes = compact.sizes();
        for (const auto& asked : told.asked())
            if (asked.kind == Prompter::Kind::Error) outcome->errors << asked.text;
    });
    QObject::connect(compacting_, &QThread::finished, bar, [this, bar, outcome, reopenDatabase] {
        compacting_->deleteLater();
        compacting_ = nullptr;
        bar->close();
        bar->deleteLater();
        try {
            if (reopenDatabase) reopenDatabase();
        } catch (const db::DbError& e) {
            outcome->errors << e.text();
        }
        const auto prompter = prompterFor(context_, owner_);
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

QString DatabaseMenu::chooseWithDialog(QWidget* owner, bool saving) {
    QFileDialog dialog(owner);
    if (saving) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("zip"));
        dialog.setNameFilter(QStringLiteral("Zip file (*.zip)"));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(QStringLiteral("ZIP files (*.zip)"));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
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
    RunFeedback feedback(owner_, prompterFor(context_, owner_), QStringLiteral("Exporting the database..."));
    ExportOperation(context_.paths.lcmdataDir).run(archive, feedback, feedback.progress());
}

void DatabaseMenu::Import1Click(const std::function<void()>& closeDatabase, const std::function<void()>& reopenDatabase) {
    const QString archive = chooser_(owner_, false);
    if (archive.isEmpty()) return;
    replaceDatabase(QStringLiteral("Importing the database..."), closeDatabase, reopenDatabase,
                    [&](Prompter& prompter, const ArchiveProgress& progress, const std::function<void()>& release) {
                        ImportOperation(context_.paths.lcmdataDir, clock_).run(archive, prompter, progress, release);
                    });
}

void DatabaseMenu::Adopt1Click(const std::function<void()>& closeDatabase, const std::function<void()>& reopenDatabase) {
    const QString folder = folderChooser_(owner_);
    if (folder.isEmpty()) return;
    replaceDatabase(QStringLiteral("Adopting the earlier installation..."), closeDatabase, reopenDatabase,
                    [&](Prompter& prompter, const ArchiveProgress& progress, const std::function<void()>& release) {
                        AdoptOperation(context_.paths.lcmdataDir, clock_).run(folder, prompter, progress, release);
                    });
}

// The window lets go of its tables only when the operation is about to move the files, and takes
// them up again only if it did.
void DatabaseMenu::replaceDatabase(const QString& caption, const std::function<void()>& closeDatabase,
                                   const std::function<void()>& reopenDatabase, const ReplacingRun& run) {
    bool closed = false;
    {
        RunFeedback feedback(owner_, prompterFor(context_, owner_), caption);
        run(feedback, feedback.progress(), [&] {
            closed = true;
            if (closeDatabase) closeDatabase();
        });
    }
    if (!closed || !reopenDatabase) return;
    try {
        reopenDatabase();
    } catch (const db::DbError& e) {
        prompterFor(context_, owner_)->error(e.text());
    }
}

void DatabaseMenu::Merge1Click() {
    const QString archive = chooser_(owner_, false);
    if (archive.isEmpty()) return;
    RunFeedback feedback(owner_, prompterFor(context_, owner_), QStringLiteral("Merging the database..."));
    MergeOperation(context_.paths.lcmdataDir).run(archive, feedback, feedback.progress());
}

void DatabaseMenu::Reevaluate1Click() { TFormReevaluate::openModal(context_, owner_, clock_); }

}  // namespace varnek::admin
