#pragma once

#include <QDateEdit>

namespace varnek::analysis {

// A day box that also takes a whole day typed over it. A plain QDateEdit edits one section at a
// time: with its whole text selected the digits of the year are refused, and the "-" typed after a
// section it filled by itself moves on once more, so "2025-06-30" typed over the shown day ends
// as another day. Here typing over the whole text starts in the year, and a "-" right after a
// section filled itself is taken as the separator it is. Typing into one section and the arrow
// keys work as before.
class DayEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DayEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool movedOn_ = false;  // the last digit filled its section and the box moved to the next one
};

}  // namespace varnek::analysis
