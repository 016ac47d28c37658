/*
 * Builds and drives the leakage current window. The constructor opens the measurement database,
 * builds the chooser and session over it, then lays out the controls and wires them to the
 * handlers. Choosing a station, location and phase goes through the ArresterChooser, and a
 * complete choice opens the arrester in the LeakageSession. After that, the mode radios and the
 * Table and Plot buttons decide which history the shared LeakageTableModel holds and whether the
 * table or the plot shows it. current_ keeps one current measurement per mode: the table selection
 * and plot scrolling write it, and redrawing the table and opening the oscillogram read it.
 */
#include "analysis/ui/Lcmform.h"

#include "analysis/ArresterChooser.h"
#include "analysis/LeakageSession.h"
#include "analysis/LeakageTableModel.h"
#include "analysis/ui/ArresterPanel.h"
#include "analysis/ui/LeakagePlot.h"
#include "analysis/ui/Viewdataform.h"
#include "widgets/AppContext.h"
#include "widgets/WindowFrame.h"
#include "widgets/ContextHelp.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "evaluation/PPeriodException.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace varnek::analysis {

namespace {

// Help context numbers, passed to setHelpContext and to the actions' "helpContext" property.
constexpr int kWindowHelp = 12;
constexpr int kTotalHelp = 13;
constexpr int kResistiveHelp = 16;
constexpr int kMailHelp = 20;
constexpr int kFleetHelp = 121;

// The plot's left axis titles, one for each mode and swapped when the mode changes.
const QString kResistiveAxis = QStringLiteral("Current (µApeak)");
const QString kTotalAxis = QStringLiteral("Current (mApeak)");

}  // namespace

