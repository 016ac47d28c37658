/*
 * Builds the surge window: a fixed-size dialog with the arrester chooser panel on top and, below
 * it, the impulse grid and the list of amplitude classes. The panel's signals drive
 * ArresterChooser one step at a time (station list entered, station chosen, location chosen, phase
 * chosen), and each result is shown back on the panel. A complete choice makes SurgeSession select
 * that arrester, and showSurges then fills the grid model and the class list from the session. The
 * three report actions each check that an arrester is chosen before passing the session's report
 * input to the report commands. Chooser and session calls on the panel's path run inside
 * frame_->guarded.
 */
#include "analysis/ui/Surgeform.h"

#include "analysis/ArresterChooser.h"
#include "analysis/SurgeGridModel.h"
#include "analysis/SurgeSession.h"
#include "analysis/ui/ArresterPanel.h"
#include "widgets/AppContext.h"
#include "widgets/WindowFrame.h"
#include "widgets/ContextHelp.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "reports/ui/ReportCommands.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace varnek::analysis {

namespace {

constexpr int kWindowHelp = 10;

// A label placed as designed; when `room` is given and the caption is wider, its type shrinks
// until it fits in front of its right neighbour.
QLabel* label(QWidget* parent, const QString& text, int x, int y, int room = 0) {
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    l->adjustSize();
    if (room > 0) {
        QFont f = l->font();
        // Shrinks in half-point steps and stops once the label fits or the size reaches 6 points,
        // so a very long caption can still overrun `room`.
        while (l->width() > room && f.pointSizeF() > 6.0) {
            f.setPointSizeF(f.pointSizeF() - 0.5);
            l->setFont(f);
            l->adjustSize();
        }
    }
    return l;
}

// The class lines pad their labels with blanks so the counts line up in the font they were
// written for. Any other font would leave them ragged, so the count is drawn under its heading
// ("Total number of impulses"); the line's text itself is unchanged.
class ClassLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QString line = index.data().toString();
        // Everything before the first blank is drawn at the left; the rest, with its padding
        // trimmed, is drawn under the count heading. A line with no blank is painted as usual.
        const qsizetype gap = line.indexOf(QLatin1Char(' '));
        if (gap < 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The row's background, selection and focus are drawn from a copy whose text is emptied,
        // so the two parts drawn below are not laid over the whole line.
        QStyleOptionViewItem blank = option;
        initStyleOption(&blank, index);
        blank.text.clear();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &blank, painter, option.widget);
        // lstClasses is disabled, so the Disabled group is chosen here; buildWindow copies the
        // Active colours into that group, which keeps the text readable.
        const QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        painter->save();
        painter->setPen(option.palette.color(group, QPalette::Text));
        const QRect r = option.rect.adjusted(3, 0, 0, 0);
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, line.left(gap));
        painter->drawText(r.adjusted(kCountOffset, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, line.mid(gap).trimmed());
        painter->restore();
    }

private:
    // 104 is the distance from the "Amplitude (Apeak)" heading at x 368, where the list also
    // starts, to the "Total number of impulses" heading at x 472.
    static constexpr int kCountOffset = 472 - 368;
};

// The grid's columns start under their headings: row indicator, then "No." up to x 88.
constexpr int kIndicatorWidth = 12;
// The grid starts at x 8 and "Date and time" starts at x 88, so 88 - 8 - 12 = 68 pixels of column
// 0 end under that heading.
constexpr int kNumberWidth = 88 - 8 - kIndicatorWidth;

}  // namespace

