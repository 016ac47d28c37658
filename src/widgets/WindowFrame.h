#pragma once

#include "base/Prompter.h"
#include "widgets/AppContext.h"

#include <QObject>
#include <QPointer>
#include <QSize>

#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace varnek {

// What every window of the program shares, kept in one place so that a window adds only its own
// widgets and mappings:
//  - its questions go through one prompter factory: the context's, else message boxes owned by
//    the window (a window never drops a message for want of a factory);
//  - it is centred on its screen, frame included, the first time it shows;
//  - a failure nobody expected while it handles a user's action (the engine refusing, an analysis
//    that cannot go on) is told with the failure's own words, and the window stays usable;
//  - while long work of the window runs elsewhere, the user's input to it is held off.
class WindowFrame : public QObject {
public:
    WindowFrame(QWidget* window, const AppContext& context);

    // Asks on behalf of the window.
    std::unique_ptr<Prompter> prompter() const;
    // Runs `action`; false when it failed, which the user was told.
    bool guarded(const std::function<void()>& action) const;
    // While true, mouse, wheel and key input to the window (its menus and shortcuts included) and
    // its closing are dropped; its own message boxes and progress windows still take input.
    void holdInput(bool hold);
    bool holdingInput() const { return holding_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void centre();

    QPointer<QWidget> window_;
    const AppContext& context_;
    bool centred_ = false;
    QSize centredFrame_;
    int recentres_ = 3;
    bool holding_ = false;
};

// Makes a window with `make`, shows it modally over `owner` and destroys it when it closes. A
// window that cannot be made (its database did not open) is told instead, through the context's
// prompter on behalf of the owner.
void openModal(const AppContext& context, QWidget* owner, const std::function<std::unique_ptr<QDialog>()>& make);

}  // namespace varnek
