/*
 * Builds the fleet health dialog: a station filter, an as-of day box, a summary line and a
 * sortable table of the judged arresters, with a report menu and buttons to open one arrester.
 * evaluate judges the fleet for a day into a FleetTableModel, which a FleetFilterModel narrows to
 * one station. The table, the summary and every report read through that filter, so they show the
 * same rows in the same order. A new day judges again, a new station only filters again, and
 * opening a row maps it back to its source row and passes its station, location and phase to the
 * leakage current window.
 */
#include "analysis/ui/Fleetform.h"

#include "base/ProgramSettings.h"
#include "db/FleetSyncState.h"

#include "analysis/ArresterChooser.h"
#include "analysis/FleetColumns.h"
#include "analysis/FleetEvaluation.h"
#include "analysis/FleetFilterModel.h"
#include "analysis/FleetHtmlReport.h"
#include "analysis/FleetTableModel.h"
#include "analysis/LeakageSession.h"
#include "analysis/ReadingProvenance.h"
#include "analysis/ui/DayEdit.h"
#include "analysis/ui/Fleetreportform.h"
#include "widgets/AppContext.h"
#include "widgets/WindowFrame.h"
#include "widgets/ContextHelp.h"
#include "widgets/SaveDialog.h"
#include "base/Prompter.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "reports/ReportFile.h"
#include "reports/ui/ReportPreview.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <set>

namespace varnek::analysis {

namespace {

// One help context shared by the dialog, every child widget and each report menu action.
constexpr int kFleetHelp = 121;

// First entry of the station list; choosing it (index 0) clears the filter's station, so this text
// never reaches the filter.
const QString kAllStations = QStringLiteral("All stations");

// The busy cursor while a whole fleet is judged, taken back however the judging ends.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Not copyable, since a copy would restore the cursor a second time for a single override.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The status cell in its colour, with black text so that it reads on any theme.
class StatusDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // The status comes through StatusRole as an int and picks the background through
        // fleetStatusColour; the text colour is set after the base option has filled the palette,
        // so it is not overwritten.
        const auto status = static_cast<FleetStatus>(index.data(FleetTableModel::StatusRole).toInt());
        option->backgroundBrush = QColor(fleetStatusColour(status));
        option->palette.setColor(QPalette::Text, Qt::black);
    }
};

// A sensor whose readings rest on superseded maker data carries a warning sign before its
// STAPOSPHA; the text stays what the command line prints.
class SupersededMarkDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Rows without the superseded flag keep the base option exactly as it is.
        if (!index.data(FleetTableModel::SupersededRole).toBool()) return;
        const QStyle* style = option->widget ? option->widget->style() : QApplication::style();
        option->icon = style->standardIcon(QStyle::SP_MessageBoxWarning);
        // The sign is one font line square, so it fits the fixed row height of font height plus 6
        // set in buildWindow.
        option->decorationSize = QSize(option->fontMetrics.height(), option->fontMetrics.height());
        option->features |= QStyleOptionViewItem::HasDecoration;
    }
};

// The sensors whose shown readings rest on superseded maker data. Without readable maker data
// nothing is known to be superseded, and the fleet is judged all the same.
std::set<std::int64_t> supersededSensors(const db::Database& db, const AppContext& context) {
    try {
        // A DbError thrown while reading the maker data version or the provenance ends in the
        // empty set; other exceptions are not caught here.
        const ReadingProvenance provenance(db, makerDataVersionOf(context.paths.manufacturerFile(), context.settings)());
        return provenance.supersededSensors(true);
    } catch (const db::DbError&) {
        return {};
    }
}

}  // namespace

