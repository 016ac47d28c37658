#pragma once

#include "admin/PendingSensor.h"
#include "base/Prompter.h"

#include <QString>

#include <functional>
#include <optional>
#include <set>
#include <span>

namespace varnek::admin {

class ArresterTypes;

// The inputs of the administration window, in screen order.
enum class ArresterInput {
    Station,
    Pos,
    Phase,
    NofPhase,
    Frequency,
    System,
    Type,
    Rated,
    ArresterSerial,
    Operating,
    Serial,
};
inline constexpr std::size_t kArresterInputCount = 11;

// One input of the administration window, described once: its screen order, the record value it
// binds, the events the window forwards for it and its leaving check all follow from this.
struct ArresterInputDescription {
    ArresterInput input;
    std::optional<BoundField> bound;  // the record value it edits in place
    bool chosen;                      // a fixed list the user chooses from; else the user types into it
    bool keyStartsEditing;            // a key typed into it starts editing the record
    // A change of it starts editing the record; station, position and phase changes are steps of
    // the selection chain instead.
    bool changeStartsEditing;
    bool reportsChanges;  // its changes are told to the editing rules
    bool leavingCheck;    // leaving it runs its check
};

// Every input, in screen order.
std::span<const ArresterInputDescription> arresterInputs();
const ArresterInputDescription& describe(ArresterInput input);

// What the administration window's inputs do while the user edits: which keys and changes start
// editing, when the focus really enters or leaves an input, which leaving checks are due and what
// they refuse, and the pending record with its four states (Blank, Showing, Editing, New).
//
// The window forwards its focus, key, change and list events and maps the answers to its widgets.
// A list's own popup is part of its input: opening and closing it neither leaves nor enters the
// input. A check refused sends the user back to the input without counting as a new entering.
class ArresterEditing {
public:
    using Texts = std::function<QString(ArresterInput)>;

    // `types` answers the type check; it must outlive this object.
    explicit ArresterEditing(const ArresterTypes& types) : types_(types) {}

    PendingSensor& pending() { return pending_; }
    const PendingSensor& pending() const { return pending_; }
    PendingSensor::State state() const { return pending_.state(); }

    // --- starting to edit ---

    // A key that changes text; keys that move the focus, close a list or ask for help do not.
    static bool keyEdits(int key);
    // A user's key press in `input`. Returns whether it started (or continues) an edit.
    bool keyPressed(ArresterInput input, int key);
    // A user's change of `input`'s text or choice (not one the window made itself).
    void changed(ArresterInput input);

    // --- the selection chain ---

    // The chain stands still while the serial-number field holds text.
    static bool chainRuns(const QString& serialText) { return serialText.isEmpty(); }
    // Entering the station field reset the window: a new record stays new but loses its values,
    // an edit of a stored sensor is dropped.
    void blankReset();
    // Nothing shown, nothing pending (after Save, Delete or Import).
    void clear();
    // The phase chose `found` (or nothing): it is shown, or a new record starts. A change still
    // pending is dropped, never stored unchecked.
    void phaseChosen(const std::optional<db::ArresterRecord>& found);

    // --- focus ---

    // The focus went into `input`. True when this is a new entering: not a return from the
    // input's own list, from a message box or from a refused leaving check.
    bool focusIn(ArresterInput input);
    // The focus left `input`. `toWindow` says that it went to another control of the window
    // (not to a list popup, a message box or another window, from which it comes back).
    // Returns true when this is a real leaving, which makes the input's leaving check due.
    bool focusOut(ArresterInput input, bool toWindow);
    void listShown(ArresterInput input);
    void listHidden(ArresterInput input);
    bool listOpen(ArresterInput input) const { return openList_ == input; }
    // The input the user is in, as far as the window's inputs go.
    std::optional<ArresterInput> current() const { return current_; }

    // --- leaving checks ---

    // Whether `input` has a leaving check at all.
    static bool hasLeavingCheck(ArresterInput input);
    // Whether a leaving check waits to run.
    bool checksDue() const { return !due_.empty(); }
    // Runs every due check: of the inputs left, and of every input changed since its check last
    // passed (an input can be changed and never left, as when the window is closed from the
    // title bar). The input the user is in goes first, then screen order. Stops at the first
    // refusal and returns that input; the user goes back to it.
    std::optional<ArresterInput> runDueChecks(const Texts& texts, Prompter& prompter);
    // Runs the check of `input` alone (a choice from a value list is a leaving of sorts).
    bool runCheck(ArresterInput input, const QString& text, Prompter& prompter);

    // --- the choices of the fixed lists ---

    // "3-phase" (index 0) for mode 3, "1-phase" (index 1) otherwise; -1 shows no choice.
    static int modeIndex(int mode) { return mode == 3 ? 0 : 1; }
    // 1 for "1-phase", 3 otherwise (also for no choice).
    static int modeOfIndex(int index) { return index == 1 ? 1 : 3; }
    // "50" (index 0) for 50 Hz, "60" (index 1) otherwise.
    static int frequencyIndex(int frequency) { return frequency == 50 ? 0 : 1; }
    // 60 for "60", 50 otherwise (also for no choice).
    static int frequencyOfIndex(int index) { return index == 1 ? 60 : 50; }
    // The system-voltage caption for the chosen number of phases.
    static QString systemCaption(int modeIndex);

private:
    bool check(ArresterInput input, const QString& text, Prompter& prompter);

    const ArresterTypes& types_;
    PendingSensor pending_;
    std::optional<ArresterInput> current_;
    std::optional<ArresterInput> openList_;
    // The input a refused check sends the user back to.
    std::optional<ArresterInput> returningTo_;
    // Inputs whose leaving check waits to run.
    std::set<ArresterInput> due_;
};

}  // namespace varnek::admin
