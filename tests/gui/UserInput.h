#pragma once

// What a user can do to a window, and nothing more.
//
// Every click goes to a point of the screen and is delivered to whatever window and widget is
// there, as the window system would deliver it: a panel that covers a menu bar takes the click.
// Lists are opened and an entry clicked in their popup, menus are opened on the bar, keys go to
// the window that has the keyboard, questions are answered with the buttons of the real message
// box.
//
// Offscreen the input enters Qt where the platform's own input enters (QWindow level, so Qt's
// hit test, popup and shortcut handling all run). Under tests/gui/run-under-wm.sh
// (VARNEK_REAL_INPUT=1, platform xcb) the same calls send real X input with xdotool, and the
// window manager decides activation and focus.

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <deque>
#include <functional>

namespace varnek::testing::user {

inline bool realInput() {
    static const bool real = qEnvironmentVariableIsSet("VARNEK_REAL_INPUT") &&
                             QGuiApplication::platformName() == QLatin1String("xcb");
    return real;
}

// Offscreen there is no window manager: when a message box or dialog closes, nothing gives the
// keyboard back to the window below it. Do what a window manager does: activate the modal window
// that is left, or the one window that is shown.
inline void activateAsAWindowManagerWould() {
    if (realInput() || QGuiApplication::focusWindow() || QApplication::activePopupWidget()) return;
    QWidget* target = QApplication::activeModalWidget();
    if (!target) {
        int shown = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) continue;
            target = w;
            ++shown;
        }
        if (shown != 1) return;
    }
    target->activateWindow();
    QCoreApplication::processEvents();
}

// Lets the events that an action caused arrive and run. Real X input travels through the server
// first.
inline void settle() {
    if (realInput()) QTest::qWait(120);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    activateAsAWindowManagerWould();
}

inline bool xdotool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(10000)) return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline QString plain(QString text) {
    // "&Report" and "Report" are the same words to a user; "&&" is a literal ampersand.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    const int tab = text.indexOf(QLatin1Char('\t'));
    return tab >= 0 ? text.left(tab) : text;
}

// Shows a window and waits until it has the keyboard, as after the user opened it.
inline bool showActive(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
    const bool active = QTest::qWaitForWindowActive(window, 5000);
    settle();
    return active;
}

// --- mouse ---------------------------------------------------------------------------------

// The window that gets a click at a point of the screen: the open popup takes every click (Qt
// closes it when the click is outside), otherwise the top-level window under the point.
inline QWindow* windowAt(QPoint global) {
    if (QWidget* popup = QApplication::activePopupWidget()) return popup->windowHandle();
    return QGuiApplication::topLevelAt(global);
}

enum class Clicks { Single, Double };

inline bool clickAtGlobal(QPoint global, Qt::MouseButton button = Qt::LeftButton,
                          Qt::KeyboardModifiers modifiers = Qt::NoModifier, Clicks clicks = Clicks::Single) {
    if (realInput()) {
        const QString b = button == Qt::RightButton ? QStringLiteral("3") : QStringLiteral("1");
        // No --sync: it waits for the pointer to move, forever when it is already there.
        QStringList args{QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())};
        bool ok = xdotool(args);
        QTest::qWait(40);
        QStringList down, up;
        if (modifiers & Qt::ShiftModifier) down << QStringLiteral("shift");
        if (modifiers & Qt::ControlModifier) down << QStringLiteral("ctrl");
        if (!down.isEmpty()) ok = ok && xdotool(QStringList{QStringLiteral("keydown")} << down.join(QLatin1Char('+')));
        QStringList click{QStringLiteral("click")};
        if (clicks == Clicks::Double) click << QStringLiteral("--repeat") << QStringLiteral("2") << QStringLiteral("--delay")
                                            << QStringLiteral("80");
        click << b;
        ok = ok && xdotool(click);
        if (!down.isEmpty()) ok = ok && xdotool(QStringList{QStringLiteral("keyup")} << down.join(QLatin1Char('+')));
        settle();
        return ok;
    }
    QWindow* window = windowAt(global);
    if (!window) {
        qWarning("click at (%d, %d) hits no window", global.x(), global.y());
        return false;
    }
    const QPoint local = window->mapFromGlobal(global);
    QTest::mouseMove(window, local);
    if (clicks == Clicks::Double)
        QTest::mouseDClick(window, button, modifiers, local);
    else
        QTest::mouseClick(window, button, modifiers, local);
    settle();
    return true;
}

