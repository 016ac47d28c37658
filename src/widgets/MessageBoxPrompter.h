#pragma once

#include "base/Prompter.h"

#include <functional>

class QWidget;

namespace varnek {

// Asks through modal message boxes owned by a window. F1 in a box whose question names a help
// topic opens it through `openHelp` (given the box as the parent).
class MessageBoxPrompter : public Prompter {
public:
    using HelpOpener = std::function<void(QWidget* parent, int context)>;

    explicit MessageBoxPrompter(QWidget* parent, HelpOpener openHelp = {})
        : parent_(parent), openHelp_(std::move(openHelp)) {}
    Button answer(const Question& question) override;

private:
    QWidget* parent_;
    HelpOpener openHelp_;
};

}  // namespace varnek
