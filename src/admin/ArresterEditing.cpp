/*
 * Holds the editing rules of the administration window's inputs, driven by one table that gives
 * each input its bound record value and says which keys, changes and leavings matter for it. The
 * window forwards key presses, changes, focus moves and list popups. These update the pending
 * record, the input the user is in, the open list and the set of due leaving checks. runDueChecks
 * later runs those checks, the current input first. A refusal puts the input back into the due set
 * and marks it as the one the focus returns to, so its next focusIn does not count as a new
 * entering.
 */
#include "admin/ArresterEditing.h"

#include "admin/AdminTexts.h"
#include "admin/ArresterTypes.h"
#include "admin/InputRules.h"

#include <QtCore/qnamespace.h>

namespace varnek::admin {

namespace {

using Button = Prompter::Button;
using Kind = Prompter::Kind;
using Input = ArresterInput;

using Field = BoundField;

//                               input                  bound                chosen key    change reports leaving
constexpr ArresterInputDescription kInputs[] = {
    {Input::Station,         std::nullopt,         false, true,  false, true,  true},
    {Input::Pos,             std::nullopt,         false, true,  false, true,  true},
    {Input::Phase,           std::nullopt,         false, true,  false, true,  true},
    {Input::NofPhase,        std::nullopt,         true,  false, true,  true,  false},
    {Input::Frequency,       std::nullopt,         true,  false, true,  true,  false},
    {Input::System,          Field::SysVoltage,    false, true,  true,  true,  true},
    {Input::Type,            std::nullopt,         false, false, true,  true,  true},
    {Input::Rated,           Field::RatVoltage,    false, true,  true,  true,  true},
    {Input::ArresterSerial,  Field::ArresterSerial, false, true, true,  true,  true},
    {Input::Operating,       Field::OpVoltage,     false, true,  true,  true,  true},
    {Input::Serial,          std::nullopt,         false, true,  false, false, false},
};

// describe() searches this table by input, so each enumerator needs a row; the count must match
// kArresterInputCount when an input is added.
static_assert(std::size(kInputs) == kArresterInputCount, "every input is described once");

// Only System, Rated, ArresterSerial and Operating have a bound field; NofPhase, Frequency and
// Serial get nullopt, so check() passes them without calling setBoundText.
std::optional<BoundField> boundField(Input input) { return describe(input).bound; }

}  // namespace

std::span<const ArresterInputDescription> arresterInputs() { return kInputs; }

// A linear search over the table rows.
const ArresterInputDescription& describe(ArresterInput input) {
    for (const ArresterInputDescription& d : kInputs)
        if (d.input == input) return d;
    // An input not found in the table gets the Station row.
    return kInputs[0];
}

// Modifiers, focus moves, Escape and Return/Enter answer false, as does any key from F1 to F35;
// every other key, e.g. Key_A or Key_Backspace, counts as editing.
bool ArresterEditing::keyEdits(int key) {
    switch (key) {
    case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt:
    case Qt::Key_Meta: case Qt::Key_AltGr: case Qt::Key_CapsLock: case Qt::Key_NumLock: case Qt::Key_Escape:
    case Qt::Key_Return: case Qt::Key_Enter:
        return false;
    default:
        return !(key >= Qt::Key_F1 && key <= Qt::Key_F35);
    }
}

bool ArresterEditing::keyPressed(Input input, int key) {
    // Both must hold: a key in NofPhase, Frequency or Type never starts an edit, and neither does
    // a Tab in Rated, because keyEdits refuses it.
    if (!describe(input).keyStartsEditing || !keyEdits(key)) return false;
    pending_.beginEdit();
    return true;
}

void ArresterEditing::changed(Input input) {
    // The check becomes due even if the input is never left; changeStartsEditing is false for
    // Station, Pos, Phase and Serial.
    if (hasLeavingCheck(input)) due_.insert(input);
    if (describe(input).changeStartsEditing) pending_.beginEdit();
}

void ArresterEditing::blankReset() {
    // A new record stays pending, its values gone with the inputs that now show nothing, so
    // closing still asks about it. An edit of a stored sensor is dropped: Save must never change a
    // sensor that is no longer shown.
    if (pending_.state() == PendingSensor::State::New) pending_.startNew();
    else pending_.clear();
}

void ArresterEditing::clear() { pending_.clear(); }

void ArresterEditing::phaseChosen(const std::optional<db::ArresterRecord>& found) {
    // Clearing first drops any pending edit of the previously shown sensor, so it is never stored
    // unchecked.
    pending_.clear();
    if (found) pending_.show(*found);
    else pending_.startNew();
}

bool ArresterEditing::focusIn(Input input) {
    // Fresh only when the focus arrives from elsewhere and not back at a refused input;
    // returningTo_ is cleared on every entering, so the return counts only once.
    const bool fresh = current_ != input && returningTo_ != input;
    returningTo_.reset();
    current_ = input;
    return fresh;
}

bool ArresterEditing::focusOut(Input input, bool toWindow) {
    // The focus goes to the input's own list, a message box or another window, and comes back.
    if (listOpen(input) || !toWindow) return false;
    // On its way back to an input whose check refused, the focus passes others unchecked.
    if (returningTo_) return false;
    // Clearing current_ lets the next focusIn of this input count as a fresh entering.
    if (current_ == input) current_.reset();
    // A real leaving only marks the check due; it runs later in runDueChecks.
    if (hasLeavingCheck(input)) due_.insert(input);
    return true;
}

void ArresterEditing::listShown(Input input) { openList_ = input; }

void ArresterEditing::listHidden(Input input) {
    if (openList_ == input) openList_.reset();
}

bool ArresterEditing::hasLeavingCheck(Input input) { return describe(input).leavingCheck; }

std::optional<Input> ArresterEditing::runDueChecks(const Texts& texts, Prompter& prompter) {
    std::vector<Input> order;
    // Example: due {Station, Rated} with current Rated gives the order Rated, Station.
    if (current_ && due_.count(*current_)) order.push_back(*current_);
    for (const ArresterInputDescription& d : kInputs)
        if (due_.count(d.input) && d.input != current_) order.push_back(d.input);
    for (Input input : order) {
        if (!runCheck(input, texts(input), prompter)) return input;
    }
    return std::nullopt;
}

bool ArresterEditing::runCheck(Input input, const QString& text, Prompter& prompter) {
    // Erased before checking, so a pass leaves the input no longer due; a refusal puts it back
    // below.
    due_.erase(input);
    if (check(input, text, prompter)) return true;
    // Still to be checked; the user goes back to it, which is no new entering.
    due_.insert(input);
    current_ = input;
    returningTo_ = input;
    return false;
}

bool ArresterEditing::check(Input input, const QString& text, Prompter& prompter) {
    switch (input) {
    case Input::Station: case Input::Pos: case Input::Phase:
        // A negative result passes; otherwise the warning is shown and the input stays due.
        if (firstRefusedCharacter(text) < 0) return true;
        prompter.warn(texts::kCharacters);
        return false;
    case Input::Type: {
        QString message;
        switch (types_.check(text, &message)) {
        case ArresterTypes::Check::Known:
            return true;
        case ArresterTypes::Check::Unknown:
            // An unknown type is refused after a message the user can only acknowledge with Ok.
            prompter.ask(Kind::Confirmation, texts::kTypeUnknown, {Button::Ok});
            return false;
        case ArresterTypes::Check::Unavailable:
            // Without manufacturer data the type cannot be checked; the user hears why.
            prompter.error(message);
            return true;
        }
        return true;
    }
    default:
        break;
    }
    if (const std::optional<BoundField> field = boundField(input)) {
        // setBoundText returns an error message when it refuses the text; the message is shown and
        // the input stays due.
        if (std::optional<QString> error = pending_.setBoundText(*field, text)) {
            prompter.error(*error);
            return false;
        }
    }
    return true;
}

QString ArresterEditing::systemCaption(int modeIndex) {
    // Index 0 (3-phase) gives phase-phase; 1 and -1 (no choice) give phase-ground.
    return modeIndex == 0 ? QStringLiteral("System voltage phase-phase (kVrms)")
                          : QStringLiteral("System voltage phase-ground (kVrms)");
}

}  // namespace varnek::admin
