/*
 * Lets the user build a list of arresters from station, position and phase drop-downs and send it
 * to the transceiver. SetupSession holds the choices and the list, and the window refills its
 * boxes and list widget from the session after each change. A send runs a SetupTransfer on a
 * worker thread that is created at the first send and then holds the USB_ftdi link. Progress,
 * questions and the report preview come back to the window through posted or queued calls.
 * Meanwhile busy_ keeps the window from closing or starting a second send.
 */
#include "transceiver/ui/Setupform.h"

#include "widgets/AppContext.h"
#include "widgets/WindowFrame.h"
#include "widgets/ContextHelp.h"
#include "widgets/MessageBoxPrompter.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "transceiver/SerialPortStream.h"
#include "transceiver/SetupSession.h"
#include "transceiver/SetupTexts.h"
#include "transceiver/SetupTransfer.h"
#include "transceiver/UsbFtdi.h"
#include "transceiver/ui/Setupreportform.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace varnek::setup {

namespace {

std::unique_ptr<ByteStream> serialPort(const AppContext& context) {
    if (context.settings) return makeSerialPortStream(*context.settings);
    return makeSerialPortStream(QString());
}

// Fills a drop-down list with nothing chosen, or with `chosen` if it is among the items.
void fill(QComboBox* box, const QStringList& items, const QString& chosen) {
    // Signals stay off while the box is cleared and refilled, so listeners see none of the passing
    // index changes.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(items);
    // An empty `chosen` gives -1, no choice. A text not among the items also gives -1 through
    // indexOf: items {"A","B"} with "C" leaves the box empty.
    box->setCurrentIndex(chosen.isEmpty() ? -1 : static_cast<int>(items.indexOf(chosen)));
}

}  // namespace

TFormSetup::TFormSetup(const AppContext& context, SetupTransferState& transferState, QWidget* owner,
                       std::unique_ptr<ByteStream> stream)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      context_(context),
      frame_(new WindowFrame(this, context_)),
      transferState_(transferState) {
    setObjectName(QStringLiteral("FormSetup"));
    setWindowTitle(kWindowCaption);
    setHelpContext(this, kHelpContext);

    // The frame's prompter is the one the session asks through and the one the worker's queued
    // prompter forwards to.
    prompter_ = frame_->prompter();
    database_ = db::Database::open(context_.paths.lcmdataDir);
    session_ = std::make_unique<SetupSession>(*database_, *prompter_);
    // Without a given stream the serial port the settings name is used. The link keeps its default
    // waits.
    link_ = std::make_unique<USB_ftdi>(stream ? std::move(stream) : serialPort(context_));

    // The report hook defaults to the modal preview. It is replaceable and is only called on the
    // window's thread, from printReport.
    showReport = [this](const std::vector<db::ArresterRecord>& rows) { showPreview(rows); };

    buildControls();
    layoutControls();
    // changed is called from the worker during a send, so the bar's new value is posted to the
    // window rather than set there.
    progress_.changed = [this](int position) {
        postTo(this, [this, position] { ProgressBar1->setValue(position); });
    };
}

TFormSetup::~TFormSetup() {
    // Set before the link goes. The worker's queued prompter and report calls were given its
    // address.
    stopping_ = true;
    // The port belongs to the worker: it is let go there.
    if (worker_) worker_->runAndWait([this] { link_.reset(); });
}

void TFormSetup::openModal(const AppContext& context, SetupTransferState& transferState, QWidget* owner) {
    varnek::openModal(context, owner, [&] { return std::make_unique<TFormSetup>(context, transferState, owner); });
}

