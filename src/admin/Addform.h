#pragma once

#include "base/Prompter.h"

#include <QDialog>

class QPushButton;

namespace varnek::admin {

// The question whether a changed sensor is stored as a new sensor or replaces the shown one.
class TFormAdd : public QDialog {
    Q_OBJECT
public:
    explicit TFormAdd(QWidget* owner);

    // Shows the question modally; closing the window by its frame counts as "Cancel".
    Prompter::Button ask();

    QPushButton* btnAdd = nullptr;
    QPushButton* btnChange = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    Prompter::Button answer_ = Prompter::Button::Cancel;
};

}  // namespace varnek::admin
