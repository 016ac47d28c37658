/*
 * Builds the administration dialog: three groups of labelled combo boxes, a Save/Delete/Close
 * column, a Database menu and the help menu, all in a fixed-size layout. The constructor opens the
 * database and creates the lists, types, record rules, menus and editing rules. It then builds the
 * widgets before connecting handlers, and loads the type and serial lists under Quiet so that
 * those loads count as the window's own values. Every combo box, its line edit and its popup are
 * filtered by this window, which forwards focus, key and list events to ArresterEditing. inputs()
 * gathers the current texts into SensorInputs for the record rules.
 */
#include "admin/Arresterform.h"
#include "admin/OpeningNotice.h"

#include "admin/AddQuestionPrompter.h"
#include "admin/AdminTexts.h"
#include "admin/ArresterTypes.h"
#include "admin/DatabaseMenu.h"
#include "admin/FleetMenu.h"
#include "admin/Reevaluateform.h"
#include "admin/SelectionLists.h"
#include "widgets/AppContext.h"
#include "widgets/WindowFrame.h"
#include "widgets/ContextHelp.h"
#include "db/Database.h"
#include "db/DbError.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace varnek::admin {

namespace {

constexpr int kWindowHelp = 4;
constexpr int kDeleteHelp = 44;
constexpr int kExportHelp = 41;
constexpr int kImportHelp = 42;
constexpr int kMergeHelp = 43;
constexpr int kSyncHelp = 45;
// Every input gets this one fixed width, so the columns of all three groups line up.
constexpr int kInputWidth = 200;

// The group headings are bold, what they hold is not: a font with the weight set explicitly, so
// it does not inherit the heading's.
QFont normalFont() {
    QFont f;
    f.setBold(false);
    return f;
}

// Menu items carry their help topic like the controls do.
void setActionHelp(QAction* action, int context) { action->setProperty("helpContext", context); }

}  // namespace

// Members are built in declaration order: lists_ needs db_ opened first, and editing_ takes
// *types_, both declared earlier; reordering the declarations would hand them unbuilt objects.
TFormArrester::TFormArrester(const AppContext& context, QWidget* owner, Clock clock)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      context_(context),
      frame_(new WindowFrame(this, context_)),
      db_(db::Database::open(context.paths.lcmdataDir)),
      lists_(std::make_unique<SelectionLists>(*db_)),
      types_(std::make_unique<ArresterTypes>(context.paths.manufacturerFile(), context.settings)),
      rules_(*db_, clock),
      databaseMenu_(std::make_unique<DatabaseMenu>(this, context, clock, frame_)),
      fleetMenu_(new FleetMenu(this, context, clock)),
      editing_(*types_) {
    setObjectName(QStringLiteral("FormArrester"));
    setWindowTitle(QStringLiteral("VARNEK-II Surge arrester/sensor administration"));
    setHelpContext(this, kWindowHelp);
    // The widgets must exist before connectHandlers wires them and before the lists are loaded
    // into them.
    buildWindow();
    connectHandlers();
    loadTypes();
    loadSerials();
    noticeSupersededReadings(context_, this);
    noticeScatteredHistory(context_, this);
}

TFormArrester::~TFormArrester() = default;

void TFormArrester::openModal(const AppContext& context, QWidget* owner) {
    // The window is created through a factory handed to varnek::openModal, so its construction,
    // which can throw DbError, happens inside that call.
    varnek::openModal(context, owner, [&] { return std::make_unique<TFormArrester>(context, owner); });
}

QComboBox* TFormArrester::addInput(QGroupBox* group, int row, const QString& name, const QString& caption,
                                   const QString& hint, const QString& labelHint, bool editable) {
    // The group must carry a QGridLayout, which the group lambda in buildWindow creates.
    auto* grid = static_cast<QGridLayout*>(group->layout());
    auto* label = new QLabel(caption, group);
    // Strips the "DBCombo" (7) or "Combo" (5) prefix: "DBComboSystem" gives "lblSystem" and
    // "ComboPos" gives "lblPos"; buildWindow later finds lblSystem by this name.
    label->setObjectName(QStringLiteral("lbl") + name.mid(name.startsWith(QStringLiteral("DBCombo")) ? 7 : 5));
    // An empty labelHint falls back to the input's own hint.
    label->setToolTip(labelHint.isEmpty() ? hint : labelHint);
    label->setFont(normalFont());
    auto* input = new QComboBox(group);
    input->setObjectName(name);
    input->setToolTip(hint);
    input->setFont(normalFont());
    input->setEditable(editable);
    input->setFixedWidth(kInputWidth);
    if (editable) {
        // Typed text stays as typed: no completion, and nothing typed joins the list.
        input->setInsertPolicy(QComboBox::NoInsert);
        input->setCompleter(nullptr);
    }
    // The buddy lets the label's mnemonic move the focus to the input.
    label->setBuddy(input);
    setHelpContext(input, kWindowHelp);
    grid->addWidget(label, row, 0);
    grid->addWidget(input, row, 1);
    return input;
}

