#include "widgets/WindowFrame.h"

#include "widgets/MessageBoxPrompter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QScreen>
#include <QWidget>

#include <exception>

namespace varnek {

namespace {

std::unique_ptr<Prompter> prompterOf(const AppContext& context, QWidget* parent) {
    if (context.makePrompter) return context.makePrompter(parent);
    return std::make_unique<MessageBoxPrompter>(parent, context.openHelp);
}

bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

}  // namespace

WindowFrame::WindowFrame(QWidget* window, const AppContext& context) : QObject(window), window_(window), context_(context) {
    window->installEventFilter(this);
}

std::unique_ptr<Prompter> WindowFrame::prompter() const { return prompterOf(context_, window_); }

bool WindowFrame::guarded(const std::function<void()>& action) const {
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        prompter()->error(QString::fromUtf8(e.what()));
    }
    return false;
}

void WindowFrame::holdInput(bool hold) {
    if (hold == holding_) return;
    holding_ = hold;
    if (hold)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool WindowFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Show && !centred_) {
        centred_ = true;
        centre();
    }
    // A window manager adds its frame only after the window is mapped: while the frame's size is
    // not the one it was centred with, it is centred again, so that the title bar counts too. A
    // window the user drags keeps its frame's size and stays where it is put.
    if (watched == window_ && recentres_ > 0 && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        window_->frameGeometry().size() != centredFrame_) {
        --recentres_;
        centre();
    }
    if (!holding_ || window_ == nullptr || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != window_) return false;
    // A shortcut is offered to the focus widget before it triggers: taking the offer keeps the
    // menus' keys quiet too.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (!isUserInput(event->type())) return false;
    if (event->type() == QEvent::Close) event->ignore();
    return true;
}

void WindowFrame::centre() {
    if (window_ == nullptr) return;
    if (const QScreen* s = window_->screen()) {
        QRect frame = window_->frameGeometry();
        centredFrame_ = frame.size();
        frame.moveCenter(s->availableGeometry().center());
        window_->move(frame.topLeft());
    }
}

void openModal(const AppContext& context, QWidget* owner, const std::function<std::unique_ptr<QDialog>()>& make) {
    std::unique_ptr<QDialog> window;
    try {
        window = make();
    } catch (const std::exception& e) {
        prompterOf(context, owner)->error(QString::fromUtf8(e.what()));
        return;
    }
    if (window) window->exec();
}

}  // namespace varnek
