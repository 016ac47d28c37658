#include "transceiver/ui/Recvform.h"

#include "widgets/AppContext.h"
#include "widgets/WindowFrame.h"
#include "widgets/ContextHelp.h"
#include "widgets/MessageBoxPrompter.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "transceiver/ReceiveSession.h"
#include "transceiver/SerialPortStream.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>

#include <optional>

namespace varnek {

namespace {

constexpr int kWindowWidth = 480;
constexpr int kNoteMaxLength = 20;

std::unique_ptr<ByteStream> serialPort(const AppContext& context) {
    if (context.settings) return makeSerialPortStream(*context.settings);
    return makeSerialPortStream(QString());
}

ReceiveSession::ManufacturerOpener manufacturerOf(const AppContext& context) {
    if (!context.settings) return {};
    return manufacturerFile(context.paths.manufacturerFile(), *context.settings);
}

// Marks the rows whose reading will be stored but not shown, before the user saves them.
class UnshownRowMark : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(ReceiveGridModel::UnshownRole).toBool()) option->backgroundBrush = QColor(255, 236, 179);
    }
};

}  // namespace

TFormRecv::TFormRecv(const AppContext& context, QWidget* owner, std::unique_ptr<ByteStream> stream)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), context_(context), frame_(new WindowFrame(this, context_)) {
    setObjectName(QStringLiteral("FormRecv"));
    setWindowTitle(QStringLiteral("VARNEK-II Receive data from transceiver"));
    setHelpContext(this, kHelpContext);

    prompter_ = frame_->prompter();
    // Every table of the window, the temporary ones included, lives in the one database directory.
    database_ = db::Database::open(context_.paths.lcmdataDir);
    session_ = std::make_unique<ReceiveSession>(*database_, stream ? std::move(stream) : serialPort(context_),
                                                manufacturerOf(context_), *prompter_);
    buildControls();
}

TFormRecv::~TFormRecv() = default;

void TFormRecv::openModal(const AppContext& context, QWidget* owner) {
    varnek::openModal(context, owner, [&] { return std::make_unique<TFormRecv>(context, owner); });
}

void TFormRecv::buildControls() {
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    addHelpMenu(MainMenu, this, context_, kHelpContext, QStringLiteral("About"));
    const int top = MainMenu->sizeHint().height();
    MainMenu->setGeometry(0, 0, kWindowWidth, top);

    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(QIcon(QStringLiteral(":/images/logo.svg")).pixmap(120, 40));
    imgLogo->setGeometry(kWindowWidth - 136, top + 6, 120, 40);

    lblInformation = new QLabel(QStringLiteral("Information of measured arresters"), this);
    lblInformation->setObjectName(QStringLiteral("lblInformation"));
    lblInformation->setGeometry(16, top + 34, 300, 18);

    StringGrid1 = new QTableView(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setModel(&session_->grid());
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // The columns start at their width and the user may widen them; a text cut short shows
    // whole in its tool tip, and the headers start at their left edge rather than cut at both.
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGrid1->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    StringGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StringGrid1->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    StringGrid1->setTextElideMode(Qt::ElideRight);
    StringGrid1->setItemDelegate(new UnshownRowMark(StringGrid1));
    StringGrid1->horizontalHeader()->setHighlightSections(false);
    StringGrid1->setCornerButtonEnabled(false);
    StringGrid1->setWordWrap(false);
    // Tab leaves the grid for the note and the buttons, as everywhere else in the window.
    StringGrid1->setTabKeyNavigation(false);
    // Four columns fit; the serial number and the receive number lie beyond the right edge.
    StringGrid1->setGeometry(16, top + 54, kGridWidth, 170);
    setHelpContext(StringGrid1, kGridHelpContext);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, ReceiveDialogue::kProgressMax);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setGeometry(16, top + 232, kGridWidth, 16);

    lblNote = new QLabel(QStringLiteral("Add note (optional) to selected arrester(s)"), this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setGeometry(16, top + 258, 300, 18);

    txtNote = new QLineEdit(this);
    txtNote->setObjectName(QStringLiteral("txtNote"));
    txtNote->setMaxLength(kNoteMaxLength);
    txtNote->setToolTip(QStringLiteral(
        "Measurement note for resistive and total leakage current, optional and maximum 20 characters"));
    txtNote->setGeometry(16, top + 278, 220, 24);

    const auto button = [this, top](const QString& name, const QString& caption, const QString& hint, int x) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        if (!hint.isEmpty()) b->setToolTip(hint);
        b->setGeometry(x, top + 318, 100, 28);
        return b;
    };
    btnRequest = button(QStringLiteral("btnRequest"), QStringLiteral("Request Data"),
                        QStringLiteral("Request data from transceiver"), 16);
    btnSave = button(QStringLiteral("btnSave"), QStringLiteral("Save"), QStringLiteral("Save selected measurement"), 124);
    btnClose = button(QStringLiteral("btnClose"), QStringLiteral("Close"), QString(), 232);

    connect(btnRequest, &QPushButton::clicked, this, &TFormRecv::btnRequestClick);
    connect(btnSave, &QPushButton::clicked, this, &TFormRecv::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);

    ReceiveSession* session = session_.get();
    connect(session, &ReceiveSession::progressChanged, ProgressBar1, &QProgressBar::setValue);
    // The grid is hidden while the dialogue fills it.
    connect(session, &ReceiveSession::runningChanged, StringGrid1, [this](bool running) {
        StringGrid1->setVisible(!running);
        setControlsEnabled(!running);
        if (!running) selectFirstReceived();
    });
    // While the dialogue runs, the row it writes to is the selected one.
    connect(&session->grid(), &ReceiveGridModel::currentRowChanged, StringGrid1, [this](int row) {
        if (session_->isRunning()) StringGrid1->selectRow(row);
    });

    setTabOrder(StringGrid1, txtNote);
    setTabOrder(txtNote, btnRequest);
    setTabOrder(btnRequest, btnSave);
    setTabOrder(btnSave, btnClose);

    setFixedSize(kWindowWidth, top + 360);
}