// db_ is opened from the lcmdata directory, and settings_ falls back to default FleetSettings when
// the context has no program settings.
TFormFleet::TFormFleet(const AppContext& context, QWidget* owner, TFormVUD::MailOpener openMail, QDate asOf, Clock clock)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                         Qt::WindowCloseButtonHint),
      context_(context),
      frame_(new WindowFrame(this, context_)),
      openMail_(std::move(openMail)),
      clock_(std::move(clock)),
      db_(db::Database::open(context.paths.lcmdataDir)),
      settings_(context.settings ? FleetSettings::from(*context.settings) : FleetSettings()) {
    setObjectName(QStringLiteral("FormFleet"));
    setWindowTitle(QStringLiteral("VARNEK-II Fleet health"));
    setHelpContext(this, kFleetHelp);
    buildWindow();
    buildMenu();
    // The first judging needs the table, date box, station list and summary label, so it runs
    // after both builders. An invalid asOf means today by the injected clock, and unlike a later
    // day change this call is not wrapped in guarded.
    evaluate(asOf.isValid() ? asOf : clock_().date());
}

TFormFleet::~TFormFleet() = default;

void TFormFleet::openModal(const AppContext& context, QWidget* owner, TFormVUD::MailOpener openMail) {
    // Only context, owner and mail opener are passed, so asOf and clock keep their declared
    // defaults.
    varnek::openModal(context, owner, [&] { return std::make_unique<TFormFleet>(context, owner, std::move(openMail)); });
}

void TFormFleet::buildWindow() {
    // The menu bar is handed to the layout through setMenuBar, so it stays above every row of the
    // window.
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("MainMenu1"));
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);

    auto* top = new QHBoxLayout;
    auto* lblStation = new QLabel(QStringLiteral("Station name"), this);
    ComboStation = new QComboBox(this);
    ComboStation->setObjectName(QStringLiteral("ComboStation"));
    ComboStation->setToolTip(QStringLiteral("Show the arresters of one station or of all"));
    ComboStation->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ComboStation->setMinimumWidth(140);
    lblStation->setBuddy(ComboStation);
    auto* lblAsOf = new QLabel(QStringLiteral("As of"), this);
    // A DayEdit rather than a plain QDateEdit, so that a whole day can be typed over the shown
    // one.
    dateAsOf = new DayEdit(this);
    dateAsOf->setObjectName(QStringLiteral("dateAsOf"));
    dateAsOf->setCalendarPopup(true);
    dateAsOf->setToolTip(QStringLiteral("The day the arresters are judged at"));
    lblAsOf->setBuddy(dateAsOf);
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    top->addWidget(lblStation);
    top->addWidget(ComboStation);
    top->addSpacing(16);
    top->addWidget(lblAsOf);
    top->addWidget(dateAsOf);
    top->addSpacing(16);
    top->addWidget(lblSummary, 1);
    layout->addLayout(top);

    model_ = new FleetTableModel(this);
    // The view only sees the filter. Any index taken from the view must go through mapToSource
    // before model_->row, as gridFleetOpen and reportInput do.
    filter_ = new FleetFilterModel(this);
    filter_->setSourceModel(model_);
    gridFleet = new QTableView(this);
    gridFleet->setObjectName(QStringLiteral("gridFleet"));
    gridFleet->setModel(filter_);
    gridFleet->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridFleet->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridFleet->setSelectionMode(QAbstractItemView::SingleSelection);
    gridFleet->setWordWrap(false);
    // The enum values serve as column numbers here, so the delegates follow the columns as
    // FleetColumn defines them.
    gridFleet->setItemDelegateForColumn(static_cast<int>(FleetColumn::Status), new StatusDelegate(gridFleet));
    gridFleet->setItemDelegateForColumn(static_cast<int>(FleetColumn::StaPosPha), new SupersededMarkDelegate(gridFleet));
    QHeaderView* header = gridFleet->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setHighlightSections(false);
    // The evaluation's order until the user sorts; a third click on a title gives it back.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSortIndicatorClearable(true);
    gridFleet->setSortingEnabled(true);
    // Rows of one height, so that thousands of sensors lay out at once. No row numbers: after
    // sorting they would be the evaluation's ranks, easily read as positions.
    gridFleet->verticalHeader()->hide();
    gridFleet->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    gridFleet->verticalHeader()->setDefaultSectionSize(gridFleet->fontMetrics().height() + 6);
    // The filter sees Return and Enter before the view's own key handling does.
    gridFleet->installEventFilter(this);
    layout->addWidget(gridFleet, 1);

    auto* bottom = new QHBoxLayout;
    btnLeakage = new QPushButton(QStringLiteral("Leakage current"), this);
    btnLeakage->setObjectName(QStringLiteral("btnLeakage"));
    btnLeakage->setToolTip(QStringLiteral("Open the leakage current window on the selected arrester"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Enter belongs to the table (it opens the selected arrester), not to a default button.
    for (QPushButton* b : {btnLeakage, btnClose}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(75);
    }
    bottom->addWidget(btnLeakage);
    bottom->addStretch(1);
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);

    // Every child widget that exists at this point, the menu bar included, gets the fleet help
    // context.
    for (QWidget* w : findChildren<QWidget*>()) setHelpContext(w, kFleetHelp);

    // activated fires only on a user's choice, so fillStations setting the index does not call
    // back here; it sets the filter itself.
    connect(ComboStation, &QComboBox::activated, this, [this](int i) { ComboStationChange(i); });
    // editingFinished arrives on Enter or when focus leaves; dateAsOfChange ignores a day that is
    // already judged, so a repeated signal costs nothing.
    connect(dateAsOf, &QDateEdit::editingFinished, this, [this] { dateAsOfChange(); });
    // A day picked in the calendar is final; typed digits wait for Enter or leaving the box.
    // Queued: the box takes the picked day after the calendar has told it.
    connect(dateAsOf->calendarWidget(), &QCalendarWidget::clicked, this, [this] { dateAsOfChange(); },
            Qt::QueuedConnection);
    connect(dateAsOf->calendarWidget(), &QCalendarWidget::activated, this, [this] { dateAsOfChange(); },
            Qt::QueuedConnection);
    connect(gridFleet, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { gridFleetOpen(i); });
    connect(btnLeakage, &QPushButton::clicked, this, [this] { btnLeakageClick(); });
    // Close rejects the dialog, which ends the modal run started by openModal.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // As wide as the columns need, within the screen.
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
    // Without a screen a 1280 by 1024 area is assumed, giving min(1400, 1240) = 1240 wide and
    // min(640, 944) = 640 high.
    resize(std::min(1400, screen.width() - 40), std::min(640, screen.height() - 80));
}

