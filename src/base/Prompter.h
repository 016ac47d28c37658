#pragma once

#include <QString>

#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace varnek {

// What core code needs to ask the user something. Windows pass a message-box implementation;
// tests and the command line pass a scripted one.
class Prompter {
public:
    // Plain: a message without an icon.
    enum class Kind { Information, Warning, Error, Confirmation, Plain };
    enum class Button { None, Ok, Cancel, Yes, No, Abort, Retry, Ignore, Add, Change };

    // How a question behaves besides its text and buttons. The defaults give the usual box.
    struct Options {
        // The button Enter presses; None leaves the choice to the box.
        Button defaultButton = Button::None;
        // The answer when the box is closed with Esc or its title bar. Unset: the cancelling
        // button (Cancel, else No), else the first one. Button::None tells such a close apart
        // from every button, even from a lone OK.
        std::optional<Button> escapeButton = std::nullopt;
        // The help context F1 opens while the box is shown; 0 for none.
        int helpTopic = 0;
    };

    struct Question {
        Kind kind = Kind::Information;
        QString text;
        std::vector<Button> buttons;
        Options options;
    };

    virtual ~Prompter() = default;

    // Shows `text` with the given buttons and returns the one chosen (Button::None when the box
    // was closed another way and the options ask for that to be told apart).
    Button ask(Kind kind, const QString& text, std::vector<Button> buttons, const Options& options) {
        return answer(Question{kind, text, std::move(buttons), options});
    }
    Button ask(Kind kind, const QString& text, std::vector<Button> buttons) {
        return answer(Question{kind, text, std::move(buttons), Options()});
    }

    void inform(const QString& text) { ask(Kind::Information, text, {Button::Ok}); }
    void warn(const QString& text) { ask(Kind::Warning, text, {Button::Ok}); }
    void error(const QString& text) { ask(Kind::Error, text, {Button::Ok}); }

    // What implementations provide; callers use ask().
    virtual Button answer(const Question& question) = 0;

    // The answer of a box closed with Esc or its title bar, as Options::escapeButton describes.
    static Button closedAnswer(const Question& question) {
        if (question.options.escapeButton) return *question.options.escapeButton;
        for (Button b : question.buttons)
            if (b == Button::Cancel || b == Button::No) return b;
        return question.buttons.empty() ? Button::None : question.buttons.front();
    }
};

// Answers from a script and remembers every question, for tests and the command line.
class ScriptedPrompter : public Prompter {
public:
    using Asked = Question;

    // Answers used in order; when they run out, `fallback` is given (or the first button when
    // the fallback is not among the offered ones).
    explicit ScriptedPrompter(std::deque<Button> answers = {}, Button fallback = Button::Ok)
        : answers_(std::move(answers)), fallback_(fallback) {}

    Button answer(const Question& question) override {
        asked_.push_back(question);
        if (!answers_.empty()) {
            Button b = answers_.front();
            answers_.pop_front();
            return b;
        }
        for (Button b : question.buttons)
            if (b == fallback_) return b;
        return question.buttons.empty() ? Button::None : question.buttons.front();
    }

    const std::vector<Asked>& asked() const { return asked_; }
    void clear() { asked_.clear(); }

private:
    std::deque<Button> answers_;
    Button fallback_;
    std::vector<Asked> asked_;
};

}  // namespace varnek
