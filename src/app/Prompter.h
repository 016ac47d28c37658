#pragma once

#include <QString>

#include <deque>
#include <utility>
#include <vector>

namespace varnek {

// What core code needs to ask the user something. Windows pass a message-box implementation;
// tests and the command line pass a scripted one.
class Prompter {
public:
    enum class Kind { Information, Warning, Error, Confirmation };
    enum class Button { None, Ok, Cancel, Yes, No, Abort, Retry, Ignore, Add, Change };

    virtual ~Prompter() = default;

    // Shows `text` with the given buttons and returns the one chosen.
    virtual Button ask(Kind kind, const QString& text, std::vector<Button> buttons) = 0;

    void inform(const QString& text) { ask(Kind::Information, text, {Button::Ok}); }
    void warn(const QString& text) { ask(Kind::Warning, text, {Button::Ok}); }
    void error(const QString& text) { ask(Kind::Error, text, {Button::Ok}); }
};

// Answers from a script and remembers every question, for tests and the command line.
class ScriptedPrompter : public Prompter {
public:
    struct Asked {
        Kind kind;
        QString text;
        std::vector<Button> buttons;
    };

    // Answers used in order; when they run out, `fallback` is given (or the first button when
    // the fallback is not among the offered ones).
    explicit ScriptedPrompter(std::deque<Button> answers = {}, Button fallback = Button::Ok)
        : answers_(std::move(answers)), fallback_(fallback) {}

    Button ask(Kind kind, const QString& text, std::vector<Button> buttons) override {
        asked_.push_back({kind, text, buttons});
        if (!answers_.empty()) {
            Button b = answers_.front();
            answers_.pop_front();
            return b;
        }
        for (Button b : buttons)
            if (b == fallback_) return b;
        return buttons.empty() ? Button::None : buttons.front();
    }

    const std::vector<Asked>& asked() const { return asked_; }
    void clear() { asked_.clear(); }

private:
    std::deque<Button> answers_;
    Button fallback_;
    std::vector<Asked> asked_;
};

}  // namespace varnek
