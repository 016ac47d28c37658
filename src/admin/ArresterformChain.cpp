// The administration window's behaviour: the selection chain, start of editing, leaving fields,
// and the buttons. Construction and layout are in Arresterform.cpp.
#include "admin/AdminTexts.h"
#include "admin/Arresterform.h"

#include "widgets/WindowFrame.h"
#include "admin/ArresterTypes.h"
#include "admin/InputRules.h"
#include "admin/SelectionLists.h"
#include "base/Prompter.h"
#include "db/DbError.h"

#include <QAbstractItemView>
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

// Leaves no entry selected after the refill; for an editable list the shown text is then set to
// `text`. For example, setItems(ComboPos, {}, {}) leaves the position input empty, with no list
// and no text.
void setItems(QComboBox* input, const QStringList& items, const QString& text) {
    input->clear();
    input->addItems(items);
    input->setCurrentIndex(-1);
    if (input->isEditable()) input->setEditText(text);
}

// The list entry the user chose; a typed text that was not chosen from the list counts as empty.
QString selectedEntry(const QComboBox* input) {
    const int index = input->currentIndex();
    // Example: the items are "A" and "B", index 1 is current, but the user has edited the text to
    // "Bx". itemText(1) is "B", which is not "Bx", so the result is empty. An index of -1 also
    // gives empty.
    if (index < 0 || input->itemText(index) != input->currentText()) return {};
    return input->currentText();
}

}  // namespace

// The chain handlers check this first and do nothing while chainRuns rejects the serial's current
// text.
bool TFormArrester::chainHalted() const { return !ArresterEditing::chainRuns(ComboSerial->currentText()); }

void TFormArrester::connectHandlers() {
    // Station, position and phase form the chain: a change to each one refills the lists of the
    // inputs after it.
    connect(ComboStation, &QComboBox::editTextChanged, this, [this] { DBComboStationChange(); });
    connect(ComboPos, &QComboBox::editTextChanged, this, [this] { DBComboPosChange(); });
    connect(ComboPhase, &QComboBox::editTextChanged, this, [this] { DBComboPhaseChange(); });
    // What each input forwards follows from its description.
    for (const ArresterInputDescription& d : arresterInputs()) {
        QComboBox* widget = widgetOf(d.input);
        const ArresterInput input = d.input;
        // For an input that must be chosen from its list, only a pick (activated) counts, not
        // typing. The continue skips the other connections for it.
        if (d.chosen) {
            connect(widget, &QComboBox::activated, this, [this, input] {
                if (updating_) return;
                editing_.changed(input);
                DBComboSystemChange();
            });
            continue;
        }
        if (d.reportsChanges)
            connect(widget, &QComboBox::editTextChanged, this, [this, input] {
                if (!updating_) editing_.changed(input);
            });
        if (d.changeStartsEditing) connect(widget, &QComboBox::editTextChanged, this, [this] { DBComboSystemChange(); });
        // For a bound input, a value picked from the list goes straight to boundChosen.
        if (d.bound) connect(widget, &QComboBox::activated, this, [this, widget] { boundChosen(widget); });
    }
    connect(btnSave, &QPushButton::clicked, this, &TFormArrester::btnSaveClick);
    connect(btnDelete, &QPushButton::clicked, this, &TFormArrester::btnDeleteClick);
    connect(Button1, &QPushButton::clicked, this, &TFormArrester::Button1Click);
}

// Events may arrive on the combo or on its line edit, so both map to the same input; any other
// object gives nullopt.
std::optional<ArresterInput> TFormArrester::inputOf(QObject* watched) const {
    for (const ArresterInputDescription& d : arresterInputs()) {
        const QComboBox* combo = widgetOf(d.input);
        if (watched == combo || (combo->lineEdit() && watched == combo->lineEdit())) return d.input;
    }
    return std::nullopt;
}

// widgets_ is indexed by the enum's numeric value; at() throws for a value outside it.
QComboBox* TFormArrester::widgetOf(ArresterInput input) const { return widgets_.at(static_cast<std::size_t>(input)); }

QString TFormArrester::textOf(ArresterInput input) const { return widgetOf(input)->currentText(); }

