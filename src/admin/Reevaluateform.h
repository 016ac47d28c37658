#pragma once

#include "admin/ReevaluationJob.h"
#include "base/Clock.h"
#include "base/WorkerThread.h"

#include <QDialog>

#include <atomic>
#include <memory>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace varnek {
class WindowFrame;
struct AppContext;
class Prompter;
}

namespace varnek::admin {

// "Re-evaluate with current maker data" of the administration window's Database menu.
//
// It opens on a dry run: per arrester type, how many readings would change and by how much, how
// many keep their values and why, and what that does to the fleet statuses. "Apply..." asks, then
// runs the re-evaluation. Both runs go on the window's worker with a connection of their own,
// with a moving bar and Cancel; a cancelled or failed apply leaves the database as it was.
// Closing the window while a run works stops the run first.
class TFormReevaluate : public QDialog {
    Q_OBJECT
public:
    TFormReevaluate(const AppContext& context, QWidget* owner, Clock clock = systemClock());
    ~TFormReevaluate() override;

    static void openModal(const AppContext& context, QWidget* owner, Clock clock = systemClock());

    bool running() const { return running_; }

    QLabel* lblIntro = nullptr;
    QCheckBox* chkUnknown = nullptr;
    QTableWidget* gridTypes = nullptr;
    QLabel* lblFleet = nullptr;
    QLabel* lblKept = nullptr;
    QLabel* lblStatus = nullptr;
    QProgressBar* barProgress = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnCheck = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    void reject() override;

private:
    void buildWindow();
    void btnCheckClick();
    void btnApplyClick();
    void btnCancelClick();
    // Starts `apply` or the dry run on the worker.
    void start(bool apply);
    void finish(bool apply, const ReevaluationJob::Result& result);
    void tell(bool apply, const ReevaluationJob::Result& result);
    void showPreview(const ReevaluationJob::Result& result);
    void setRunning(bool running);

    const AppContext& context_;
    WindowFrame* frame_ = nullptr;
    Clock clock_;
    std::shared_ptr<std::atomic<bool>> stop_;
    bool running_ = false;
    bool closeWhenStopped_ = false;
    std::int64_t previewChanged_ = 0;
    // Last: it goes first, so a run still working ends before anything it reports to.
    std::unique_ptr<WorkerThread> worker_;
};

// Once in a program's run, shortly after `window` (the administration window) shows: when readings
// of the database rest on maker data that have changed since, the user is told so in plain words
// and pointed to "Re-evaluate with current maker data". The check runs on a worker of its own.
void noticeSupersededReadings(const AppContext& context, QWidget* window);
QString supersededNotice(int sensors);

}  // namespace varnek::admin