void TFormFleet::buildMenu() {
    QMenu* report = menuBar->addMenu(QStringLiteral("&Report"));
    report->setObjectName(QStringLiteral("Report1"));
    // Each action calls a member function through a pointer and carries the help context as a
    // property, because actions are not among the child widgets given it in buildWindow.
    const auto item = [this, report](const QString& name, const QString& caption, void (TFormFleet::*handler)()) {
        QAction* a = report->addAction(caption);
        a->setObjectName(name);
        a->setProperty("helpContext", kFleetHelp);
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };
    Preview1 = item(QStringLiteral("Preview1"), QStringLiteral("Preview"), &TFormFleet::Preview1Click);
    Print1 = item(QStringLiteral("Print1"), QStringLiteral("Print"), &TFormFleet::Print1Click);
    report->addSeparator();
    SavePdf1 = item(QStringLiteral("SavePdf1"), QStringLiteral("Save PDF"), &TFormFleet::SavePdf1Click);
    SaveHtml1 = item(QStringLiteral("SaveHtml1"), QStringLiteral("Save HTML"), &TFormFleet::SaveHtml1Click);
    SaveCsv1 = item(QStringLiteral("SaveCsv1"), QStringLiteral("Save CSV"), &TFormFleet::SaveCsv1Click);
    addHelpMenu(menuBar, this, context_, kFleetHelp, QStringLiteral("&About"));
}

// --- Judging and showing ---

