/*
 * Ties widgets to help topics and opens help for them. A topic is a positive int property, looked
 * up from a widget through its parents as far as its window. installF1Help puts one window-owned
 * filter on the window and its children so that F1 opens the focused widget's topic; addHelpMenu
 * adds an About box and a Show help item for the window's own topic.
 */
#include "app/ContextHelp.h"

#include "app/AppContext.h"
#include "app/Formabout.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace varnek {

namespace {

constexpr const char* kProperty = "helpContext";

class F1Filter : public QObject {
public:
    F1Filter(QWidget* window, const AppContext& context) : QObject(window), window_(window), context_(context) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return QObject::eventFilter(watched, event);
        // Accepting the override makes Qt deliver F1 as a key press instead of firing a shortcut,
        // such as the help menu's F1, so the focused widget's topic is used.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        QWidget* focus = QApplication::focusWidget();
        // If the focus is in another window, this window's own topic is used instead.
        const QWidget* from = (focus && window_->isAncestorOf(focus)) ? focus : window_;
        const int topic = helpContextOf(from);
        if (topic > 0 && context_.openHelp) context_.openHelp(window_, topic);
        return true;
    }

private:
    QWidget* window_;
    const AppContext& context_;
};

// Filters see key events of every child; installing on the window alone would miss keys that
// go to a focused child first.
void installRecursively(QWidget* widget, QObject* filter) {
    widget->installEventFilter(filter);
    // Only children that exist at this call are covered; widgets created later get no filter.
    for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(filter);
}

}  // namespace

void setHelpContext(QWidget* widget, int context) { widget->setProperty(kProperty, context); }

int helpContextOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kProperty);
        if (v.isValid() && v.toInt() > 0) return v.toInt();
        // The walk stops at the window, so a dialog never takes a topic from the window that owns
        // it.
        if (w->isWindow()) break;
    }
    return 0;
}

void installF1Help(QWidget* window, const AppContext& context) {
    installRecursively(window, new F1Filter(window, context));
}

void addHelpMenu(QMenuBar* menuBar, QWidget* window, const AppContext& context, int windowContext,
                 const QString& aboutCaption) {
    QMenu* help = menuBar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("menuHelp"));
    QAction* about = help->addAction(aboutCaption);
    about->setObjectName(QStringLiteral("About1"));
    QObject::connect(about, &QAction::triggered, window, [window] {
        TAboutForm box(window);
        box.exec();
    });
    QAction* show = help->addAction(QStringLiteral("&Show help"));
    show->setObjectName(QStringLiteral("Help2"));
    show->setShortcut(QKeySequence(Qt::Key_F1));
    show->setShortcutContext(Qt::WindowShortcut);
    window->addAction(show);
    // The context is captured by reference and must outlive the window.
    QObject::connect(show, &QAction::triggered, window, [window, &context, windowContext] {
        if (context.openHelp) context.openHelp(window, windowContext);
    });
}

}  // namespace varnek