// A click at `local` in `widget`'s coordinates (its centre by default). Whatever the window shows
// at that point gets it; `widget` only names the place.
inline bool click(QWidget* widget, QPoint local = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    if (local == QPoint(-1, -1)) local = widget->rect().center();
    return clickAtGlobal(widget->mapToGlobal(local), button, modifiers);
}

inline bool doubleClick(QWidget* widget, QPoint local = QPoint(-1, -1)) {
    if (local == QPoint(-1, -1)) local = widget->rect().center();
    return clickAtGlobal(widget->mapToGlobal(local), Qt::LeftButton, Qt::NoModifier, Clicks::Double);
}

// The widget that a click at the centre of `widget` would reach (for asserting what covers what).
inline QWidget* widgetAtCentreOf(QWidget* widget) {
    return QApplication::widgetAt(widget->mapToGlobal(widget->rect().center()));
}

// --- keyboard ------------------------------------------------------------------------------

inline QString xdotoolKeyName(int key) {
    switch (key) {
    case Qt::Key_Escape: return QStringLiteral("Escape");
    case Qt::Key_Return: return QStringLiteral("Return");
    case Qt::Key_Enter: return QStringLiteral("KP_Enter");
    case Qt::Key_Tab: return QStringLiteral("Tab");
    case Qt::Key_Backtab: return QStringLiteral("shift+Tab");
    case Qt::Key_Backspace: return QStringLiteral("BackSpace");
    case Qt::Key_Delete: return QStringLiteral("Delete");
    case Qt::Key_Insert: return QStringLiteral("Insert");
    case Qt::Key_Home: return QStringLiteral("Home");
    case Qt::Key_End: return QStringLiteral("End");
    case Qt::Key_Left: return QStringLiteral("Left");
    case Qt::Key_Right: return QStringLiteral("Right");
    case Qt::Key_Up: return QStringLiteral("Up");
    case Qt::Key_Down: return QStringLiteral("Down");
    case Qt::Key_PageUp: return QStringLiteral("Prior");
    case Qt::Key_PageDown: return QStringLiteral("Next");
    case Qt::Key_Space: return QStringLiteral("space");
    default: break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return QString(QChar(key)).toLower();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return QString(QChar(key));
    return {};
}

// Presses one key combination, e.g. key(Qt::Key_F4), key(Qt::Key_R, Qt::AltModifier).
inline bool key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    if (realInput()) {
        QStringList parts;
        if (modifiers & Qt::ControlModifier) parts << QStringLiteral("ctrl");
        if (modifiers & Qt::AltModifier) parts << QStringLiteral("alt");
        if (modifiers & Qt::ShiftModifier) parts << QStringLiteral("shift");
        const QString name = xdotoolKeyName(k);
        if (name.isEmpty()) {
            qWarning("no X name for key %d", int(k));
            return false;
        }
        parts << name;
        const bool ok = xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), parts.join(QLatin1Char('+'))});
        settle();
        return ok;
    }
    activateAsAWindowManagerWould();
    QWindow* window = nullptr;
    if (QWidget* popup = QApplication::activePopupWidget()) window = popup->windowHandle();
    if (!window) window = QGuiApplication::focusWindow();
    if (!window) {
        qWarning("key pressed while no window has the keyboard");
        return false;
    }
    QTest::keyClick(window, k, modifiers);
    settle();
    return true;
}

// Types text into whatever has the keyboard.
inline bool type(const QString& text) {
    if (realInput()) {
        const bool ok = xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("25"),
                                 QStringLiteral("--"), text});
        settle();
        return ok;
    }
    activateAsAWindowManagerWould();
    QWidget* target = QApplication::activePopupWidget();
    if (target && target->focusWidget()) target = target->focusWidget();
    if (!target) target = QApplication::focusWidget();
    if (!target) {
        qWarning("typing while no widget has the keyboard");
        return false;
    }
    QTest::keyClicks(target, text);
    settle();
    return true;
}

// Answers a file dialog as a user does: clicks into its name field, replaces what the dialog
// proposed with `path`, and presses Enter. Other dialogs are left alone.
inline std::function<void(QWidget*)> fileDialogAnswer(const QString& path) {
    return [path](QWidget* dialog) {
        if (!qobject_cast<QFileDialog*>(dialog)) return;
        (void)QTest::qWaitForWindowActive(dialog, 5000);
        if (auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            click(field);
            key(Qt::Key_A, Qt::ControlModifier);
        }
        type(path);
        key(Qt::Key_Return);
    };
}

