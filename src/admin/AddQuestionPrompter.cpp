#include "admin/AddQuestionPrompter.h"

#include "admin/Addform.h"

namespace varnek::admin {

Prompter::Button AddQuestionPrompter::ask(Kind kind, const QString& text, std::vector<Button> buttons) {
    if (buttons == std::vector<Button>{Button::Add, Button::Change, Button::Cancel}) {
        // A new dialog for each question, gone after it.
        TFormAdd question(owner_);
        return question.ask();
    }
    return next_ ? next_->ask(kind, text, std::move(buttons)) : Button::None;
}

}  // namespace varnek::admin