void TFormSetup::buildControls() {
    // Factories, so every label, box and button gets its object name, hint and look in one place.
    const auto label = [this](const QString& name, const QString& text, const QString& hint) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
        l->setToolTip(hint);
        return l;
    };
    const auto box = [this](const QString& name, const QString& hint) {
        auto* b = new QComboBox(this);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setMinimumWidth(180);
        b->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        return b;
    };
    const auto button = [this](const QString& name, const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setToolTip(hint);
        // Without auto-default a focused button is not pressed by Enter.
        b->setAutoDefault(false);
        return b;
    };
    const QString searchHint = QStringLiteral("Search sensor by location");

    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(QIcon(QStringLiteral(":/images/logo.svg")).pixmap(150, 50));

    lblStation = label(QStringLiteral("lblStation"), QStringLiteral("Station"), searchHint);
    ComboBox1 = box(QStringLiteral("ComboBox1"), QStringLiteral("Station name"));
    lblPosition = label(QStringLiteral("lblPosition"), QStringLiteral("Position"), searchHint);
    ComboBox2 = box(QStringLiteral("ComboBox2"), QStringLiteral("Arrester location in selected station"));
    lblPhase = label(QStringLiteral("lblPhase"), QStringLiteral("Phase"), searchHint);
    ComboBox3 = box(QStringLiteral("ComboBox3"), QStringLiteral("Phase identification"));

    btnAddAllSta = button(QStringLiteral("btnAddAllSta"), QStringLiteral("Add all in this station"),
                          QStringLiteral("Add all arresters in station to setup list"));
    btnAddAll = button(QStringLiteral("btnAddAll"), QStringLiteral("Add all in this location"),
                       QStringLiteral("Add all arresters at this location to setup list"));
    btnAdd = button(QStringLiteral("btnAdd"), QStringLiteral("Add selected arrester"),
                    QStringLiteral("Add arrester to setup list"));

    lblSetupList = label(QStringLiteral("lblSetupList"), QStringLiteral("Setup list"), QString());
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setToolTip(QStringLiteral("Transceiver setup list"));
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->setFixedSize(180, 200);

    btnRemove = button(QStringLiteral("btnRemove"), QStringLiteral("Remove selected arrester"),
                       QStringLiteral("Remove chosen arresters from setup list"));
    btnSend = button(QStringLiteral("btnSend"), QStringLiteral("Send list to transceiver"),
                     QStringLiteral("Send arresters in setup list to transceiver"));

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(SetupProgress::kMinimum, SetupProgress::kMaximum);
    ProgressBar1->setValue(SetupProgress::kMinimum);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedHeight(16);

    lblAdded = new QLabel(QStringLiteral("Arresters added to list (30)"), this);
    lblAdded->setObjectName(QStringLiteral("lblAdded"));
    txtCount = new QLineEdit(QStringLiteral("0"), this);
    txtCount->setObjectName(QStringLiteral("txtCount"));
    txtCount->setToolTip(QStringLiteral("Number of arresters in setup list"));
    txtCount->setReadOnly(true);
    txtCount->setFixedWidth(40);

    btnClose = button(QStringLiteral("btnClose"), QStringLiteral("Close"), QString());

    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("MainMenu"));
    addHelpMenu(menuBar, this, context_, kHelpContext, QStringLiteral("About"));

    // The filter catches ComboBox1's focus-in, which reloads the stations (see eventFilter).
    ComboBox1->installEventFilter(this);
    // activated comes only from a user's choice, not from the setCurrentIndex in fill, so
    // refilling the boxes does not call these handlers again.
    connect(ComboBox1, &QComboBox::activated, this, &TFormSetup::ComboBox1Change);
    connect(ComboBox2, &QComboBox::activated, this, &TFormSetup::ComboBox2Change);
    connect(ComboBox3, &QComboBox::activated, this, &TFormSetup::ComboBox3Change);
    connect(btnAdd, &QPushButton::clicked, this, &TFormSetup::btnAddClick);
    connect(btnAddAll, &QPushButton::clicked, this, &TFormSetup::btnAddAllClick);
    connect(btnAddAllSta, &QPushButton::clicked, this, &TFormSetup::btnAddAllStaClick);
    connect(btnRemove, &QPushButton::clicked, this, &TFormSetup::btnRemoveClick);
    connect(btnSend, &QPushButton::clicked, this, &TFormSetup::btnSendClick);
    connect(btnClose, &QPushButton::clicked, this, &TFormSetup::btnCloseClick);
}