// The members are initialised in declaration order: db_ before chooser_ and session_, which both
// take *db_. Moving db_ below them in the header would hand them an empty pointer. A database that
// fails to open throws here, before any widget is built.
TFormVUD::TFormVUD(const AppContext& context, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      context_(context),
      frame_(new WindowFrame(this, context_)),
      db_(db::Database::open(context.paths.lcmdataDir)),
      chooser_(std::make_unique<ArresterChooser>(*db_)),
      session_(std::make_unique<LeakageSession>(*db_,
                                                manufacturerLookup(context.paths.manufacturerFile(), context.settings))) {
    // The manufacturer data's key takes a noticeable moment to derive; it is made while the user
    // chooses the arrester, not when the phase is chosen.
    prepareManufacturerKey(context.paths.manufacturerFile(), context.settings);
    // The session is given the manufacturer file's data version once, before any arrester is
    // chosen.
    session_->setCurrentMakerData(makerDataVersionOf(context.paths.manufacturerFile(), context.settings));
    setObjectName(QStringLiteral("FormVUD"));
    setWindowTitle(QStringLiteral("VARNEK-II Leakage current data plot"));
    setHelpContext(this, kWindowHelp);
    buildWindow();
    buildMenu();
    connectHandlers();
}

TFormVUD::~TFormVUD() = default;

void TFormVUD::openModal(const AppContext& context, QWidget* owner, MailOpener openMail,
                         const std::optional<ArresterChooser::Choice>& arrester) {
    // The window is built inside the factory, so a DbError thrown by the constructor reaches
    // varnek::openModal, which reports it rather than opening an empty window.
    varnek::openModal(context, owner, [&] {
        auto window = std::make_unique<TFormVUD>(context, owner);
        window->openMail = std::move(openMail);
        // The arrester is chosen after openMail is set, through the same handlers the lists use.
        if (arrester) window->chooseArrester(*arrester);
        return window;
    });
}

void TFormVUD::buildWindow() {
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("MainMenu1"));
    // The layout puts the client area below the bar at whatever height the bar takes once its
    // menus are in; a client placed from a height measured earlier would cover the bar.
    auto* client = new QWidget(this);
    // The client area keeps its designed size. Together with SetFixedSize below, this makes the
    // dialog exactly the bar plus 633 × 490.
    client->setFixedSize(633, 490);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar);
    layout->addWidget(client);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    panel = new ArresterPanel(client);
    panel->move(0, 0);
    for (QWidget* w : panel->findChildren<QWidget*>()) setHelpContext(w, kWindowHelp);

    radioTotal = new QRadioButton(QStringLiteral("Total leakage current"), client);
    radioTotal->setObjectName(QStringLiteral("radioTotal"));
    radioTotal->move(16, 145);
    radioTotal->adjustSize();
    radioTotal->setChecked(true);
    setHelpContext(radioTotal, kTotalHelp);
    radioResistive = new QRadioButton(QStringLiteral("Resistive leakage current"), client);
    radioResistive->setObjectName(QStringLiteral("radioResistive"));
    // Designed at x 144; a wider font moves it along rather than over its neighbour.
    radioResistive->move(std::max(144, radioTotal->geometry().right() + 8), 145);
    radioResistive->adjustSize();
    setHelpContext(radioResistive, kResistiveHelp);

    // Every button is built the same way: no auto-default, so Enter in the lists does not press
    // it, plus the window's help context.
    const auto button = [this, client](const QString& name, const QString& caption, int x, int y, int width) {
        auto* b = new QPushButton(caption, client);
        b->setObjectName(name);
        b->setGeometry(x, y, width, 25);
        b->setAutoDefault(false);
        setHelpContext(b, kWindowHelp);
        return b;
    };
    btnGRID = button(QStringLiteral("btnGRID"), QStringLiteral("Table"), 360, 141, 85);
    // The plot is what shows first, so Table starts enabled only in the sense of switching away.
    // It is disabled here until Plot is pressed.
    btnGRID->setEnabled(false);
    btnPlot = button(QStringLiteral("btnPlot"), QStringLiteral("Plot"), 449, 141, 85);
    btnView = button(QStringLiteral("btnView"), QStringLiteral("View oscillogram"), 538, 141, 90);
    // "View oscillogram" needs a resistive measurement, and the window opens in total mode.
    btnView->setEnabled(false);
    // The three buttons end at the right edge; a caption wider than its designed button widens
    // it and moves its left neighbours along.
    int right = 628;
    // Laid out from the right edge leftwards with a 4-pixel gap. If View needs 95 and the others
    // fit in 75, View spans 533–628, Plot 454–529 and Table 375–450.
    for (QPushButton* b : {btnView, btnPlot, btnGRID}) {
        const int width = std::max(75, b->sizeHint().width());
        b->setGeometry(right - width, b->y(), width, b->height());
        right -= width + 4;
    }
    btnClose = button(QStringLiteral("btnClose"), QStringLiteral("Close"), 542, 449, 75);

    model_ = new LeakageTableModel(this);
    // The model reads the session's provenance through this pointer, so the session must outlive
    // the model.
    model_->setProvenance(&session_->provenance());
    DBGrid1 = new QTableView(client);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The table and the plot share one place in the client area, and only one of them is shown at
    // a time.
    DBGrid1->setGeometry(5, 169, 623, 161);
    DBGrid1->setModel(model_);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setWordWrap(false);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->horizontalHeader()->setDefaultSectionSize(110);
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    // Rows of one height, so a history of thousands of readings lays out at once.
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 4);
    DBGrid1->verticalHeader()->setFixedWidth(12);
    // The window starts on the plot; the table appears only through showTable.
    DBGrid1->hide();
    setHelpContext(DBGrid1, kWindowHelp);

    DBChart1 = new LeakagePlot(client);
    DBChart1->setGeometry(4, 169, 625, 209);
    DBChart1->setLeftAxisTitle(kTotalAxis);
    setHelpContext(DBChart1, kWindowHelp);

    // The label is handed back through the reference, because the caller keeps both the label and
    // the box.
    const auto dateBox = [client](const QString& name, const QString& caption, int x, QLabel*& label) {
        label = new QLabel(caption, client);
        label->move(x, 385);
        label->adjustSize();
        auto* box = new QLineEdit(client);
        box->setObjectName(name);
        box->setGeometry(x, 401, 140, 21);
        // The plot writes the dates; there is nothing to type here.
        box->setReadOnly(true);
        return box;
    };
    txtFirstDate = dateBox(QStringLiteral("txtFirstDate"), QStringLiteral("Date (first measurement)"), 20, lblFirstDate);
    txtLastDate = dateBox(QStringLiteral("txtLastDate"), QStringLiteral("Date (last measurement)"), 475, lblLastDate);
}

