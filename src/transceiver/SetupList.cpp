#include "transceiver/SetupList.h"

#include "transceiver/SetupTexts.h"

#include <algorithm>
#include <functional>

namespace varnek::setup {

bool SetupList::isFull() const { return count() >= kMaxEntries; }

void SetupList::append(const QString& staPosPha, const QString& entryText) {
    shown_ << staPosPha;
    entries_ << entryText;
}

void SetupList::remove(std::vector<int> rows) {
    // From the bottom up, so the rows still to go keep their numbers.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows) {
        if (row < 0 || row >= count()) continue;
        shown_.removeAt(row);
        entries_.removeAt(row);
    }
}

void SetupList::clear() {
    shown_.clear();
    entries_.clear();
}

}  // namespace varnek::setup
