/*
 * Runs the re-evaluation dialog: opening starts a dry run, and Check again, the unknown-data box
 * and a confirmed Apply start further runs on the dialog's worker. start copies what the run needs
 * from the settings and posts the job with a fresh stop flag. The worker posts progress and the
 * result back to this thread, where finish shows the preview, re-enables the controls and tells
 * the outcome. running_ gates the buttons and makes a close request wait for the run, and
 * previewChanged_ holds the count the last check found, which alone lets Apply run. The file also
 * builds the administration window's opening notice about readings on changed maker data.
 */
#include "admin/Reevaluateform.h"
#include "admin/OpeningNotice.h"

#include "widgets/WindowFrame.h"

#include "analysis/FleetSettings.h"
#include "base/ProgramSettings.h"
#include "base/Prompter.h"
#include "widgets/AppContext.h"
#include "widgets/ContextHelp.h"
#include "widgets/MessageBoxPrompter.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/ManufacturerData.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace varnek::admin {

namespace {

// Shares the help of the other items that rework the whole database (import, compact).
constexpr int kHelp = 42;
// The bar's range: a progress fraction of 0.45 shows as 450 of 1000.
constexpr int kSteps = 1000;

// Singular only for exactly 1: 1 gives "1 reading", while 0 and 3 give "0 readings" and "3
// readings".
QString readings(std::int64_t n) {
    return n == 1 ? QStringLiteral("1 reading") : QStringLiteral("%1 readings").arg(n);
}

// Numbers align right and text left; the table takes the item over once it is set into a cell.
QTableWidgetItem* cell(const QString& text, bool number) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return item;
}

}  // namespace

TFormReevaluate::TFormReevaluate(const AppContext& context, QWidget* owner, Clock clock)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      context_(context),
      frame_(new WindowFrame(this, context_)),
      clock_(std::move(clock)),
      worker_(std::make_unique<WorkerThread>()) {
    setObjectName(QStringLiteral("FormReevaluate"));
    setWindowTitle(QStringLiteral("Re-evaluate with current maker data"));
    setHelpContext(this, kHelp);
    buildWindow();
    // The dialog opens on a dry run, so its table fills without the user asking.
    start(false);
}

TFormReevaluate::~TFormReevaluate() {
    // A run still working stops at its next slice; an apply stopped so rolls back.
    if (stop_) stop_->store(true);
}

void TFormReevaluate::openModal(const AppContext& context, QWidget* owner, Clock clock) {
    varnek::openModal(context, owner, [&] { return std::make_unique<TFormReevaluate>(context, owner, std::move(clock)); });
}