void TFormSetup::layoutControls() {
    // Left: the boxes, the list, the bar and the count; right of each box its add button, right
    // of the list remove and send; the logo on top at the right, Close at the bottom right.
    auto* grid = new QGridLayout(this);
    // In the layout's menu-bar slot the menu stays above row 0 and outside the margins.
    grid->setMenuBar(menuBar);
    grid->setContentsMargins(12, 8, 12, 12);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    // The logo spans rows 0 and 1 of the right column, beside the station label.
    grid->addWidget(imgLogo, 0, 1, 2, 1, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(lblStation, 1, 0, Qt::AlignBottom);
    grid->addWidget(ComboBox1, 2, 0);
    grid->addWidget(btnAddAllSta, 2, 1);
    grid->addWidget(lblPosition, 3, 0);
    grid->addWidget(ComboBox2, 4, 0);
    grid->addWidget(btnAddAll, 4, 1);
    grid->addWidget(lblPhase, 5, 0);
    grid->addWidget(ComboBox3, 6, 0);
    grid->addWidget(btnAdd, 6, 1);
    grid->setRowMinimumHeight(7, 12);
    grid->addWidget(lblSetupList, 8, 0);
    grid->addWidget(ListBox1, 9, 0);
    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(btnRemove);
    listButtons->addWidget(btnSend);
    listButtons->addStretch();
    grid->addLayout(listButtons, 9, 1);
    grid->setRowMinimumHeight(10, 8);
    grid->addWidget(ProgressBar1, 11, 0);
    grid->addWidget(lblAdded, 12, 0);
    auto* count = new QHBoxLayout;
    count->addWidget(txtCount);
    count->addStretch();
    grid->addLayout(count, 13, 0);
    grid->addWidget(btnClose, 13, 1, Qt::AlignRight | Qt::AlignBottom);
    // The dialog takes the layout's size hint and cannot be resized.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormSetup::showBoxes() {
    // Each box is refilled from the session and keeps the session's current choice, or shows none.
    fill(ComboBox1, session_->stationItems(), session_->station());
    fill(ComboBox2, session_->positionItems(), session_->position());
    fill(ComboBox3, session_->phaseItems(), session_->phase());
}

void TFormSetup::showList() {
    ListBox1->clear();
    // The list widget's rows follow the session's order, so btnRemoveClick's row numbers match the
    // session's entries.
    ListBox1->addItems(session_->list().shown());
    txtCount->setText(QString::number(session_->list().count()));
}

void TFormSetup::focusFor(int addResult) {
    // Focus goes to the box whose missing choice stopped the add; any other result leaves focus
    // where it is.
    switch (static_cast<AddResult>(addResult)) {
    case AddResult::NoStation: ComboBox1->setFocus(); break;
    case AddResult::NoPosition: ComboBox2->setFocus(); break;
    case AddResult::NoPhase: ComboBox3->setFocus(); break;
    default: break;
    }
}

void TFormSetup::ComboBox1Enter() {
    // Each entering reloads the stations and refills only the station box.
    session_->refreshStations();
    fill(ComboBox1, session_->stationItems(), session_->station());
}

void TFormSetup::ComboBox1Change() {
    session_->chooseStation(ComboBox1->currentText());
    // All three boxes are refilled, as a new station may change the session's position and phase
    // items and choices.
    showBoxes();
}

void TFormSetup::ComboBox2Change() {
    session_->choosePosition(ComboBox2->currentText());
    showBoxes();
}

// A phase changes no other box, so nothing is refilled.
void TFormSetup::ComboBox3Change() { session_->choosePhase(ComboBox3->currentText()); }

void TFormSetup::btnAddClick() {
    const AddResult result = session_->addSelected();
    showList();
    focusFor(static_cast<int>(result));
}

void TFormSetup::btnAddAllClick() {
    session_->addAllInLocation();
    showBoxes();
    showList();
}

void TFormSetup::btnAddAllStaClick() {
    session_->addAllInStation();
    showBoxes();
    showList();
}

void TFormSetup::btnRemoveClick() {
    std::vector<int> rows;
    // Selected rows are collected in ascending order.
    for (int row = 0; row < ListBox1->count(); ++row)
        if (ListBox1->item(row)->isSelected()) rows.push_back(row);
    session_->removeRows(std::move(rows));
    showList();
}

void TFormSetup::btnSendClick() {
    // Guards against a second send while one still runs; setBusy(true) also disables the button.
    if (busy_) return;
    setBusy(true);
    // The transfer runs on the window's worker, where the link lives; its questions, the bar and
    // the printed list come back here through queued calls, so the window keeps repainting.
    if (!worker_) worker_ = std::make_unique<WorkerThread>();
    // The entries are copied into the task, so the worker never reads the session's list.
    const QStringList entries = session_->list().entries();
    worker_->post([this, entries] {
        // Questions asked on the worker are shown through *prompter_ on the window's thread.
        // stopping_ tells it when the window is going.
        QueuedPrompter prompter(*prompter_, this, &stopping_);
        SetupTransfer transfer(*link_, prompter, transferState_, progress_);
        transfer.printReport = [this](const QStringList& shown) {
            callOn(this, [this, shown] {
                // The report rows are read from the session on the window's thread, where the
                // session lives.
                if (showReport) showReport(session_->query().reportRows(shown));
            }, &stopping_);
        };
        transfer.send(entries);
        // Controls are enabled again on the window's thread once send returns, whatever its
        // outcome.
        postTo(this, [this] { setBusy(false); });
    });
}

void TFormSetup::setBusy(bool busy) {
    busy_ = busy;
    // Every direct child is disabled, the menu bar and Close included.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->setEnabled(!busy);
    emit busyChanged(busy);
}

// close() goes through closeEvent, which refuses while a send runs.
void TFormSetup::btnCloseClick() { close(); }

void TFormSetup::showPreview(const std::vector<db::ArresterRecord>& rows) {
    // The preview is modal and returns once the user closes it.
    TFormSetupReport report(rows, this);
    report.exec();
}

void TFormSetup::done(int result) {
    // Escape's reject ends up here as well, so a running send cannot be left by any way.
    if (busy_) return;
    // With a worker the link is closed on the worker's thread, since the port belongs to it.
    // Before any send it is closed here.
    if (worker_)
        worker_->runAndWait([this] { link_->Close(); });
    else
        link_->Close();
    QDialog::done(result);
}

void TFormSetup::closeEvent(QCloseEvent* event) {
    if (busy_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool TFormSetup::eventFilter(QObject* watched, QEvent* event) {
    // Coming back from its own drop-down is no new entering.
    if (watched == ComboBox1 && event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        ComboBox1Enter();
    // The event always goes on to the default handling; the filter never swallows it.
    return QDialog::eventFilter(watched, event);
}

}  // namespace varnek::setup