void TFormArrester::buildWindow() {
    QFont bold = font();
    bold.setBold(true);
    const auto group = [this, &bold](const QString& name, const QString& title) {
        auto* g = new QGroupBox(title, this);
        g->setObjectName(name);
        g->setFont(bold);
        auto* grid = new QGridLayout(g);
        grid->setColumnMinimumWidth(0, 230);
        grid->setHorizontalSpacing(12);
        setHelpContext(g, kWindowHelp);
        return g;
    };

    grpStation = group(QStringLiteral("grpStation"), QStringLiteral("Station data"));
    ComboStation = addInput(grpStation, 0, QStringLiteral("ComboStation"), QStringLiteral("Station"),
                            QStringLiteral("Station name"), QStringLiteral("Geographical location of sensor"), true);
    ComboPos = addInput(grpStation, 1, QStringLiteral("ComboPos"), QStringLiteral("Position"),
                        QStringLiteral("E.g. \"T1\" for location at transformer T1 or \"L1\" for location at line L1"),
                        QStringLiteral("Location of sensor within station"), true);
    ComboPhase = addInput(grpStation, 2, QStringLiteral("ComboPhase"), QStringLiteral("Phase"),
                          QStringLiteral("Phase identification e.g. R,S,T or A,B,C"), QStringLiteral("Phase number"),
                          true);
    ComboNofPhase = addInput(grpStation, 3, QStringLiteral("ComboNofPhase"), QStringLiteral("Number of phases"),
                             QStringLiteral("3-phase or 1-phase measuring mode"),
                             QStringLiteral("1 or 3 phase installation"), false);
    ComboNofPhase->addItems({texts::kThreePhase, texts::kOnePhase});
    // Both fixed lists start with no choice; their item order must match modeIndex and
    // frequencyIndex, where 0 is 3-phase and 50 Hz.
    ComboNofPhase->setCurrentIndex(-1);
    ComboFrequency = addInput(grpStation, 4, QStringLiteral("ComboFrequency"), QStringLiteral("Frequency (Hz)"),
                              QStringLiteral("System frequency (Hz)"), QStringLiteral("System frequency"), false);
    ComboFrequency->addItems({texts::kHz50, texts::kHz60});
    ComboFrequency->setCurrentIndex(-1);
    DBComboSystem = addInput(grpStation, 5, QStringLiteral("DBComboSystem"),
                             QStringLiteral("System voltage phase-phase (kVrms)"),
                             QStringLiteral("Give system voltage, phase-to-phase for 3 phase system or phase-ground for "
                                            "1-phase mode."),
                             {}, true);
    // Found by the name addInput derived, so that its caption can follow the number of phases.
    lblSystem = grpStation->findChild<QLabel*>(QStringLiteral("lblSystem"));

    grpArrester = group(QStringLiteral("grpArrester"), QStringLiteral("Arrester data"));
    ComboType = addInput(grpArrester, 0, QStringLiteral("ComboType"), QStringLiteral("Type"),
                         QStringLiteral("Arrester type from manufacturer data or user defined type"), {}, true);
    DBComboRated = addInput(grpArrester, 1, QStringLiteral("DBComboRated"), QStringLiteral("Rated voltage (kVrms)"),
                            QStringLiteral("From arrester rated voltage (Ur)"),
                            QStringLiteral("Rated voltage of arrester"), true);
    DBComboAID = addInput(grpArrester, 2, QStringLiteral("DBComboAID"), QStringLiteral("Serial No."),
                          QStringLiteral("Serial number for surge arrester (optional)"), {}, true);
    DBComboOperating = addInput(grpArrester, 3, QStringLiteral("DBComboOperating"),
                                QStringLiteral("Continuous operating voltage (kVrms)"),
                                QStringLiteral("From arrester rated data (optional)"), {}, true);
    // The optional inputs are grey.
    for (QComboBox* optional : {DBComboAID, DBComboOperating}) {
        QPalette p = optional->palette();
        p.setColor(QPalette::Base, QColor(0xd4, 0xd0, 0xc8));
        optional->setPalette(p);
        // The line edit gets the palette too, since it draws the editable text area.
        optional->lineEdit()->setPalette(p);
    }

    grpSensor = group(QStringLiteral("grpSensor"), QStringLiteral("VARNEK-II data"));
    ComboSerial = addInput(grpSensor, 0, QStringLiteral("ComboSerial"), QStringLiteral("Serial No."),
                           QStringLiteral("Serial number for sensor (10200000-19999999)"),
                           QStringLiteral("Serial number for sensor (10000001-99999999)"), true);
    // Eight characters, the length of the serial numbers given in the hints.
    ComboSerial->lineEdit()->setMaxLength(8);
    // Each input's widget, in the order of the inputs; everything else about it is its description.
    widgets_ = {ComboStation, ComboPos,      ComboPhase, ComboNofPhase,   ComboFrequency, DBComboSystem,
                ComboType,    DBComboRated, DBComboAID, DBComboOperating, ComboSerial};

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setPixmap(QIcon(QStringLiteral(":/images/logo.svg")).pixmap(180, 60));

    const auto button = [this](const QString& name, const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setToolTip(hint);
        // Return in an input must not press a button behind the user's back.
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
        setHelpContext(b, kWindowHelp);
        return b;
    };
    btnSave = button(QStringLiteral("btnSave"), QStringLiteral("Save"), QStringLiteral("Save current record"));
    btnDelete = button(QStringLiteral("btnDelete"), QStringLiteral("Delete"), {});
    setHelpContext(btnDelete, kDeleteHelp);
    btnDelete->setEnabled(false);
    Button1 = button(QStringLiteral("Button1"), QStringLiteral("Close"), QStringLiteral("Close current database session"));

    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("MainMenu"));
    QMenu* database = menuBar->addMenu(QStringLiteral("Database"));
    database->setObjectName(QStringLiteral("menuDatabase"));
    Import1 = database->addAction(QStringLiteral("Import"));
    Export1 = database->addAction(QStringLiteral("Export"));
    Merge1 = database->addAction(QStringLiteral("Merge"));
    Adopt1 = database->addAction(QStringLiteral("Adopt earlier installation"));
    FleetServer1 = database->addAction(QStringLiteral("Fleet server..."));
    Synchronise1 = database->addAction(QStringLiteral("Synchronise with fleet server"));
    Compact1 = database->addAction(QStringLiteral("Compact database"));
    Reevaluate1 = database->addAction(QStringLiteral("Re-evaluate with current maker data"));
    // Adopting replaces the database as Import does, and shares its help.
    const std::pair<QAction*, int> items[] = {{Import1, kImportHelp}, {Export1, kExportHelp}, {Merge1, kMergeHelp}, {Adopt1, kImportHelp},
                                              {FleetServer1, kSyncHelp}, {Synchronise1, kSyncHelp}, {Compact1, kImportHelp},
                                              {Reevaluate1, kImportHelp}};
    for (const auto& [action, help] : items) {
        // The object name is the first word plus "1": "Import" gives "Import1" and "Adopt earlier
        // installation" gives "Adopt1".
        action->setObjectName(action->text().section(QLatin1Char(' '), 0, 0) + QStringLiteral("1"));
        setActionHelp(action, help);
    }
    connect(Export1, &QAction::triggered, this, [this] { databaseMenu_->Export1Click(); });
    connect(Merge1, &QAction::triggered, this, [this] { databaseMenu_->Merge1Click(); });
    // Import replaces the table files on disk: the window lets go of them just before, drops
    // whatever was being edited, and takes up the new tables afterwards.
    // So does adopting an earlier installation.
    const auto closeFiles = [this] {
        // Blanking first drops the pending record before the tables it came from are closed.
        returnToBlank();
        db_->closeFiles();
    };
    const auto reopenFiles = [this] {
        // Reopened before blanking and reloading the serials, since the serial list is read from
        // the reopened tables.
        db_->reopenFiles();
        returnToBlank();
        loadSerials();
    };
    // closeFiles and reopenFiles are copied into each lambda; they capture only this, so they stay
    // valid while the window lives.
    connect(Import1, &QAction::triggered, this, [this, closeFiles, reopenFiles] { databaseMenu_->Import1Click(closeFiles, reopenFiles); });
    connect(Adopt1, &QAction::triggered, this, [this, closeFiles, reopenFiles] { databaseMenu_->Adopt1Click(closeFiles, reopenFiles); });
    connect(FleetServer1, &QAction::triggered, this, [this] { fleetMenu_->FleetServerClick(); });
    connect(Compact1, &QAction::triggered, this, [this, closeFiles, reopenFiles] { databaseMenu_->Compact1Click(closeFiles, reopenFiles); });
    connect(Reevaluate1, &QAction::triggered, this, [this] { databaseMenu_->Reevaluate1Click(); });
    // Registrations a sync changed may be the one shown: the window starts again from its lists.
    // (Readings need nothing: the analysis windows read them when a sensor is chosen.)
    connect(Synchronise1, &QAction::triggered, this, [this] {
        fleetMenu_->SyncClick([this] {
            returnToBlank();
            loadSerials();
        });
    });
    addHelpMenu(menuBar, this, context_, kWindowHelp, QStringLiteral("About"));

    auto* inputs = new QVBoxLayout;
    inputs->addWidget(grpStation);
    inputs->addWidget(grpArrester);
    inputs->addWidget(grpSensor);
    auto* side = new QVBoxLayout;
    side->addWidget(logo, 0, Qt::AlignRight | Qt::AlignTop);
    side->addStretch();
    side->addWidget(btnSave);
    side->addWidget(btnDelete);
    side->addSpacing(12);
    side->addWidget(Button1);
    auto* body = new QHBoxLayout(this);
    body->setMenuBar(menuBar);
    body->setContentsMargins(12, 8, 12, 12);
    body->setSpacing(16);
    body->addLayout(inputs);
    body->addLayout(side);
    // SetFixedSize holds the dialog at its layout's size hint, so it cannot be resized.
    body->setSizeConstraint(QLayout::SetFixedSize);

    // Runs after every input exists. Each combo box, its line edit and its popup's container feed
    // eventFilter, the popup so that opening a list is not read as leaving the input.
    for (QComboBox* input : findChildren<QComboBox*>()) {
        input->installEventFilter(this);
        if (input->lineEdit()) input->lineEdit()->installEventFilter(this);
        // The list's popup: while it is open, the user is still in the input.
        input->view()->parentWidget()->installEventFilter(this);
    }
}

