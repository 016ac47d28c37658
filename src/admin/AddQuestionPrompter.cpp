#include "admin/AddQuestionPrompter.h"

#include "admin/Addform.h"

namespace varnek::admin {

Prompter::Button AddQuestionPrompter::answer(const Question& question) {
    if (question.buttons == std::vector<Button>{Button::Add, Button::Change, Button::Cancel}) {
        // A new dialog for each question, gone after it.
        TFormAdd question(owner_);
        return question.ask();
    }
    return next_ ? next_->answer(question) : Button::None;
}

}  // namespace varnek::admin