void TFormVUD::buildMenu() {
    QMenu* report = menuBar->addMenu(QStringLiteral("&Report"));
    report->setObjectName(QStringLiteral("Report1"));
    Preview1 = report->addAction(QStringLiteral("Preview"));
    Preview1->setObjectName(QStringLiteral("Preview1"));
    Print1 = report->addAction(QStringLiteral("Print"));
    Print1->setObjectName(QStringLiteral("Print1"));
    MailReport1 = report->addAction(QStringLiteral("Mail Report"));
    MailReport1->setObjectName(QStringLiteral("MailReport1"));
    SaveReport1 = report->addAction(QStringLiteral("Save Report"));
    SaveReport1->setObjectName(QStringLiteral("SaveReport1"));
    // The action help contexts are set as a property, not through setHelpContext as the widgets'
    // are.
    for (QAction* a : {Preview1, Print1, SaveReport1}) a->setProperty("helpContext", kWindowHelp);
    MailReport1->setProperty("helpContext", kMailHelp);
    addHelpMenu(menuBar, this, context_, kWindowHelp, QStringLiteral("&About"));
    // After the menus the window has always had, so that none of them moves.
    QMenu* fleet = menuBar->addMenu(QStringLiteral("&Fleet"));
    fleet->setObjectName(QStringLiteral("Fleet1"));
    FleetHealth1 = fleet->addAction(QStringLiteral("Fleet health"));
    FleetHealth1->setObjectName(QStringLiteral("FleetHealth1"));
    FleetHealth1->setProperty("helpContext", kFleetHelp);
}

void TFormVUD::connectHandlers() {
    // The panel's signals are routed into the handlers by name, so chooseArrester and the user's
    // own choices take the same path.
    connect(panel, &ArresterPanel::stationEntered, this, [this] { ComboBox1Enter(); });
    connect(panel, &ArresterPanel::stationChosen, this, [this](const QString& s) { ComboBox1Change(s); });
    connect(panel, &ArresterPanel::locationChosen, this, [this](const QString& l) { ComboBox2Change(l); });
    connect(panel, &ArresterPanel::phaseChosen, this, [this](const QString& p) { ComboBox3Change(p); });
    connect(radioTotal, &QRadioButton::clicked, this, [this] { radioTotalClick(); });
    connect(radioResistive, &QRadioButton::clicked, this, [this] { radioResistiveClick(); });
    connect(btnGRID, &QPushButton::clicked, this, [this] { btnGRIDClick(); });
    connect(btnPlot, &QPushButton::clicked, this, [this] { btnPlotClick(); });
    connect(btnView, &QPushButton::clicked, this, [this] { btnViewClick(); });
    // Close simply rejects the dialog, which ends openModal's modal run.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // A double click goes through btnViewClick, which does nothing unless the View button is
    // enabled. In total mode, therefore, a double click is ignored.
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { btnViewClick(); });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& index) { tableRowChanged(index.row()); });
    connect(DBChart1, &LeakagePlot::scrolled, this, [this] { DBChart1Scroll(); });
    connect(Preview1, &QAction::triggered, this, [this] { Preview1Click(); });
    connect(Print1, &QAction::triggered, this, [this] { Print1Click(); });
    connect(SaveReport1, &QAction::triggered, this, [this] { SaveReport1Click(); });
    connect(MailReport1, &QAction::triggered, this, [this] { MailReport1Click(); });
    connect(FleetHealth1, &QAction::triggered, this, [this] { FleetHealth1Click(); });
}

LeakageMode TFormVUD::mode() const {
    return radioResistive->isChecked() ? LeakageMode::Resistive : LeakageMode::Total;
}

bool TFormVUD::tableShown() const { return !DBGrid1->isHidden(); }

// --- Choosing the arrester ---

void TFormVUD::ComboBox1Enter() {
    // Entering the station list rebuilds all three lists from the chooser; a failure is left to
    // frame_->guarded.
    frame_->guarded([this] { panel->showLists(*chooser_, chooser_->enterStation()); });
}

