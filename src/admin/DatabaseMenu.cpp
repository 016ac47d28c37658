#include "admin/DatabaseMenu.h"

#include "admin/AdoptOperation.h"
#include "admin/ExportOperation.h"
#include "admin/ImportOperation.h"
#include "admin/MergeOperation.h"
#include "widgets/AppContext.h"
#include "widgets/MessageBoxPrompter.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QProgressDialog>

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

}  // namespace varnek::admin