// Closes a window from its title bar (the window manager's close; offscreen the same request
// reaches the window from the platform).
inline bool closeFromTitleBar(QWidget* window) {
    if (realInput()) {
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window, 2000);
        return key(Qt::Key_F4, Qt::AltModifier);
    }
    QWindow* handle = window->windowHandle();
    if (!handle) return false;
    handle->close();
    settle();
    return true;
}

// --- menus and lists ---------------------------------------------------------------------------

inline QAction* actionNamed(const QList<QAction*>& actions, const QString& text) {
    for (QAction* a : actions)
        if (!a->isSeparator() && plain(a->text()) == plain(text)) return a;
    return nullptr;
}

// Opens the menu bar's menu `path[0]` with a click on the bar, then clicks `path[1]` (and so on
// through submenus). Returns false, with a warning that says why, when a menu does not open or an
// item is missing or disabled.
inline bool menu(QWidget* window, const QStringList& path) {
    QMenuBar* bar = nullptr;
    if (auto* main = qobject_cast<QMainWindow*>(window)) bar = main->menuBar();
    if (!bar) bar = window->findChild<QMenuBar*>();
    if (!bar || path.isEmpty()) return false;
    QAction* top = actionNamed(bar->actions(), path.first());
    if (!top || !top->menu()) {
        qWarning("the menu bar has no menu \"%s\"", qPrintable(path.first()));
        return false;
    }
    click(bar, bar->actionGeometry(top).center());
    QMenu* open = top->menu();
    if (!QTest::qWaitFor([open] { return open->isVisible(); }, 2000)) {
        qWarning("the menu \"%s\" did not open on a click on the bar", qPrintable(path.first()));
        return false;
    }
    for (int i = 1; i < path.size(); ++i) {
        QAction* item = actionNamed(open->actions(), path[i]);
        if (!item) {
            qWarning("the menu has no item \"%s\"", qPrintable(path[i]));
            key(Qt::Key_Escape);
            return false;
        }
        if (!item->isEnabled()) {
            qWarning("the item \"%s\" is disabled", qPrintable(path[i]));
            key(Qt::Key_Escape);
            key(Qt::Key_Escape);
            return false;
        }
        QMenu* sub = item->menu();
        click(open, open->actionGeometry(item).center());
        if (sub) {
            if (!QTest::qWaitFor([sub] { return sub->isVisible(); }, 2000)) {
                qWarning("the submenu \"%s\" did not open", qPrintable(path[i]));
                return false;
            }
            open = sub;
        }
    }
    return true;
}

// Whether a menu of the bar, opened with a click, offers `item` enabled (closes it again).
inline bool menuItemEnabled(QWidget* window, const QString& menuTitle, const QString& item) {
    QMenuBar* bar = window->findChild<QMenuBar*>();
    if (!bar) return false;
    QAction* top = actionNamed(bar->actions(), menuTitle);
    if (!top || !top->menu()) return false;
    click(bar, bar->actionGeometry(top).center());
    QMenu* open = top->menu();
    if (!QTest::qWaitFor([open] { return open->isVisible(); }, 2000)) return false;
    QAction* a = actionNamed(open->actions(), item);
    const bool enabled = a && a->isEnabled();
    key(Qt::Key_Escape);
    (void)QTest::qWaitFor([open] { return !open->isVisible(); }, 1000);
    return enabled;
}

inline QRect comboArrow(QComboBox* combo) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.subControls = QStyle::SC_All;
    return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo);
}

inline bool popupOpen(QComboBox* combo) { return combo->view() && combo->view()->isVisible(); }

// Opens a list with a click on its arrow and clicks the entry `text` in the popup.
inline bool choose(QComboBox* combo, const QString& text) {
    click(combo, comboArrow(combo).center());
    if (!QTest::qWaitFor([combo] { return popupOpen(combo); }, 2000)) {
        qWarning("the list did not open on a click on its arrow");
        return false;
    }
    QAbstractItemView* view = combo->view();
    QModelIndex found;
    for (int row = 0; row < combo->count(); ++row) {
        const QModelIndex index = combo->model()->index(row, combo->modelColumn(), combo->rootModelIndex());
        if (index.data().toString() == text) {
            found = index;
            break;
        }
    }
    if (!found.isValid()) {
        qWarning("the list has no entry \"%s\"", qPrintable(text));
        key(Qt::Key_Escape);
        return false;
    }
    view->scrollTo(found);
    settle();
    click(view->viewport(), view->visualRect(found).center());
    return QTest::qWaitFor([combo] { return !popupOpen(combo); }, 2000);
}