void TFormVUD::ComboBox1Change(const QString& station) {
    frame_->guarded([this, &station] { panel->showLists(*chooser_, chooser_->chooseStation(station)); });
}

void TFormVUD::ComboBox2Change(const QString& location) {
    frame_->guarded([this, &location] { panel->showLists(*chooser_, chooser_->chooseLocation(location)); });
}

void TFormVUD::ComboBox3Change(const QString& phase) {
    // An incomplete or unknown phase choice ends here, leaving the open arrester as it was.
    const auto choice = chooser_->choosePhase(phase);
    if (!choice) return;
    frame_->guarded([this, &choice] {
        // A session that cannot open the chosen arrester ends the handler before the panel or
        // current_ change.
        if (!session_->choose(choice->station, choice->location, choice->phase)) return;
        panel->showArrester(*session_->arrester());
        // A new arrester starts both modes at their first measurement.
        current_ = {0, 0};
        // A manufacturer lookup error is only reported; the history is still shown.
        if (!session_->lookupError().isEmpty()) frame_->prompter()->error(session_->lookupError());
        // The mode switch fills the plot when it is shown, or redraws the table.
        if (mode() == LeakageMode::Resistive)
            switchToResistive();
        else
            switchToTotal();
    });
}

void TFormVUD::chooseArrester(const ArresterChooser::Choice& arrester) {
    ComboBox1Enter();
    const auto pick = [](QComboBox* list, const QString& entry) {
        // An entry that is not in the list gives -1. Setting that index clears the list's
        // selection, and the chain stops at that list.
        const int index = list->findText(entry, Qt::MatchExactly | Qt::MatchCaseSensitive);
        list->setCurrentIndex(index);
        return index >= 0;
    };
    if (!pick(panel->ComboBox1, arrester.station)) return;
    // The handler is called explicitly after the list is set, so the next list is filled before it
    // is searched.
    ComboBox1Change(arrester.station);
    if (!pick(panel->ComboBox2, arrester.location)) return;
    ComboBox2Change(arrester.location);
    if (!pick(panel->ComboBox3, arrester.phase)) return;
    ComboBox3Change(arrester.phase);
}

// --- Mode and view ---

void TFormVUD::radioResistiveClick() { switchToResistive(); }
void TFormVUD::radioTotalClick() { switchToTotal(); }

void TFormVUD::switchToResistive() {
    // View and Mail Report belong to the resistive mode and are enabled before the session check,
    // so they follow the radio even with no arrester open.
    btnView->setEnabled(true);
    MailReport1->setEnabled(true);
    DBChart1->setLeftAxisTitle(kResistiveAxis);
    if (!session_->isOpen()) return;
    model_->setHistory(LeakageMode::Resistive, &session_->resistive(), &session_->total());
    DBChart1->showLegendFor(LeakageMode::Resistive);
    // A hidden table means the plot is showing, so the plot is refilled for the new mode.
    // Otherwise the table is redrawn for it.
    if (!tableShown())
        btnPlotClick();
    else
        redrawTable();
}

void TFormVUD::switchToTotal() {
    btnView->setEnabled(false);
    MailReport1->setEnabled(false);
    // Switching to total disables View and Mail Report, which belong to the resistive mode.
    DBChart1->setLeftAxisTitle(kTotalAxis);
    if (!session_->isOpen()) return;
    model_->setHistory(LeakageMode::Total, &session_->resistive(), &session_->total());
    DBChart1->showLegendFor(LeakageMode::Total);
    if (tableShown())
        redrawTable();
    else
        btnPlotClick();
}

void TFormVUD::redrawTable() {
    // Only the column the model names for the current mode is hidden. Every other column is shown
    // again, undoing the last mode's hiding.
    for (int c = 0; c < model_->columnCount(); ++c) DBGrid1->setColumnHidden(c, c == model_->hiddenColumn());
    fitColumns();
    selectCurrentRow();
}