void TFormArrester::loadTypes() {
    // Quiet keeps updating_ raised for the whole reload and lowers it even if a call throws.
    const Quiet quiet(updating_);
    ComboType->clear();
    try {
        ComboType->addItems(types_->list());
    } catch (const db::DbError& e) {
        // Without manufacturer data the window still registers sensors; the type check will say so.
        prompter()->error(e.text());
    }
    // Nothing selected and empty text, so no type appears chosen.
    ComboType->setCurrentIndex(-1);
    ComboType->setEditText({});
}

void TFormArrester::loadSerials() {
    const Quiet quiet(updating_);
    ComboSerial->clear();
    // Errors from reading the serial list are not caught here; Quiet's destructor still lowers
    // updating_ as they leave.
    ComboSerial->addItems(lists_->serials());
    ComboSerial->setCurrentIndex(-1);
    ComboSerial->setEditText({});
}

std::unique_ptr<Prompter> TFormArrester::prompter() {
    // A new prompter on each call, owned by the caller and wrapping the frame's prompter.
    return std::make_unique<AddQuestionPrompter>(frame_->prompter(), this);
}

QComboBox* TFormArrester::boundInput(BoundField field) const {
    // Example: SysVoltage is bound by System, so DBComboSystem is returned; a field that no input
    // binds gives nullptr.
    for (const ArresterInputDescription& d : arresterInputs())
        if (d.bound == field) return widgetOf(d.input);
    return nullptr;
}

SensorInputs TFormArrester::inputs() const {
    SensorInputs in;
    in.station = ComboStation->currentText();
    in.pos = ComboPos->currentText();
    in.phase = ComboPhase->currentText();
    in.type = ComboType->currentText();
    in.serial = ComboSerial->currentText();
    in.sysVoltage = DBComboSystem->currentText();
    in.ratVoltage = DBComboRated->currentText();
    in.arresterSerial = DBComboAID->currentText();
    in.opVoltage = DBComboOperating->currentText();
    // Phases and frequency are converted from the shown choice texts, not from the list indices.
    in.phases = phasesOfChoice(ComboNofPhase->currentText());
    in.frequency = frequencyOfChoice(ComboFrequency->currentText());
    return in;
}

}  // namespace varnek::admin
