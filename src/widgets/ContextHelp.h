#pragma once

#include <QString>

#include <functional>

class QMenuBar;
class QWidget;

namespace varnek {

struct AppContext;

// Help context numbers travel with the widgets as a property, so F1 can find the topic of the
// focused control or of its nearest enclosing control or window that has one.
void setHelpContext(QWidget* widget, int context);
// The context of `widget` or of its nearest ancestor that has one; 0 when none has.
int helpContextOf(const QWidget* widget);

// F1 anywhere in `window` opens the help topic of the focused control (or its nearest owner
// with a context). For windows without a help menu.
void installF1Help(QWidget* window, const AppContext& context);

// The "&Help" menu of the function windows: an about item and "&Show help" (F1), which opens
// the window's own topic.
void addHelpMenu(QMenuBar* menuBar, QWidget* window, const AppContext& context, int windowContext,
                 const QString& aboutCaption);

}  // namespace varnek
