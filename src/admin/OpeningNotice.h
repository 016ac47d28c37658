#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace varnek {
struct AppContext;
}

namespace varnek::admin {

// A word to the user once in a program's run, shortly after `window` shows: `check` runs on a
// worker of its own (with connections of its own) and gives the text, or nothing when there is
// nothing to say. The text waits for the window to show and is told only while the user looks at
// the window, not into another dialog (else at its next opening in the run). The check lives as
// long as the window, whose closing waits for a check still running.
void noticeOnceWhenShown(const AppContext& context, QWidget* window, const QString& name, std::function<QString()> check);

// The administration window's notice when the history lies scattered over the table files (as
// after many campaigns), pointing to "Compact database".
void noticeScatteredHistory(const AppContext& context, QWidget* window);
QString scatteredHistoryNotice();

}  // namespace varnek::admin