// The entries a list shows.
inline QStringList entries(const QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
}

// --- questions -------------------------------------------------------------------------------

// A message box as the user saw it.
struct Asked {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;       // their texts, without '&'
    QString defaultButton;     // the one Enter presses
};

inline void screenshot(QWidget* window, const QString& name);

// Watches for message boxes (and other modal dialogs) while it lives and answers them, in the
// order given, the way a user would: a button's text clicks that button, "Esc" and "Enter" press
// those keys, "Close" closes the box from its title bar, "F1" asks for help and leaves the box
// open for the next answer. A box that comes with no answer left is recorded as unexpected and
// closed with Esc, so a test never hangs on it.
class Questions : public QObject {
public:
    Questions() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start();
    }

    // Queues the answer to the next question.
    Questions& answer(const QString& how) {
        answers_.push_back(how);
        return *this;
    }
    // A modal dialog that is not a message box is handed to `act`.
    void onDialog(std::function<void(QWidget*)> act) { dialog_ = std::move(act); }

    const QList<Asked>& asked() const { return asked_; }
    QStringList texts() const {
        QStringList out;
        for (const Asked& a : asked_) out << a.text;
        return out;
    }
    const QStringList& unexpected() const { return unexpected_; }
    int pending() const { return int(answers_.size()); }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        const bool again = modal == stillOpen_;
        if (handled_.contains(modal) && !again) return;
        // Keys go to the window that has the keyboard, and a box gets it a moment after it shows
        // (offscreen too: its activation is queued, and on a busy machine this poll can come
        // first): an Esc sent before would reach the window below and leave the box open.
        if (!modal->isActiveWindow()) {
            if (waiting_ != modal) {
                waiting_ = modal;
                waitingSince_.start();
            }
            // Offscreen nothing else would hand the keyboard over; do it as a window manager does.
            if (!realInput()) modal->activateWindow();
            if (waitingSince_.elapsed() < 3000) return;
        }
        waiting_ = nullptr;
        stillOpen_ = nullptr;
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!again) {
            handled_.append(modal);
            if (!box) {
                if (dialog_) dialog_(modal);
                return;
            }
            static int shots = 0;  // numbered across the whole run, so no picture replaces another
            screenshot(box, QStringLiteral("question-%1").arg(++shots, 2, 10, QLatin1Char('0')));
            Asked a;
            a.title = box->windowTitle();
            a.text = box->text();
            a.icon = box->icon();
            for (QAbstractButton* b : box->buttons()) a.buttons << plain(b->text());
            if (QPushButton* d = box->defaultButton()) a.defaultButton = plain(d->text());
            asked_.append(a);
        }
        if (answers_.empty()) {
            unexpected_ << box->text();
            key(Qt::Key_Escape);
            return;
        }
        const QString how = answers_.front();
        answers_.pop_front();
        if (how == QLatin1String("F1")) {
            // Help on the question; the box stays and takes the next answer.
            key(Qt::Key_F1);
            stillOpen_ = box;
        } else if (how == QLatin1String("Esc")) {
            key(Qt::Key_Escape);
        } else if (how == QLatin1String("Enter")) {
            key(Qt::Key_Return);
        } else if (how == QLatin1String("Close")) {
            if (realInput())
                key(Qt::Key_F4, Qt::AltModifier);  // the window manager's close
            else
                box->close();
        } else {
            for (QAbstractButton* b : box->buttons())
                if (plain(b->text()) == plain(how)) {
                    click(b);
                    return;
                }
            unexpected_ << QStringLiteral("no button \"%1\" in \"%2\"").arg(how, box->text());
            key(Qt::Key_Escape);
        }
    }

    QTimer timer_;
    std::deque<QString> answers_;
    QList<QPointer<QWidget>> handled_;
    QPointer<QWidget> stillOpen_;
    QPointer<QWidget> waiting_;
    QElapsedTimer waitingSince_;
    QList<Asked> asked_;
    QStringList unexpected_;
    std::function<void(QWidget*)> dialog_;
};

// --- what the user sees ------------------------------------------------------------------------

// Keeps a picture of the screen (under X) or of the window (offscreen) when VARNEK_WALK_SHOTS
// names a folder.
inline void screenshot(QWidget* window, const QString& name) {
    const QString dir = qEnvironmentVariable("VARNEK_WALK_SHOTS");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    QPixmap picture = realInput() && window->screen() ? window->screen()->grabWindow(0) : window->grab();
    picture.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

}  // namespace varnek::testing::user