void TFormFleet::evaluate(const QDate& asOf) {
    {
        // The busy cursor lasts only while the fleet is judged and the superseded set is read, and
        // the closing brace restores it even when either step throws.
        const WaitCursor busy;
        model_->setRows(evaluateFleet(*db_, asOf, settings_), asOf, settings_);
        // The superseded set is applied after setRows, so it marks the rows just loaded.
        model_->setSuperseded(supersededSensors(*db_, context_));
    }
    {
        // The judged day is written back with the box's signals blocked, so this change by the
        // program reaches no slot as if the user had made it.
        const QSignalBlocker quiet(dateAsOf);
        dateAsOf->setDate(asOf);
    }
    // The stations come from the new rows, and the summary reads through the filter that
    // fillStations sets, so these two run in this order before the summary.
    fillStations();
    gridFleet->resizeColumnsToContents();
    showSummary();
}

void TFormFleet::fillStations() {
    // The set drops duplicate stations but orders them case-sensitively, so the list is sorted
    // again ignoring case.
    std::set<QString> distinct;
    for (const FleetRow& r : model_->rows()) distinct.insert(r.station);
    QStringList stations(distinct.begin(), distinct.end());
    stations.sort(Qt::CaseInsensitive);
    const QString chosen = filter_->station();
    ComboStation->clear();
    ComboStation->addItem(kAllStations);
    ComboStation->addItems(stations);
    // A station that is gone after judging again falls back to all of them.
    const int index = chosen.isEmpty() ? 0 : std::max(0, static_cast<int>(stations.indexOf(chosen)) + 1);
    // With stations "A" and "B" and "B" chosen, indexOf gives 1 and the index is 2; a vanished
    // station gives -1 + 1 = 0, which is all stations.
    ComboStation->setCurrentIndex(index);
    // The filter gets an empty station for index 0, so a station that has vanished is cleared from
    // it too.
    filter_->setStation(index == 0 ? QString() : chosen);
}

void TFormFleet::showSummary() {
    // The summary counts the filtered rows only, so it follows the station choice;
    // ComboStationChange therefore rebuilds it.
    QString text = fleetSummary(reportInput().rows, model_->asOf());
    // With a fleet server the figures are the fleet's only as far as the last sync brought it.
    const QString lastSync = db::FleetSyncState::lastSync(context_.paths.lcmdataDir);
    // A fleet server counts as set when its connection setting is non-empty; then "never" is shown
    // until a first sync.
    const bool server = context_.settings && !context_.settings->value(ProgramSettings::kFleetServerConnection).toString().isEmpty();
    if (server || !lastSync.isEmpty())
        text += QStringLiteral("; last sync: %1")
                    .arg(lastSync.isEmpty() ? QStringLiteral("never") : lastSync);
    lblSummary->setText(text);
}

FleetReportInput TFormFleet::reportInput() const {
    FleetReportInput input;
    input.asOf = model_->asOf();
    input.station = filter_->station();
    input.settings = model_->settings();
    input.rows.reserve(static_cast<std::size_t>(filter_->rowCount()));
    // The rows follow the filter's current station and sort order, each mapped back to its source
    // row, so reports match what the table shows.
    for (int r = 0; r < filter_->rowCount(); ++r)
        input.rows.push_back(model_->row(filter_->mapToSource(filter_->index(r, 0)).row()));
    return input;
}

void TFormFleet::ComboStationChange(int index) {
    // Index 0 ("All stations") and -1 (no selection) both clear the station filter.
    filter_->setStation(index <= 0 ? QString() : ComboStation->itemText(index));
    showSummary();
}