// db_ is opened before chooser_ and session_ because both are built on *db_. Members are
// initialised in their declaration order in the header, so that order must stay the same.
TFormSurge::TFormSurge(const AppContext& context, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      context_(context),
      frame_(new WindowFrame(this, context_)),
      db_(db::Database::open(context.paths.lcmdataDir)),
      chooser_(std::make_unique<ArresterChooser>(*db_)),
      session_(std::make_unique<SurgeSession>(*db_)) {
    setObjectName(QStringLiteral("FormSurge"));
    setWindowTitle(QStringLiteral("VARNEK-II Surge data"));
    setHelpContext(this, kWindowHelp);
    buildWindow();
    buildMenu();
    // The connections need `panel`, which only exists after buildWindow.
    connect(panel, &ArresterPanel::stationEntered, this, [this] { ComboBox1Enter(); });
    connect(panel, &ArresterPanel::stationChosen, this, [this](const QString& s) { ComboBox1Change(s); });
    connect(panel, &ArresterPanel::locationChosen, this, [this](const QString& l) { ComboBox2Change(l); });
    connect(panel, &ArresterPanel::phaseChosen, this, [this](const QString& p) { selectArrester(p); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TFormSurge::~TFormSurge() = default;

void TFormSurge::openModal(const AppContext& context, QWidget* owner) {
    varnek::openModal(context, owner, [&] { return std::make_unique<TFormSurge>(context, owner); });
}

void TFormSurge::buildWindow() {
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("MainMenu1"));
    // The layout puts the client area below the bar at whatever height the bar takes once its
    // menus are in; a client placed from a height measured earlier would cover the bar.
    auto* client = new QWidget(this);
    // With SetFixedSize the dialog's size becomes the menu bar's height plus this 633 x 341
    // client.
    client->setFixedSize(633, 341);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar);
    layout->addWidget(client);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    const auto framed = [client](const QString& name, const QRect& geometry) {
        auto* f = new QFrame(client);
        f->setObjectName(name);
        f->setGeometry(geometry);
        f->setFrameShape(QFrame::StyledPanel);
        f->setFrameShadow(QFrame::Raised);
        setHelpContext(f, kWindowHelp);
        return f;
    };
    // pnlTop covers y 0 to 130 and pnlLower covers y 131 to 341, so the two panels fill the
    // client's 341 pixels with one pixel between them.
    pnlTop = framed(QStringLiteral("pnlTop"), QRect(0, 0, 633, 130));
    panel = new ArresterPanel(pnlTop);
    panel->move(0, 0);

    pnlLower = framed(QStringLiteral("pnlLower"), QRect(0, 131, 633, 210));
    label(pnlLower, QStringLiteral("Individual impulse data"), 8, 18);
    // The room values keep each caption clear of the heading to its right: 8 + 78 = 86 stays
    // before x 88, 88 + 140 = 228 before x 231, and 368 + 102 = 470 before x 472.
    label(pnlLower, QStringLiteral("Impulse number"), 8, 40, 78);
    label(pnlLower, QStringLiteral("Date and time"), 88, 40, 140);
    label(pnlLower, QStringLiteral("Amplitude (Apeak)"), 231, 40);

    model_ = new SurgeGridModel(this);
    DBGrid1 = new QTableView(pnlLower);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The grid spans x 8 to 361, which leaves a gap before the class list at x 368.
    DBGrid1->setGeometry(8, 56, 353, 97);
    DBGrid1->setModel(model_);
    // The labels above the grid are its headings; the grid has no title row of its own.
    DBGrid1->horizontalHeader()->hide();
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed rows one font line high plus 4 pixels.
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 4);
    DBGrid1->verticalHeader()->setFixedWidth(kIndicatorWidth);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setWordWrap(false);

    label(pnlLower, QStringLiteral("Accumulated impulse data"), 368, 18);
    label(pnlLower, QStringLiteral("Amplitude (Apeak)"), 368, 40, 102);
    label(pnlLower, QStringLiteral("Total number of impulses"), 472, 40);
    lstClasses = new QListWidget(pnlLower);
    lstClasses->setObjectName(QStringLiteral("lstClasses"));
    lstClasses->setGeometry(368, 56, 257, 97);
    // Out of the user's hands (no selection, skipped by Tab), yet it holds the counts to be read:
    // drawn in the colours of an enabled list, not greyed.
    lstClasses->setEnabled(false);
    lstClasses->setFocusPolicy(Qt::NoFocus);
    QPalette readable = lstClasses->palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::Base, QPalette::Window})
        readable.setColor(QPalette::Disabled, role, readable.color(QPalette::Active, role));
    lstClasses->setPalette(readable);
    // The class lines line their counts up with blanks.
    lstClasses->setItemDelegate(new ClassLineDelegate(lstClasses));

    btnClose = new QPushButton(QStringLiteral("Close"), pnlLower);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(544, 176, 75, 25);
    btnClose->setAutoDefault(false);
    // Runs last so that every widget created above, including the ones inside ArresterPanel, gets
    // the window's help context.
    for (QWidget* w : client->findChildren<QWidget*>()) setHelpContext(w, kWindowHelp);
}

