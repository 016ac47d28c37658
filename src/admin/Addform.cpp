/*
 * Builds the add-or-change question as a modal dialog with two lines of text and three buttons,
 * and hands back the button the user picked. The constructor lays out the widgets and connects
 * each button so that a click stores its matching Prompter::Button in answer_ and accepts the
 * dialog. ask() resets answer_ to Cancel, runs exec() until the dialog closes, then returns
 * answer_.
 */
#include "admin/Addform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnek::admin {

// The frame gets only a title and a close button; the fixed-size hint and SetFixedSize below keep
// the window at the size of its layout.
TFormAdd::TFormAdd(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FormAdd"));
    setWindowTitle(QStringLiteral("Information"));

    auto* line1 = new QLabel(QStringLiteral("Do you want to add a new sensor or "), this);
    line1->setObjectName(QStringLiteral("Label1"));
    auto* line2 = new QLabel(QStringLiteral("change an existing sensor?"), this);
    line2->setObjectName(QStringLiteral("Label2"));

    btnAdd = new QPushButton(QStringLiteral("Add"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnChange = new QPushButton(QStringLiteral("Change"), this);
    btnChange->setObjectName(QStringLiteral("btnChange"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Nothing happens on Return alone: the user picks one of the three on purpose.
    for (QPushButton* b : {btnAdd, btnChange, btnCancel}) {
        b->setAutoDefault(false);
        // The three buttons share a minimum width of 80 so that short captions do not shrink them.
        b->setMinimumWidth(80);
    }

    auto* buttons = new QHBoxLayout;
    // A stretch on each side centres the row of buttons.
    buttons->addStretch();
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnChange);
    buttons->addWidget(btnCancel);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addWidget(line1);
    layout->addWidget(line2);
    layout->addSpacing(16);
    layout->addLayout(buttons);
    // SetFixedSize sizes the dialog to its layout's size hint and stops the user from resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Each slot captures its own button value, so one helper serves all three connections;
    // accept() ends the running exec().
    const auto answerWith = [this](Prompter::Button b) {
        return [this, b] {
            answer_ = b;
            accept();
        };
    };
    connect(btnAdd, &QPushButton::clicked, this, answerWith(Prompter::Button::Add));
    connect(btnChange, &QPushButton::clicked, this, answerWith(Prompter::Button::Change));
    connect(btnCancel, &QPushButton::clicked, this, answerWith(Prompter::Button::Cancel));
}

Prompter::Button TFormAdd::ask() {
    // The reset makes every call start at Cancel, because Escape or the close button reject the
    // dialog without touching answer_.
    answer_ = Prompter::Button::Cancel;
    exec();
    return answer_;
}

}  // namespace varnek::admin