void TFormRecv::btnRequestClick() {
    if (session_->isRunning()) return;
    // The dialogue runs on the session's worker; the window repaints and moves meanwhile, takes
    // no input and refuses to close until the session says it is over.
    session_->start();
}

void TFormRecv::btnSaveClick() {
    if (session_->isRunning()) return;
    std::vector<int> selected;
    for (const QModelIndex& index : StringGrid1->selectionModel()->selectedRows()) selected.push_back(index.row());
    // A save the database refuses is told, or the user would close the window believing the
    // readings stored; the rows not yet saved stay for another try.
    std::optional<QString> refused;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        try {
            const MeasurementSaveOutcome outcome = session_->save(selected, txtNote->text());
            if (!outcome.failure.isEmpty() && !outcome.failureShown) refused = outcome.failure;
        } catch (const std::exception& e) {
            refused = QString::fromUtf8(e.what());
        }
    }
    if (refused) prompter_->error(*refused);
}

void TFormRecv::selectFirstReceived() {
    // Not the empty row the dialogue ended on: "Save" would only say that nothing is selected.
    const ReceiveGridRows& rows = session_->grid().rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].anythingToSave()) {
            StringGrid1->selectRow(static_cast<int>(i));
            return;
        }
    }
    StringGrid1->clearSelection();
}

int TFormRecv::unsavedCount() const {
    int unsaved = 0;
    for (const ReceiveGridRow& row : session_->grid().rows())
        if (row.anythingToSave()) ++unsaved;
    return unsaved;
}

void TFormRecv::setControlsEnabled(bool enabled) {
    for (QWidget* w : {static_cast<QWidget*>(btnRequest), static_cast<QWidget*>(btnSave),
                       static_cast<QWidget*>(btnClose), static_cast<QWidget*>(txtNote),
                       static_cast<QWidget*>(MainMenu)})
        w->setEnabled(enabled);
}

void TFormRecv::closeEvent(QCloseEvent* event) {
    // The link is in the middle of a wait: the window stays, also once the dialogue has ended.
    if (session_->isRunning()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFormRecv::reject() {
    if (session_->isRunning()) return;
    // Closing throws the grid away: received readings not yet saved are asked about first.
    if (const int unsaved = unsavedCount(); unsaved > 0) {
        const QString text = unsaved == 1
                                 ? QStringLiteral("1 received reading is not saved. Close and discard it?")
                                 : QStringLiteral("%1 received readings are not saved. Close and discard them?").arg(unsaved);
        Prompter::Options options;
        options.defaultButton = Prompter::Button::No;
        options.escapeButton = Prompter::Button::No;
        if (prompter_->ask(Prompter::Kind::Confirmation, text, {Prompter::Button::Yes, Prompter::Button::No}, options) !=
            Prompter::Button::Yes)
            return;
    }
    // Readings that were not saved are given up with the window.
    try {
        session_->close();
    } catch (const std::exception& e) {
        prompter_->error(QString::fromUtf8(e.what()));
    }
    QDialog::reject();
}

}  // namespace varnek
