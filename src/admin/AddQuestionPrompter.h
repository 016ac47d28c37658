#pragma once

#include "base/Prompter.h"

#include <memory>

class QWidget;

namespace varnek::admin {

// Asks the add-or-change question (buttons Add, Change, Cancel) with the dialog TFormAdd and
// passes every other question on.
class AddQuestionPrompter : public Prompter {
public:
    AddQuestionPrompter(std::unique_ptr<Prompter> next, QWidget* owner) : next_(std::move(next)), owner_(owner) {}

    Button answer(const Question& question) override;

private:
    std::unique_ptr<Prompter> next_;
    QWidget* owner_;
};

}  // namespace varnek::admin
