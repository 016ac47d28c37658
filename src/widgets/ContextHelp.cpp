#include "widgets/ContextHelp.h"

#include "widgets/AppContext.h"
#include "widgets/Formabout.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHash>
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
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        QWidget* focus = QApplication::focusWidget();
        const QWidget* from = (focus && window_->isAncestorOf(focus)) ? focus : window_;
        const int topic = helpContextOf(from);
        if (topic > 0 && context_.openHelp) context_.openHelp(window_, topic);
        return true;
    }

private:
    QWidget* window_;
    const AppContext& context_;
};

// F1 on a highlighted menu item opens the item's context (or its window's). An open menu is a
// popup window of its own that takes every key, so neither the window's F1 shortcut nor its key
// filter would see the key: one filter on the application watches the menus of every window
// that registered here.
class MenuItemF1 : public QObject {
public:
    static MenuItemF1& instance() {
        static auto* filter = [] {
            auto* f = new MenuItemF1(qApp);
            qApp->installEventFilter(f);
            return f;
        }();
        return *filter;
    }

    void watch(QWidget* window, const AppContext& context) {
        if (windows_.contains(window)) return;
        windows_.insert(window, &context);
        connect(window, &QObject::destroyed, this, [this, window] { windows_.remove(window); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
        QAction* item = menu->activeAction();
        QWidget* window = ownerWindow(menu);
        const auto it = windows_.constFind(window);
        if (!item || it == windows_.constEnd()) return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        const QVariant own = item->property(kProperty);
        const int topic = own.isValid() && own.toInt() > 0 ? own.toInt() : helpContextOf(window);
        if (topic > 0 && it.value()->openHelp) {
            // The menu closes first, as it would for any choice made in it.
            for (QWidget* w = menu; qobject_cast<QMenu*>(w); w = w->parentWidget()) static_cast<QMenu*>(w)->close();
            it.value()->openHelp(window, topic);
        }
        return true;
    }

private:
    explicit MenuItemF1(QObject* parent) : QObject(parent) {}

    // The window whose menu bar (or context menu) the menu belongs to.
    static QWidget* ownerWindow(QMenu* menu) {
        QWidget* w = menu;
        while (qobject_cast<QMenu*>(w)) w = w->parentWidget();
        return w ? w->window() : nullptr;
    }

    QHash<QWidget*, const AppContext*> windows_;
};

// Filters see key events of every child; installing on the window alone would miss keys that
// go to a focused child first.
void installRecursively(QWidget* widget, QObject* filter) {
    widget->installEventFilter(filter);
    for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(filter);
}

}  // namespace

void setHelpContext(QWidget* widget, int context) { widget->setProperty(kProperty, context); }

int helpContextOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kProperty);
        if (v.isValid() && v.toInt() > 0) return v.toInt();
        if (w->isWindow()) break;
    }
    return 0;
}

void installF1Help(QWidget* window, const AppContext& context) {
    installRecursively(window, new F1Filter(window, context));
    MenuItemF1::instance().watch(window, context);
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
    QObject::connect(show, &QAction::triggered, window, [window, &context, windowContext] {
        if (context.openHelp) context.openHelp(window, windowContext);
    });
    MenuItemF1::instance().watch(window, context);
}

}  // namespace varnek
