#pragma once

#include "app/Prompter.h"

class QWidget;

namespace varnek {

// Asks through modal message boxes owned by a window.
class MessageBoxPrompter : public Prompter {
public:
    explicit MessageBoxPrompter(QWidget* parent) : parent_(parent) {}
    Button ask(Kind kind, const QString& text, std::vector<Button> buttons) override;

private:
    QWidget* parent_;
};

}  // namespace varnek