void TFormVUD::fitColumns() {
    // Each column as wide as its title and the widest of its cells, as the view draws them with
    // its margins: dates differ in length ("1 May" and "29 May"), so the first row is no measure.
    // The view samples at most a thousand rows, enough for texts of one form.
    for (int c = 0; c < model_->columnCount(); ++c) {
        if (DBGrid1->isColumnHidden(c)) continue;
        DBGrid1->resizeColumnToContents(c);
        // 30 is the floor, so a column with short or empty contents stays wide enough to grab and
        // resize.
        if (DBGrid1->columnWidth(c) < 30) DBGrid1->setColumnWidth(c, 30);
    }
}

void TFormVUD::selectCurrentRow() {
    if (model_->rowCount() == 0) return;
    // The stored row is clamped to the history. A stored 57 with 40 rows selects row 39, and the
    // selection change then stores 39 back through tableRowChanged.
    const int row = std::min(current_[index(mode())], model_->rowCount() - 1);
    DBGrid1->setCurrentIndex(model_->index(row, 0));
}

void TFormVUD::tableRowChanged(int row) {
    // A model reset reports row -1, and a hidden table's selection is not the user's choice.
    // Neither overwrites the stored measurement.
    if (row >= 0 && tableShown()) current_[index(mode())] = row;
}

void TFormVUD::btnGRIDClick() {
    btnPlot->setEnabled(true);
    btnGRID->setEnabled(false);
    // View returns with the table only in resistive mode, where a selected row names the
    // measurement it opens.
    if (mode() == LeakageMode::Resistive) btnView->setEnabled(true);
    if (!session_->isOpen()) return;
    showTable();
}

void TFormVUD::showTable() {
    DBChart1->hide();
    // The date boxes describe the plot's visible span and mean nothing beside the table.
    for (QWidget* w : std::initializer_list<QWidget*>{txtFirstDate, txtLastDate, lblFirstDate, lblLastDate}) w->hide();
    DBGrid1->show();
    redrawTable();
}

void TFormVUD::btnPlotClick() {
    btnPlot->setEnabled(false);
    btnGRID->setEnabled(true);
    // In the plot the oscillogram cannot be opened, whatever the mode.
    btnView->setEnabled(false);
    DBGrid1->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{DBChart1, txtFirstDate, txtLastDate, lblFirstDate, lblLastDate})
        w->show();
    // With no arrester open the plot is left titled blank and the dates are emptied.
    if (!session_->isOpen()) {
        DBChart1->chart()->setTitle({});
        txtFirstDate->clear();
        txtLastDate->clear();
        return;
    }
    const LeakageMode m = mode();
    // The model is reloaded for the mode shown, so a later switch to the table finds the right
    // history.
    model_->setHistory(m, &session_->resistive(), &session_->total());
    // An empty history clears the bars and dates rather than filling the plot with nothing.
    if (session_->rowCount(m) == 0) {
        DBChart1->clearSeries();
        txtFirstDate->clear();
        txtLastDate->clear();
        return;
    }
    // The plot draws the mode's bars from both histories against the session's maximum recommended
    // value.
    DBChart1->fill(m, session_->resistive(), session_->total(), session_->maxRecommended());
}

void TFormVUD::DBChart1Scroll() {
    if (!session_->isOpen()) return;
    const LeakageMode m = mode();
    const PlotPager& pager = DBChart1->pager();
    txtLastDate->setText(session_->dateText(m, pager.lastIndex()));
    txtFirstDate->setText(session_->dateText(m, pager.firstIndex()));
    // In the plot, the current measurement of the mode is the first one in view, per the class's
    // rule. The table selects it when it is shown next.
    current_[index(m)] = pager.firstIndex();
}

void TFormVUD::btnViewClick() {
    // The enabled check also guards double clicks, which call this directly.
    if (!btnView->isEnabled() || !session_->isOpen()) return;
    frame_->guarded([this] {
        std::optional<db::LCDataRecord> measurement;
        // With no resistive readings the window opens with no measurement. Otherwise it opens with
        // the resistive current one.
        if (session_->rowCount(LeakageMode::Resistive) > 0)
            measurement = session_->measurement(current_[index(LeakageMode::Resistive)]);
        TFormViewData::openModal(context_, this, *session_->arrester(), measurement);
    });
}

}  // namespace varnek::analysis