void TFormSurge::buildMenu() {
    QMenu* report = menuBar->addMenu(QStringLiteral("&Report"));
    report->setObjectName(QStringLiteral("Report1"));
    Preview1 = report->addAction(QStringLiteral("&Preview"));
    Preview1->setObjectName(QStringLiteral("Preview1"));
    Print1 = report->addAction(QStringLiteral("P&rint"));
    Print1->setObjectName(QStringLiteral("Print1"));
    Save1 = report->addAction(QStringLiteral("&Save"));
    Save1->setObjectName(QStringLiteral("Save1"));
    // The menu actions carry their help context as a property rather than through setHelpContext.
    for (QAction* a : {Preview1, Print1, Save1}) a->setProperty("helpContext", kWindowHelp);
    connect(Preview1, &QAction::triggered, this, [this] { Preview1Click(); });
    connect(Print1, &QAction::triggered, this, [this] { Print1Click(); });
    connect(Save1, &QAction::triggered, this, [this] { Save1Click(); });
    addHelpMenu(menuBar, this, context_, kWindowHelp, QStringLiteral("&About"));
}

void TFormSurge::ComboBox1Enter() {
    frame_->guarded([this] { panel->showLists(*chooser_, chooser_->enterStation()); });
}

void TFormSurge::ComboBox1Change(const QString& station) {
    frame_->guarded([this, &station] { panel->showLists(*chooser_, chooser_->chooseStation(station)); });
}

void TFormSurge::ComboBox2Change(const QString& location) {
    frame_->guarded([this, &location] { panel->showLists(*chooser_, chooser_->chooseLocation(location)); });
}

void TFormSurge::selectArrester(const QString& phase) {
    // When the chooser gives no complete station, location and phase, nothing changes. This call
    // runs before, and outside of, the guarded block.
    const auto choice = chooser_->choosePhase(phase);
    if (!choice) return;
    frame_->guarded([this, &choice] {
        // If the session does not select the arrester, the panel, grid and class list keep what
        // they showed.
        if (!session_->selectArrester(choice->station, choice->location, choice->phase)) return;
        panel->showArrester(*session_->arrester());
        showSurges();
    });
}

void TFormSurge::showSurges() {
    model_->setSurges(session_->surges());
    // 68 + 140 + 120 = 328 pixels, which fits the grid's 353 pixels less the 12-pixel indicator.
    DBGrid1->setColumnWidth(0, kNumberWidth);
    DBGrid1->setColumnWidth(1, 140);
    DBGrid1->setColumnWidth(2, 120);
    DBGrid1->setColumnHidden(SurgeGridModel::kHiddenColumn, true);
    // The first surge becomes the current row when there is any surge.
    if (model_->rowCount() > 0) DBGrid1->setCurrentIndex(model_->index(0, 0));
    lstClasses->clear();
    lstClasses->addItems(session_->classLines());
}

// Returns true, after informing the user and resetting the location and phase lists, when no
// session is open or no phase is chosen; each report action stops on true.
bool TFormSurge::arresterMissing() {
    if (session_->isOpen() && !chooser_->phase().isEmpty()) return false;
    frame_->prompter()->inform(QStringLiteral("An arrester must be chosen"));
    panel->showLists(*chooser_, chooser_->clearLocationAndPhase());
    // Entering the station list reloads it.
    panel->ComboBox1->setFocus(Qt::OtherFocusReason);
    return true;
}

void TFormSurge::Preview1Click() {
    if (arresterMissing()) return;
    // Unlike the chooser steps, the report calls are not wrapped in frame_->guarded.
    reports::previewSurgeReport(this, session_->reportInput(), SaveLocations(context_.settings));
}

void TFormSurge::Print1Click() {
    if (arresterMissing()) return;
    reports::printSurgeReport(this, session_->reportInput());
}

void TFormSurge::Save1Click() {
    if (arresterMissing()) return;
    reports::saveSurgeReport(this, session_->reportInput(), *frame_->prompter(), SaveLocations(context_.settings));
}

}  // namespace varnek::analysis