void TFormReevaluate::buildWindow() {
    auto* layout = new QVBoxLayout(this);
    lblIntro = new QLabel(QStringLiteral("Readings evaluated with earlier maker data are evaluated again from their stored "
                                         "waveforms with the current maker data. First the readings are checked; nothing "
                                         "changes until you choose Apply."),
                          this);
    lblIntro->setObjectName(QStringLiteral("lblIntro"));
    lblIntro->setWordWrap(true);
    layout->addWidget(lblIntro);

    chkUnknown = new QCheckBox(QStringLiteral("Also readings whose maker data are unknown (saved before it was recorded)"), this);
    chkUnknown->setObjectName(QStringLiteral("chkUnknown"));
    chkUnknown->setToolTip(QStringLiteral("Readings from earlier installations and archives do not say which maker data "
                                          "evaluated them"));
    layout->addWidget(chkUnknown);

    gridTypes = new QTableWidget(0, 6, this);
    gridTypes->setObjectName(QStringLiteral("gridTypes"));
    gridTypes->setHorizontalHeaderLabels({QStringLiteral("Type"), QStringLiteral("Readings"), QStringLiteral("Values change"),
                                          QStringLiteral("Kept"), QStringLiteral("Largest change (µA)"),
                                          QStringLiteral("Largest change (%)")});
    gridTypes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridTypes->setSelectionMode(QAbstractItemView::NoSelection);
    gridTypes->verticalHeader()->hide();
    gridTypes->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    gridTypes->horizontalHeader()->setStretchLastSection(true);
    gridTypes->setToolTip(QStringLiteral("Per arrester type: the readings that would be evaluated again, those whose values "
                                         "change, those the current maker data cannot evaluate, and the largest change of "
                                         "the converted current"));
    layout->addWidget(gridTypes, 1);

    // Each status line is a word-wrapping label added below the table in the order made: fleet,
    // kept, status.
    const auto line = [this, layout](const QString& name) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        label->setWordWrap(true);
        layout->addWidget(label);
        return label;
    };
    lblFleet = line(QStringLiteral("lblFleet"));
    lblKept = line(QStringLiteral("lblKept"));
    lblStatus = line(QStringLiteral("lblStatus"));

    auto* progress = new QHBoxLayout;
    barProgress = new QProgressBar(this);
    barProgress->setObjectName(QStringLiteral("barProgress"));
    barProgress->setRange(0, kSteps);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setToolTip(QStringLiteral("Stop the run; the database stays as it was"));
    progress->addWidget(barProgress, 1);
    progress->addWidget(btnCancel);
    layout->addLayout(progress);

    auto* buttons = new QHBoxLayout;
    btnCheck = new QPushButton(QStringLiteral("Check again"), this);
    btnCheck->setObjectName(QStringLiteral("btnCheck"));
    btnApply = new QPushButton(QStringLiteral("Apply..."), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnApply->setToolTip(QStringLiteral("Store the new values; the table files are copied first"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // With autoDefault off, no button becomes the default when focused, so Enter does not press
    // Apply or Check again.
    for (QPushButton* b : {btnCancel, btnCheck, btnApply, btnClose}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
    }
    buttons->addWidget(btnCheck);
    buttons->addStretch(1);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    // Runs after every widget is made, so each child widget made above opens the same help.
    for (QWidget* w : findChildren<QWidget*>()) setHelpContext(w, kHelp);

    // Ticking or clearing the box starts a new check at once, since the preview depends on it;
    // while running the box is disabled.
    connect(chkUnknown, &QCheckBox::toggled, this, [this] { btnCheckClick(); });
    connect(btnCheck, &QPushButton::clicked, this, [this] { btnCheckClick(); });
    connect(btnApply, &QPushButton::clicked, this, [this] { btnApplyClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    // Close goes through the overridden reject like Esc, so a run still working is stopped before
    // the window closes.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 420);
}

void TFormReevaluate::setRunning(bool running) {
    running_ = running;
    chkUnknown->setEnabled(!running);
    btnCheck->setEnabled(!running);
    // Apply needs a finished check that found readings to change; previewChanged_ is 0 otherwise.
    btnApply->setEnabled(!running && previewChanged_ > 0);
    btnClose->setEnabled(!running);
    btnCancel->setEnabled(running);
    barProgress->setVisible(running);
    btnCancel->setVisible(running);
}

void TFormReevaluate::start(bool apply) {
    ReevaluationJob::Input input;
    input.lcmdataDir = context_.paths.lcmdataDir;
    input.manufacturerFile = context_.paths.manufacturerFile();
    // The settings belong to this thread: what the worker needs of them is read here.
    if (context_.settings) {
        input.password = context_.settings->value(ProgramSettings::kManufacturerPassword).toString();
        input.fleet = analysis::FleetSettings::from(*context_.settings);
    }
    // The clock is copied into the job, which also reads the fleet's day from it on the worker.
    input.clock = clock_;
    Reevaluation::Options options;
    options.all = chkUnknown->isChecked();

    // Each run gets a new flag; the worker holds its own share, so the flag lives on if a later
    // run replaces stop_.
    stop_ = std::make_shared<std::atomic<bool>>(false);
    // An apply keeps the checked count, which tell clears unless the apply failed.
    if (!apply) previewChanged_ = 0;
    barProgress->setValue(0);
    lblStatus->setText(apply ? QStringLiteral("Re-evaluating the readings...") : QStringLiteral("Checking the readings..."));
    setRunning(true);
    // The lambda takes copies of options, the flag and the job, so the worker needs nothing of
    // this thread but the dialog it posts back to.
    worker_->post([this, apply, options, stop = stop_, job = ReevaluationJob(std::move(input))] {
        const auto progress = [this](double fraction) {
            // The bar is set through postTo, on the dialog's thread rather than the worker's.
            postTo(this, [this, fraction] { barProgress->setValue(static_cast<int>(fraction * kSteps)); });
        };
        ReevaluationJob::Result result = apply ? job.apply(options, progress, stop.get()) : job.dryRun(options, progress, stop.get());
        postTo(this, [this, apply, result = std::move(result)] { finish(apply, result); });
    });
}

void TFormReevaluate::finish(bool apply, const ReevaluationJob::Result& result) {
    // The preview comes first, so previewChanged_ holds the new count before setRunning decides
    // whether Apply is enabled.
    if (!apply) showPreview(result);
    setRunning(false);
    tell(apply, result);
    // A close asked for during the run happens here, after the outcome of an apply has been told.
    if (closeWhenStopped_) QDialog::reject();
}

void TFormReevaluate::tell(bool apply, const ReevaluationJob::Result& result) {
    using Outcome = ReevaluationJob::Outcome;
    // A check the user closed the window on needs no word; a run that may have changed the
    // database is always told, also when the window then closes.
    if (!apply && closeWhenStopped_) return;
    // A failure shows in the status line and as an error message, for the check as for the apply.
    if (result.outcome == Outcome::Failed) {
        lblStatus->setText(apply ? QStringLiteral("The re-evaluation failed; the database is as it was.")
                                 : QStringLiteral("The readings could not be checked."));
        frame_->prompter()->error(result.error);
        return;
    }
    // A finished or stopped check is shown by showPreview alone.
    if (!apply) return;
    // What was checked is what was applied: there is nothing left to apply until checked again.
    previewChanged_ = 0;
    btnApply->setEnabled(false);
    if (result.outcome == Outcome::Cancelled) {
        lblStatus->setText(QStringLiteral("The re-evaluation was stopped; the database is as it was."));
        frame_->prompter()->inform(QStringLiteral("The re-evaluation was stopped; the database is as it was."));
        return;
    }
    // With current data 3fa2c1d0 and 12 changed this reads "Re-evaluated with the current maker
    // data 3fa2c1d0: 12 readings."
    const QString done = QStringLiteral("Re-evaluated with the current maker data %1: %2.")
                             .arg(result.current, readings(result.summary.changed));
    lblStatus->setText(done);
    // The backup paths, one per line, tell the user where the copied table files are.
    frame_->prompter()->inform(done + QStringLiteral(" The files as they were are kept as:\n") + result.backups.join(QLatin1Char('\n')));
}

void TFormReevaluate::showPreview(const ReevaluationJob::Result& result) {
    const Reevaluation::Summary& s = result.summary;
    // Cleared first, so a stopped or failed check leaves no rows or lines of an earlier one.
    gridTypes->setRowCount(0);
    lblFleet->clear();
    lblKept->clear();
    lblKept->hide();
    if (result.outcome == ReevaluationJob::Outcome::Cancelled) {
        lblStatus->setText(QStringLiteral("The check was stopped; choose \"Check again\" to see what would change."));
        return;
    }
    // A failed check shows nothing here; tell reports it.
    if (result.outcome != ReevaluationJob::Outcome::Done) return;
    for (const auto& [type, t] : s.types) {
        const int row = gridTypes->rowCount();
        gridTypes->insertRow(row);
        gridTypes->setItem(row, 0, cell(type.isEmpty() ? QStringLiteral("(sensor not registered)") : type, false));
        gridTypes->setItem(row, 1, cell(QString::number(t.changed), true));
        gridTypes->setItem(row, 2, cell(QString::number(t.valuesChanged), true));
        gridTypes->setItem(row, 3, cell(QString::number(t.kept), true));
        gridTypes->setItem(row, 4, cell(QString::number(t.largestChange, 'f', 1), true));
        gridTypes->setItem(row, 5, cell(QString::number(t.largestPercent, 'f', 1), true));
    }
    // Taken from the summary before the early return below, so Apply's state follows every
    // finished check.
    previewChanged_ = s.changed;
    // Nothing examined means no reading qualifies; the text then depends on whether readings with
    // unknown maker data were included.
    if (s.examined == 0) {
        lblStatus->setText(chkUnknown->isChecked()
                               ? QStringLiteral("Every reading was evaluated with the current maker data %1.").arg(result.current)
                               : QStringLiteral("No reading with recorded maker data needs re-evaluating; the current maker "
                                                "data are %1.")
                                     .arg(result.current));
        return;
    }
    // With 12 changed readings over 3 types and current data 3fa2c1d0: "12 readings of 3 types
    // would be re-evaluated with the current maker data 3fa2c1d0."
    lblStatus->setText(QStringLiteral("%1 of %2 would be re-evaluated with the current maker data %3.")
                           .arg(readings(s.changed))
                           .arg(s.types.size() == 1 ? QStringLiteral("1 type") : QStringLiteral("%1 types").arg(s.types.size()))
                           .arg(result.current));
    // fleetCompared is false when the job held no fleet comparison, and the line then says why.
    lblFleet->setText(result.fleetCompared
                          ? analysis::ReevaluatedFleet::describe(result.fleet)
                          : QStringLiteral("Too many readings change to judge the fleet on the new values beforehand; the "
                                           "table gives the largest change per type."));
    lblKept->setVisible(s.kept > 0);
    if (s.kept > 0) {
        // The reasons of the readings listed (the first thousand), most frequent first.
        QMap<QString, int> reasons;
        // Each listed reading adds one to its reason's tally, shown as "reason (count)".
        for (const Reevaluation::Kept& k : s.keptReadings) ++reasons[k.reason];
        QStringList parts;
        for (auto it = reasons.cbegin(); it != reasons.cend(); ++it) parts << QStringLiteral("%1 (%2)").arg(it.key()).arg(it.value());
        lblKept->setText(QStringLiteral("%1 cannot be evaluated with the current maker data and keep their values: %2.")
                             .arg(readings(s.kept), parts.join(QStringLiteral(", "))));
    }
}

void TFormReevaluate::btnCheckClick() {
    if (!running_) start(false);
}

void TFormReevaluate::btnApplyClick() {
    // Without a finished check that found changes there is nothing to apply.
    if (running_ || previewChanged_ == 0) return;
    Prompter::Options options;
    // Cancel is both the default and the Esc answer, so only an explicit Ok replaces stored
    // values.
    options.defaultButton = Prompter::Button::Cancel;
    options.escapeButton = Prompter::Button::Cancel;
    const QString question = QStringLiteral("Re-evaluate %1 with the current maker data? Their stored values are replaced; "
                                            "the table files are copied first, so you can go back.")
                                 .arg(readings(previewChanged_));
    if (frame_->prompter()->ask(Prompter::Kind::Confirmation, question, {Prompter::Button::Ok, Prompter::Button::Cancel}, options) !=
        Prompter::Button::Ok)
        return;
    start(true);
}

void TFormReevaluate::btnCancelClick() {
    // Only a run in progress can be stopped; the job reads the flag at its next slice.
    if (!running_ || !stop_) return;
    stop_->store(true);
    // Disabled so a second press does not repeat the stop; setRunning enables it again with the
    // next run.
    btnCancel->setEnabled(false);
    lblStatus->setText(QStringLiteral("Stopping; the database stays as it was..."));
}

void TFormReevaluate::reject() {
    // Esc or the title bar while a run works: it stops, and the window closes when it has.
    if (running_) {
        closeWhenStopped_ = true;
        // The close waits for finish, which closes the window once the job has stopped.
        btnCancelClick();
        return;
    }
    QDialog::reject();
}

// --- The notice when the administration window opens ---

QString supersededNotice(int sensors) {
    // With 1 this reads "Readings of 1 sensor ..."; with 4, "Readings of 4 sensors ...".
    return QStringLiteral("Readings of %1 in this database were evaluated with maker data that have changed since. Their "
                          "stored values, and the fleet statuses and reports built on them, do not yet follow the current "
                          "maker data.\n\nChoose Database > Re-evaluate with current maker data to see what would change "
                          "and to evaluate them again.")
        .arg(sensors == 1 ? QStringLiteral("1 sensor") : QStringLiteral("%1 sensors").arg(sensors));
}

void noticeSupersededReadings(const AppContext& context, QWidget* window) {
    // Paths and the password are read here on the window's thread and copied into the check, which
    // runs on a worker.
    const QString lcmdata = context.paths.lcmdataDir;
    const QString file = context.paths.manufacturerFile();
    const QString password = context.settings ? context.settings->value(ProgramSettings::kManufacturerPassword).toString() : QString();
    noticeOnceWhenShown(context, window, QStringLiteral("superseded maker data"), [lcmdata, file, password]() -> QString {
        try {
            // Both are opened afresh inside the check, on its worker, rather than shared with the
            // window.
            const auto data = db::ManufacturerData::open(file, password);
            const auto db = db::Database::open(lcmdata);
            const int sensors = ReevaluationJob::sensorsOnSupersededData(*db, *data);
            // An empty text means nothing to say, so no notice appears when no sensor is affected.
            return sensors > 0 ? supersededNotice(sensors) : QString();
        } catch (const db::DbError&) {
            // Without maker data or tables nothing is known to be superseded; the window says
            // what is wrong with them where they are used.
            return {};
        }
    });
}

}  // namespace varnek::admin
