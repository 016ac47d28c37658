// The administration window's behaviour: the selection chain, start of editing, leaving fields,
// and the buttons. Construction and layout are in Arresterform.cpp.
#include "admin/AdminTexts.h"
#include "admin/Arresterform.h"
#include "admin/ArresterTypes.h"
#include "admin/InputRules.h"
#include "admin/SelectionLists.h"
#include "app/Prompter.h"
#include "db/DbError.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace varnek::admin {

namespace {

using Button = Prompter::Button;
using Kind = Prompter::Kind;

// Marks the values the window itself puts into inputs: they start no editing and no chain step.
class Quiet {
public:
    explicit Quiet(int& depth) : depth_(depth) { ++depth_; }
    ~Quiet() { --depth_; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    int& depth_;
};

void setItems(QComboBox* input, const QStringList& items, const QString& text) {
    input->clear();
    input->addItems(items);
    input->setCurrentIndex(-1);
    if (input->isEditable()) input->setEditText(text);
}

// The list entry the user chose; a typed text that was not chosen from the list counts as empty.
QString selectedEntry(const QComboBox* input) {
    const int index = input->currentIndex();
    if (index < 0 || input->itemText(index) != input->currentText()) return {};
    return input->currentText();
}

// Keys that only move the focus or ask for help do not count as editing.
bool editsText(const QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt:
    case Qt::Key_Meta: case Qt::Key_AltGr: case Qt::Key_CapsLock: case Qt::Key_NumLock: case Qt::Key_Escape:
    case Qt::Key_Return: case Qt::Key_Enter:
        return false;
    default:
        return !(key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F35);
    }
}

}  // namespace

bool TFormArrester::guarded(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const db::DbError& e) {
        prompter()->error(e.text());
        return false;
    }
}

bool TFormArrester::chainHalted() const { return !ComboSerial->currentText().isEmpty(); }

void TFormArrester::connectHandlers() {
    connect(ComboStation, &QComboBox::editTextChanged, this, [this] { DBComboStationChange(); });
    connect(ComboPos, &QComboBox::editTextChanged, this, [this] { DBComboPosChange(); });
    connect(ComboPhase, &QComboBox::editTextChanged, this, [this] { DBComboPhaseChange(); });
    for (QComboBox* input : {DBComboSystem, DBComboRated, DBComboAID, DBComboOperating, ComboType})
        connect(input, &QComboBox::editTextChanged, this, [this] { DBComboSystemChange(); });
    for (QComboBox* input : {ComboNofPhase, ComboFrequency})
        connect(input, &QComboBox::activated, this, [this] { DBComboSystemChange(); });
    for (QComboBox* input : {DBComboSystem, DBComboRated, DBComboAID, DBComboOperating})
        connect(input, &QComboBox::activated, this, [this, input] { boundChosen(input); });
    connect(btnSave, &QPushButton::clicked, this, &TFormArrester::btnSaveClick);
    connect(btnDelete, &QPushButton::clicked, this, &TFormArrester::btnDeleteClick);
    connect(Button1, &QPushButton::clicked, this, &TFormArrester::Button1Click);
}

