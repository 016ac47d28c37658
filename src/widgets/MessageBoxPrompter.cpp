#include "widgets/MessageBoxPrompter.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include <map>

namespace varnek {

namespace {

// Watches a box for the keys and closes Qt handles on its own: F1 opens the question's topic,
// and, when the question wants a close told apart from its buttons, Esc and the title bar
// close the box without pressing any (Qt would press a lone OK for them).
class BoxKeys : public QObject {
public:
    BoxKeys(QMessageBox& box, int helpTopic, bool tellCloseApart, const MessageBoxPrompter::HelpOpener& openHelp)
        : box_(box), helpTopic_(helpTopic), tellCloseApart_(tellCloseApart), openHelp_(openHelp) {}

    bool closedOtherwise() const { return closedOtherwise_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &box_) return false;
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier && helpTopic_ > 0 && openHelp_) {
                openHelp_(&box_, helpTopic_);
                return true;
            }
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && tellCloseApart_) {
                closedOtherwise_ = true;
                box_.done(QDialog::Rejected);
                return true;
            }
        } else if (event->type() == QEvent::Close && tellCloseApart_ && !box_.clickedButton()) {
            // Qt's own handling would press a lone OK for the close; accepted here, the box just
            // goes (and its exec() returns) with no button pressed.
            closedOtherwise_ = true;
            event->accept();
            return true;
        }
        return false;
    }

private:
    QMessageBox& box_;
    int helpTopic_;
    bool tellCloseApart_;
    const MessageBoxPrompter::HelpOpener& openHelp_;
    bool closedOtherwise_ = false;
};

}  // namespace

Prompter::Button MessageBoxPrompter::answer(const Question& question) {
    QMessageBox box(parent_);
    box.setWindowTitle(QStringLiteral("VARNEK II"));
    switch (question.kind) {
    case Kind::Information: box.setIcon(QMessageBox::Information); break;
    case Kind::Warning: box.setIcon(QMessageBox::Warning); break;
    case Kind::Error: box.setIcon(QMessageBox::Critical); break;
    case Kind::Confirmation: box.setIcon(QMessageBox::Question); break;
    case Kind::Plain: box.setIcon(QMessageBox::NoIcon); break;
    }
    box.setText(question.text);
    std::map<QAbstractButton*, Button> chosen;
    std::map<Button, QPushButton*> shown;
    for (Button b : question.buttons) {
        QPushButton* button = nullptr;
        switch (b) {
        case Button::Ok: button = box.addButton(QMessageBox::Ok); break;
        case Button::Cancel: button = box.addButton(QMessageBox::Cancel); break;
        case Button::Yes: button = box.addButton(QMessageBox::Yes); break;
        case Button::No: button = box.addButton(QMessageBox::No); break;
        case Button::Abort: button = box.addButton(QMessageBox::Abort); break;
        case Button::Retry: button = box.addButton(QMessageBox::Retry); break;
        case Button::Ignore: button = box.addButton(QMessageBox::Ignore); break;
        case Button::Add: button = box.addButton(QStringLiteral("Add"), QMessageBox::AcceptRole); break;
        case Button::Change: button = box.addButton(QStringLiteral("Change"), QMessageBox::AcceptRole); break;
        case Button::None: break;
        }
        if (button) {
            chosen[button] = b;
            shown[b] = button;
        }
    }
    const Options& options = question.options;
    if (const auto it = shown.find(options.defaultButton); it != shown.end()) box.setDefaultButton(it->second);
    bool tellCloseApart = false;
    if (options.escapeButton) {
        if (const auto it = shown.find(*options.escapeButton); it != shown.end())
            box.setEscapeButton(it->second);
        else
            tellCloseApart = true;
    }
    BoxKeys keys(box, options.helpTopic, tellCloseApart, openHelp_);
    box.installEventFilter(&keys);
    box.exec();
    if (keys.closedOtherwise()) return closedAnswer(question);
    const auto it = chosen.find(box.clickedButton());
    if (it != chosen.end()) return it->second;
    // Closed with Escape or the title bar and no button took it.
    return closedAnswer(question);
}

}  // namespace varnek
