#pragma once

#include <QStringList>

#include <vector>

namespace varnek::setup {

// The setup list: two parallel lists of the same length and order, the station identification
// each entry shows and the entry text that is sent. The same arrester may be on it more than
// once. At most kMaxEntries (SetupTexts.h); SetupSession refuses more before it appends.
class SetupList {
public:
    int count() const { return static_cast<int>(entries_.size()); }
    bool isFull() const;
    const QStringList& shown() const { return shown_; }
    const QStringList& entries() const { return entries_; }

    void append(const QString& staPosPha, const QString& entryText);
    // Removes the entries whose rows are given, in any order; rows outside the list are ignored.
    void remove(std::vector<int> rows);
    void clear();

private:
    QStringList shown_;
    QStringList entries_;
};

}  // namespace varnek::setup
