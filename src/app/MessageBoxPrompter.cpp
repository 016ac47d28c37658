/*
 * Turns a Prompter question into a modal message box. The kind picks the icon, each requested
 * button is added and mapped back to its value, and the value of the clicked button is returned.
 */
#include "app/MessageBoxPrompter.h"

#include <QMessageBox>
#include <QPushButton>

#include <map>

namespace varnek {

Prompter::Button MessageBoxPrompter::ask(Kind kind, const QString& text, std::vector<Button> buttons) {
    QMessageBox box(parent_);
    box.setWindowTitle(QStringLiteral("VARNEK II"));
    switch (kind) {
    case Kind::Information: box.setIcon(QMessageBox::Information); break;
    case Kind::Warning: box.setIcon(QMessageBox::Warning); break;
    case Kind::Error: box.setIcon(QMessageBox::Critical); break;
    case Kind::Confirmation: box.setIcon(QMessageBox::Question); break;
    }
    box.setText(text);
    // Maps the box's button objects back to the requested values; None adds no button, and a
    // repeated value adds a second button with the same value.
    std::map<QAbstractButton*, Button> chosen;
    for (Button b : buttons) {
        QAbstractButton* button = nullptr;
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
        if (button) chosen[button] = b;
    }
    box.exec();
    // clickedButton finds no entry in the map when the box was closed without a requested button.
    const auto it = chosen.find(box.clickedButton());
    if (it != chosen.end()) return it->second;
    // Closed with Escape or the title bar: the cancelling button if there is one.
    for (Button b : buttons)
        if (b == Button::Cancel || b == Button::No) return b;
    // Without a Cancel or No button, the first requested button counts as chosen, and with no
    // buttons the answer is None: {Yes, No} closed with Escape gives No.
    return buttons.empty() ? Button::None : buttons.front();
}

}  // namespace varnek