bool TFormArrester::eventFilter(QObject* watched, QEvent* event) {
    auto* input = qobject_cast<QComboBox*>(watched);
    if (!input && watched->isWidgetType()) input = qobject_cast<QComboBox*>(static_cast<QWidget*>(watched)->parentWidget());
    if (!input) return QDialog::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::FocusIn:
        // Focus coming back from a message box or a list popup is no new entering.
        if (focused_ != input) {
            focused_ = input;
            if (input == ComboStation) DBComboStationEnter();
        }
        break;
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason || reason == Qt::MenuBarFocusReason)
            break;
        const QWidget* now = QApplication::focusWidget();
        if (now && (now == input || input->isAncestorOf(now))) break;
        if (focused_ == input) focused_ = nullptr;
        fieldLeft(input);
        break;
    }
    case QEvent::KeyPress: {
        const bool listed = input == ComboStation || input == ComboPos || input == ComboPhase || input == ComboSerial ||
                            input == DBComboSystem || input == DBComboRated || input == DBComboAID ||
                            input == DBComboOperating;
        if (listed && editsText(static_cast<QKeyEvent*>(event))) ComboStationKeyDown();
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// --- selection chain ---

void TFormArrester::DBComboStationEnter() {
    if (chainHalted()) return;
    blankReset();
}

void TFormArrester::blankReset() {
    Quiet quiet(updating_);
    // Inputs that show nothing must not hold back a change that Save would store unseen.
    pending_.clear();
    showBound();
    setItems(ComboPos, {}, {});
    setItems(ComboPhase, {}, {});
    ComboType->setCurrentIndex(-1);
    ComboType->setEditText({});
    ComboNofPhase->setCurrentIndex(-1);
    ComboFrequency->setCurrentIndex(-1);
    const QString station = ComboStation->currentText();
    guarded([&] { setItems(ComboStation, lists_->stations(), station); });
    updateDelete();
}

void TFormArrester::DBComboStationChange() {
    if (updating_ || chainHalted()) return;
    Quiet quiet(updating_);
    setItems(ComboPos, {}, {});
    setItems(ComboPhase, {}, {});
    guarded([&] { setItems(ComboPos, lists_->positions(selectedEntry(ComboStation)), {}); });
}

void TFormArrester::DBComboPosChange() {
    if (updating_ || chainHalted()) return;
    Quiet quiet(updating_);
    for (QComboBox* input : {ComboPhase, DBComboSystem, DBComboAID, DBComboOperating}) setItems(input, {}, {});
    guarded([&] {
        const PositionValues values = lists_->atPosition(selectedEntry(ComboStation), selectedEntry(ComboPos));
        setItems(ComboPhase, values.phases, {});
        setItems(DBComboSystem, values.sysVoltages, {});
        setItems(DBComboAID, values.arresterSerials, {});
        setItems(DBComboOperating, values.opVoltages, {});
        // The rated voltages gather over the window's life.
        QStringList rated;
        for (int i = 0; i < DBComboRated->count(); ++i) rated << DBComboRated->itemText(i);
        setItems(DBComboRated, mergeDistinct(rated, values.ratVoltages), DBComboRated->currentText());
    });
}

void TFormArrester::DBComboPhaseChange() {
    if (updating_ || chainHalted()) return;
    Quiet quiet(updating_);
    // A change still pending is dropped: choosing a phase never stores a record unchecked.
    pending_.clear();
    std::optional<db::ArresterRecord> found;
    guarded([&] { found = lists_->locate(ComboStation->currentText(), ComboPos->currentText(), ComboPhase->currentText()); });
    if (found) {
        pending_.show(*found);
        ComboSerial->setEditText(QString::number(found->id));
        ComboType->setEditText(found->type);
        ComboNofPhase->setCurrentIndex(found->mode == 3 ? 0 : 1);
        captionSwitch();
        ComboFrequency->setCurrentIndex(found->frequency == 50 ? 0 : 1);
    } else {
        pending_.startNew();
        ComboNofPhase->setCurrentIndex(0);
        captionSwitch();
    }
    showBound();
    updateDelete();
}

void TFormArrester::ComboStationKeyDown() {
    if (updating_) return;
    pending_.beginEdit();
}

void TFormArrester::DBComboSystemChange() {
    if (updating_) return;
    pending_.beginEdit();
    captionSwitch();
}

void TFormArrester::captionSwitch() {
    lblSystem->setText(ComboNofPhase->currentText() == texts::kThreePhase
                           ? QStringLiteral("System voltage phase-phase (kVrms)")
                           : QStringLiteral("System voltage phase-ground (kVrms)"));
}

void TFormArrester::showBound() {
    Quiet quiet(updating_);
    for (BoundField field : {BoundField::SysVoltage, BoundField::RatVoltage, BoundField::ArresterSerial,
                             BoundField::OpVoltage}) {
        QComboBox* input = boundInput(field);
        input->setCurrentIndex(-1);
        input->setEditText(pending_.boundText(field));
    }
}

void TFormArrester::boundChosen(QComboBox* input) {
    if (updating_) return;
    boundExit(input);
}

void TFormArrester::updateDelete() { btnDelete->setEnabled(pending_.stored().has_value()); }

void TFormArrester::returnToBlank() {
    {
        Quiet quiet(updating_);
        ComboStation->clear();
        ComboStation->setEditText({});
        ComboSerial->setEditText({});
    }
    blankReset();
}

// --- leaving fields ---

void TFormArrester::fieldLeft(QComboBox* input) {
    if (suppressExit_) return;
    exitPending_ = input;
    QTimer::singleShot(0, this, [this] { runExitCheck(); });
}

bool TFormArrester::runExitCheck() {
    QComboBox* input = std::exchange(exitPending_, nullptr);
    if (!input) return true;
    if (input == ComboStation || input == ComboPos || input == ComboPhase) return ComboStationExit(input);
    if (input == ComboType) return DBComboTypeExit();
    if (input == DBComboSystem || input == DBComboRated || input == DBComboAID || input == DBComboOperating)
        return boundExit(input);
    return true;
}

bool TFormArrester::ComboStationExit(QComboBox* input) {
    if (firstRefusedCharacter(input->currentText()) < 0) return true;
    prompter()->warn(texts::kCharacters);
    refocus(input);
    return false;
}

bool TFormArrester::DBComboTypeExit() {
    QString message;
    switch (types_->check(ComboType->currentText(), &message)) {
    case ArresterTypes::Check::Known:
        return true;
    case ArresterTypes::Check::Unknown:
        prompter()->ask(Kind::Confirmation, texts::kTypeUnknown, {Button::Ok});
        refocus(ComboType);
        return false;
    case ArresterTypes::Check::Unavailable:
        prompter()->error(message);
        return true;
    }
    return true;
}

bool TFormArrester::boundExit(QComboBox* input) {
    for (BoundField field : {BoundField::SysVoltage, BoundField::RatVoltage, BoundField::ArresterSerial,
                             BoundField::OpVoltage}) {
        if (boundInput(field) != input) continue;
        if (std::optional<QString> error = pending_.setBoundText(field, input->currentText())) {
            prompter()->error(*error);
            refocus(input);
            return false;
        }
    }
    return true;
}

void TFormArrester::refocus(QComboBox* input) {
    suppressExit_ = true;
    input->setFocus(Qt::OtherFocusReason);
    suppressExit_ = false;
}

// --- buttons and closing ---

void TFormArrester::btnSaveClick() {
    if (!runExitCheck()) return;
    runSave();
}

void TFormArrester::runSave() {
    SaveResult result{SaveOutcome::Unchanged, {}};
    if (!guarded([&] { result = rules_.save(inputs(), pending_, *prompter()); })) return;
    switch (result.outcome) {
    case SaveOutcome::Stored:
        returnToBlank();
        guarded([&] { loadSerials(); });
        break;
    case SaveOutcome::BadValue:
        refocus(boundInput(*result.field));
        break;
    case SaveOutcome::RatioRefused:
        showBound();
        break;
    case SaveOutcome::StoreRefused:
        refocus(ComboSerial);
        break;
    default:
        break;
    }
    updateDelete();
}

void TFormArrester::btnDeleteClick() {
    if (!runExitCheck()) return;
    DeleteOutcome outcome = DeleteOutcome::Failed;
    if (!guarded([&] { outcome = rules_.remove(pending_, *prompter()); })) return;
    // The serial list keeps the deleted number until the next save.
    if (outcome == DeleteOutcome::Deleted) returnToBlank();
}

void TFormArrester::Button1Click() {
    if (!runExitCheck()) return;
    close();
}

void TFormArrester::reject() {
    if (closing_) return;
    closing_ = true;
    exitPending_ = nullptr;
    if (pending_.isPending()) {
        if (prompter()->ask(Kind::Confirmation, texts::kPostOnClose, {Button::Yes, Button::No}) == Button::Yes)
            runSave();
        // What Save did not store is lost.
        pending_.cancel();
    }
    QDialog::reject();
    closing_ = false;
}

}  // namespace varnek::admin
