#pragma once

namespace varnek::setup {

// What the setup dialogue remembers between windows: the index of the next entry to send. It
// advances with every acknowledged entry and returns to 0 only when a transfer completes, so a
// transfer that broke off goes on from the entry that was not acknowledged the next time the
// list is sent, even from a window opened afresh. The program keeps one for its lifetime and
// hands it to every setup window it opens.
class SetupTransferState {
public:
    int entryPosition() const { return entryPosition_; }
    void setEntryPosition(int position) { entryPosition_ = position; }

private:
    int entryPosition_ = 0;
};

}  // namespace varnek::setup