void TFormFleet::dateAsOfChange() {
    const QDate day = dateAsOf->date();
    // An invalid day or the day already judged starts no new judging, so repeated editingFinished
    // and calendar signals do nothing.
    if (!day.isValid() || day == model_->asOf()) return;
    // What an arrester will show later is not known yet; the box goes back to the day judged.
    if (const QDate today = clock_().date(); day > today) {
        {
            const QSignalBlocker quiet(dateAsOf);
            dateAsOf->setDate(model_->asOf());
        }
        // The box is reset before the warning, so while the message is up it already shows the day
        // still judged.
        frame_->prompter()->warn(QStringLiteral("%1 is after today (%2): the arresters are judged as of today or an earlier day.")
                             .arg(day.toString(Qt::ISODate), today.toString(Qt::ISODate)));
        return;
    }
    // On a true result from guarded the new day is judged and shown; otherwise the box goes back
    // to the model's day below.
    if (frame_->guarded([this, &day] { evaluate(day); })) return;
    // The rows shown are still those of the day judged before.
    const QSignalBlocker quiet(dateAsOf);
    dateAsOf->setDate(model_->asOf());
}

// --- Opening an arrester ---

bool TFormFleet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == gridFleet && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            gridFleetOpen(gridFleet->currentIndex());
            // Returning true consumes the key, so the view never handles Return or Enter itself.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// With no current row the index is invalid and gridFleetOpen returns without opening anything.
void TFormFleet::btnLeakageClick() { gridFleetOpen(gridFleet->currentIndex()); }

void TFormFleet::gridFleetOpen(const QModelIndex& index) {
    if (!index.isValid()) return;
    // The view's index is in filtered, sorted order, so it is mapped to the source row before the
    // row is read.
    const FleetRow& r = model_->row(filter_->mapToSource(index).row());
    // The leakage current window opens modally on this row's station, location and phase, with the
    // same mail opener.
    TFormVUD::openModal(context_, this, openMail_, ArresterChooser::Choice{r.station, r.pos, r.phase});
}

// --- Report ---

void TFormFleet::Preview1Click() { TFormFleetReport(this, reportInput()).preview(SaveLocations(context_.settings)); }

void TFormFleet::Print1Click() {
    // An empty problem text means printing went through; any other text is shown as a warning.
    const QString problem = TFormFleetReport(this, reportInput()).print();
    if (!problem.isEmpty()) frame_->prompter()->warn(problem);
}

QString TFormFleet::askFileName(const QString& caption, const QString& filter, const QString& suffix) {
    const QString path = askSaveFileName(this, caption, filter, SaveLocations(context_.settings), suffix,
                                         TFormFleetReport(this, reportInput()).fileName(suffix));
    // An empty path means the dialog was cancelled and is returned as it is; otherwise withSuffix
    // gives it the suffix asked for.
    return path.isEmpty() ? path : reports::ReportPreview::withSuffix(path, suffix);
}

void TFormFleet::SavePdf1Click() {
    const QString path = askFileName(QStringLiteral("Save PDF"), QStringLiteral("PDF files (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty()) return;
    QString error;
    // savePdf reports failure through its return value and fills error, which then goes into the
    // warning with the path.
    if (!TFormFleetReport(this, reportInput()).savePdf(path, &error))
        frame_->prompter()->warn(QStringLiteral("The report could not be saved as %1: %2").arg(path, error));
}

void TFormFleet::SaveHtml1Click() {
    const QString path =
        askFileName(QStringLiteral("Save HTML"), QStringLiteral("HTML files (*.html *.htm)"), QStringLiteral("html"));
    if (path.isEmpty()) return;
    // The HTML is built from the same filtered rows as the table and written through
    // writeReportFile with the window's prompter.
    reports::writeReportFile(path, fleetReportFile(reportInput()), *frame_->prompter());
}

void TFormFleet::SaveCsv1Click() {
    const QString path = askFileName(QStringLiteral("Save CSV"), QStringLiteral("CSV files (*.csv)"), QStringLiteral("csv"));
    if (path.isEmpty()) return;
    // A single snapshot supplies both the rows and the settings the CSV is written with.
    const FleetReportInput input = reportInput();
    // The bytes `varnek-cli fleet --csv` writes: UTF-8, one line per row.
    reports::writeReportFile(path, fleetCsv(input.rows, input.settings).toUtf8(), *frame_->prompter());
}

}  // namespace varnek::analysis
