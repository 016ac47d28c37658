/*
 * Implements DayEdit's typing rules in keyPressEvent, with movedOn_ carried from one key press to
 * the next.
 */
#include "analysis/ui/DayEdit.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace varnek::analysis {

DayEdit::DayEdit(QWidget* parent) : QDateEdit(parent) { setDisplayFormat(QStringLiteral("yyyy-MM-dd")); }

void DayEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    const bool digit = typed.size() == 1 && typed.front().isDigit();
    // Typing "2025" fills the year, the box moves to the month and movedOn_ is set; the "-" that
    // follows is consumed once and clears it.
    if (typed == QLatin1String("-") && movedOn_) {
        movedOn_ = false;
        event->accept();
        return;
    }
    const QLineEdit* edit = lineEdit();
    // A digit typed over fully selected text is first sent to the year section.
    if (digit && edit->hasSelectedText() && edit->selectedText() == edit->text()) setSelectedSection(YearSection);
    const Section before = currentSection();
    QDateEdit::keyPressEvent(event);
    // Only a digit that changed the section sets the flag; any other key clears it.
    movedOn_ = digit && currentSection() != before;
}

}  // namespace varnek::analysis