// Never consumes an event: every branch ends by calling QDialog::eventFilter.
bool TFormArrester::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Hide) {
        // A list's popup opening or closing.
        for (QComboBox* combo : findChildren<QComboBox*>()) {
            // A combo's popup is its view's parent widget, so that widget's Show and Hide events
            // mark the list opening and closing.
            if (watched != combo->view()->parentWidget()) continue;
            const ArresterInput input = *inputOf(combo);
            if (type == QEvent::Show) editing_.listShown(input);
            else editing_.listHidden(input);
            break;
        }
        return QDialog::eventFilter(watched, event);
    }
    const std::optional<ArresterInput> input = inputOf(watched);
    if (!input) return QDialog::eventFilter(watched, event);

    switch (type) {
    case QEvent::FocusIn:
        // Entering the station input resets the form only when editing_ accepts the focus-in.
        if (editing_.focusIn(*input) && *input == ArresterInput::Station) DBComboStationEnter();
        break;
    case QEvent::FocusOut: {
        // Leaving for another control of this window; a list popup, a message box or another
        // window give the focus back.
        const QWidget* now = QApplication::focusWidget();
        QComboBox* combo = widgetOf(*input);
        // Focus moving within the same combo, to its line edit or its popup, does not count as
        // leaving it.
        if (now && (now == combo || combo->isAncestorOf(now))) break;
        const bool toWindow = now && now->window() == this;
        // toWindow is false when the focus went to another window or to nothing. When editing_
        // reports checks due, they run later rather than inside this event.
        if (editing_.focusOut(*input, toWindow)) scheduleDueChecks();
        break;
    }
    case QEvent::KeyPress:
        // Keys are reported with the input they were typed into, unless the code itself is
        // updating the widgets.
        if (!updating_) editing_.keyPressed(*input, static_cast<QKeyEvent*>(event)->key());
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// --- selection chain ---

void TFormArrester::DBComboStationEnter() {
    // Nothing is reset while the serial stops the chain.
    if (!ArresterEditing::chainRuns(ComboSerial->currentText())) return;
    blankReset();
}

void TFormArrester::blankReset() {
    // For as long as quiet lives, updating_ makes the handlers triggered by the setters below
    // return at once.
    Quiet quiet(updating_);
    editing_.blankReset();
    showBound();
    setItems(ComboPos, {}, {});
    setItems(ComboPhase, {}, {});
    ComboType->setCurrentIndex(-1);
    ComboType->setEditText({});
    ComboNofPhase->setCurrentIndex(-1);
    ComboFrequency->setCurrentIndex(-1);
    const QString station = ComboStation->currentText();
    // The station text typed so far is kept while the station list is reloaded.
    frame_->guarded([&] { setItems(ComboStation, lists_->stations(), station); });
    updateDelete();
}

void TFormArrester::DBComboStationChange() {
    // Returns while updating_ is set, so the station changes made in blankReset and returnToBlank
    // do not reach this handler.
    if (updating_ || chainHalted()) return;
    Quiet quiet(updating_);
    setItems(ComboPos, {}, {});
    setItems(ComboPhase, {}, {});
    // Only a station picked from the list yields positions; a typed station gives an empty name to
    // positions().
    frame_->guarded([&] { setItems(ComboPos, lists_->positions(selectedEntry(ComboStation)), {}); });
}

void TFormArrester::DBComboPosChange() {
    if (updating_ || chainHalted()) return;
    Quiet quiet(updating_);
    // The dependent lists are emptied before the read, so none keeps entries from the previous
    // position if the read inside guarded does not complete.
    for (QComboBox* input : {ComboPhase, DBComboSystem, DBComboAID, DBComboOperating}) setItems(input, {}, {});
    frame_->guarded([&] {
        const PositionValues values = lists_->atPosition(selectedEntry(ComboStation), selectedEntry(ComboPos));
        setItems(ComboPhase, values.phases, {});
        setItems(DBComboSystem, values.sysVoltages, {});
        setItems(DBComboAID, values.arresterSerials, {});
        setItems(DBComboOperating, values.opVoltages, {});
        // The rated voltages gather over the window's life.
        QStringList rated;
        // The current rated entries are collected, merged with this position's entries, and the
        // current text is kept.
        for (int i = 0; i < DBComboRated->count(); ++i) rated << DBComboRated->itemText(i);
        setItems(DBComboRated, mergeDistinct(rated, values.ratVoltages), DBComboRated->currentText());
    });
}

void TFormArrester::DBComboPhaseChange() {
    if (updating_ || chainHalted()) return;
    Quiet quiet(updating_);
    std::optional<db::ArresterRecord> found;
    // Uses the current texts rather than selectedEntry, so typed values are looked up as well.
    frame_->guarded([&] { found = lists_->locate(ComboStation->currentText(), ComboPos->currentText(), ComboPhase->currentText()); });
    editing_.phaseChosen(found);
    if (found) {
        // captionSwitch runs right after the mode is set, so the system caption matches the
        // record's mode.
        ComboSerial->setEditText(QString::number(found->id));
        ComboType->setEditText(found->type);
        ComboNofPhase->setCurrentIndex(ArresterEditing::modeIndex(found->mode));
        captionSwitch();
        ComboFrequency->setCurrentIndex(ArresterEditing::frequencyIndex(found->frequency));
    } else {
        // With no record found, the mode returns to modeIndex(3), and the caption follows it.
        ComboNofPhase->setCurrentIndex(ArresterEditing::modeIndex(3));
        captionSwitch();
    }
    // The bound inputs show the values now pending, and Delete follows whether that record is
    // stored.
    showBound();
    updateDelete();
}

void TFormArrester::DBComboSystemChange() {
    if (updating_) return;
    captionSwitch();
}

// The caption depends only on the mode's current index.
void TFormArrester::captionSwitch() { lblSystem->setText(ArresterEditing::systemCaption(ComboNofPhase->currentIndex())); }

void TFormArrester::showBound() {
    Quiet quiet(updating_);
    for (const ArresterInputDescription& d : arresterInputs()) {
        if (!d.bound) continue;
        QComboBox* input = widgetOf(d.input);
        // Index -1 first, so the text is shown without any list entry appearing chosen.
        input->setCurrentIndex(-1);
        input->setEditText(editing_.pending().boundText(*d.bound));
    }
}

void TFormArrester::boundChosen(QComboBox* input) {
    if (updating_) return;
    // A value chosen from the list is written into the record at once.
    const ArresterInput which = *inputOf(input);
    // A refused value puts the focus back on that input.
    if (!editing_.runCheck(which, input->currentText(), *prompter())) refocus(which);
}

// Delete is enabled only when the pending record has a stored counterpart.
void TFormArrester::updateDelete() { btnDelete->setEnabled(editing_.pending().stored().has_value()); }

void TFormArrester::returnToBlank() {
    // The edit state is cleared before the widgets; blankReset then reloads the stations and shows
    // empty bound values.
    editing_.clear();
    {
        Quiet quiet(updating_);
        ComboStation->clear();
        ComboStation->setEditText({});
        ComboSerial->setEditText({});
    }
    blankReset();
}

// --- leaving fields ---

void TFormArrester::scheduleDueChecks() {
    // Checked once the focus has arrived where it went, so the message box opens over a settled
    // window; a button that needs the checks runs them itself before that.
    if (checkScheduled_) return;
    // The flag folds several focus-outs in one event-loop pass into one run; it is cleared before
    // the run, so the checks may schedule themselves again.
    checkScheduled_ = true;
    // A zero timeout runs after the events already queued, including the focus arriving at its new
    // place.
    QTimer::singleShot(0, this, [this] {
        checkScheduled_ = false;
        runDueChecks();
    });
}

bool TFormArrester::runDueChecks() {
    // Returns true when nothing is due or all checks pass. It returns false when guarded fails or
    // an input is refused, and a refused input gets the focus back; the callers stop on false.
    if (!editing_.checksDue()) return true;
    std::optional<ArresterInput> refused;
    if (!frame_->guarded([&] { refused = editing_.runDueChecks([this](ArresterInput i) { return textOf(i); }, *prompter()); }))
        return false;
    if (!refused) return true;
    refocus(*refused);
    return false;
}

void TFormArrester::refocus(ArresterInput input) {
    // OtherFocusReason marks the move as made by the code, not by the user.
    widgetOf(input)->setFocus(Qt::OtherFocusReason);
    // Also when the input had the focus all along and no focus event comes.
    editing_.focusIn(input);
}

// --- buttons and closing ---

void TFormArrester::btnSaveClick() {
    // A typed value that has not passed its leave checks stops Save before anything is stored.
    if (!runDueChecks()) return;
    runSave();
}

void TFormArrester::runSave() {
    SaveResult result{SaveOutcome::Unchanged, {}};
    // When guarded reports a failure, neither the form nor the Delete button is touched.
    if (!frame_->guarded([&] { result = rules_.save(inputs(), editing_.pending(), *prompter()); })) return;
    // Stored returns the form to blank and reloads the serials. BadValue focuses the bound input
    // of the failing field. A refused ratio shows the bound values again. A refused store focuses
    // the serial.
    switch (result.outcome) {
    case SaveOutcome::Stored:
        returnToBlank();
        frame_->guarded([&] { loadSerials(); });
        break;
    case SaveOutcome::BadValue:
        refocus(*inputOf(boundInput(*result.field)));
        break;
    case SaveOutcome::RatioRefused:
        showBound();
        break;
    case SaveOutcome::StoreRefused:
        refocus(ArresterInput::Serial);
        break;
    default:
        break;
    }
    // After any outcome, Delete follows whether the pending record is stored now.
    updateDelete();
}

void TFormArrester::btnDeleteClick() {
    if (!runDueChecks()) return;
    DeleteOutcome outcome = DeleteOutcome::Failed;
    if (!frame_->guarded([&] { outcome = rules_.remove(editing_.pending(), *prompter()); })) return;
    // The serial list keeps the deleted number until the next save.
    if (outcome == DeleteOutcome::Deleted) returnToBlank();
}

// The close goes through reject, so this button gets the same checks as any other way of closing.
void TFormArrester::Button1Click() { close(); }

void TFormArrester::reject() {
    // closing_ stops a nested reject from running while this one asks its question or saves.
    if (closing_) return;
    // However the window is closed, what the user typed passes the checks of leaving its input
    // before it can be stored; a refusal keeps the window open, with the user back in the input.
    if (!runDueChecks()) return;
    closing_ = true;
    if (editing_.pending().isPending()) {
        // Yes saves first; with either answer, whatever is still pending is then dropped.
        if (prompter()->ask(Kind::Confirmation, texts::kPostOnClose, {Button::Yes, Button::No}) == Button::Yes)
            runSave();
        // What Save did not store is lost.
        editing_.pending().cancel();
    }
    // closing_ is cleared after the dialog is rejected, so a later close runs the checks again.
    QDialog::reject();
    closing_ = false;
}

}  // namespace varnek::admin
