/*
 * Lays out the arrester panel at fixed pixel positions: three labelled drop-down lists in a row at
 * y 40, three read-only boxes below them at y 80, and the logo at the right. The lists' activated
 * signals are passed on with the chosen item's text. An event filter on the station list turns its
 * focus-in into stationEntered unless the focus is only coming back. showLists and showArrester
 * put the window's data into the lists and boxes.
 */
#include "analysis/ui/ArresterPanel.h"

#include "analysis/ArresterChooser.h"
#include "db/Records.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>

namespace varnek::analysis {

namespace {

// Places a label at a fixed point, sized to its text; the three station, location and phase titles
// share one search hint.
QLabel* label(QWidget* parent, const QString& text, int x, int y, const QString& hint = {}) {
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    l->adjustSize();
    l->setToolTip(hint);
    return l;
}

// Every list sits on the same row at y 40 with the same 140 by 21 size, so only x differs between
// them.
QComboBox* list(QWidget* parent, const QString& name, int x, const QString& hint) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setGeometry(x, 40, 140, 21);
    c->setToolTip(hint);
    return c;
}

// The boxes are read-only and take no focus, so tabbing goes from list to list and skips them.
QLineEdit* box(QWidget* parent, const QString& name, int x, const QString& hint) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(x, 80, 137, 21);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setToolTip(hint);
    return e;
}

}  // namespace

ArresterPanel::ArresterPanel(QWidget* parent) : QWidget(parent) {
    setFixedSize(633, 106);
    const QString search = QStringLiteral("Search sensor by location");
    label(this, QStringLiteral("Station name"), 8, 24, search);
    label(this, QStringLiteral("Location"), 152, 24, search);
    label(this, QStringLiteral("Phase"), 296, 24, search);
    ComboBox1 = list(this, QStringLiteral("ComboBox1"), 8, QStringLiteral("Station name"));
    ComboBox2 = list(this, QStringLiteral("ComboBox2"), 152, QStringLiteral("Arrester location in station"));
    ComboBox3 = list(this, QStringLiteral("ComboBox3"), 296, QStringLiteral("Phase identification"));
    label(this, QStringLiteral("Type"), 8, 64);
    label(this, QStringLiteral("Arrester identification"), 152, 64);
    label(this, QStringLiteral("Surge arrester serial No."), 296, 64);
    txtType = box(this, QStringLiteral("txtType"), 8, QStringLiteral("Type of arrester"));
    txtArresterSerial = box(this, QStringLiteral("txtArresterSerial"), 152,
                            QStringLiteral("Arrester identification selected by program from given station, location "
                                           "and phase"));
    txtArresterIdentification =
        box(this, QStringLiteral("txtArresterIdentification"), 296, QStringLiteral("Serial number for arrester"));

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setGeometry(529, 0, 104, 63);
    logo->setAlignment(Qt::AlignCenter);
    // The logo is drawn from the resource at 100 by 60 and centred in a slightly larger 104 by 63
    // label.
    logo->setPixmap(QIcon(QStringLiteral(":/images/logo.svg")).pixmap(100, 60));

    // Only the station list is watched; its focus-in decides whether the window starts a new
    // choice.
    ComboBox1->installEventFilter(this);
    // activated fires only on a user's choice, so refilling a list in showLists emits none of
    // these signals.
    connect(ComboBox1, &QComboBox::activated, this, [this](int i) { emit stationChosen(ComboBox1->itemText(i)); });
    connect(ComboBox2, &QComboBox::activated, this, [this](int i) { emit locationChosen(ComboBox2->itemText(i)); });
    connect(ComboBox3, &QComboBox::activated, this, [this](int i) { emit phaseChosen(ComboBox3->itemText(i)); });
}

void ArresterPanel::showLists(const ArresterChooser& chooser, int changes) {
    const auto refill = [](QComboBox* list, const QStringList& entries) {
        list->clear();
        list->addItems(entries);
        // Index -1 leaves the refilled list with nothing chosen, so the user has to pick again
        // before the next list narrows.
        list->setCurrentIndex(-1);
    };
    // changes is a bit mask: a value with Stations and Locations set refills those two lists and
    // leaves the phase list as it is.
    if (changes & ArresterChooser::Stations) refill(ComboBox1, chooser.stations());
    if (changes & ArresterChooser::Locations) refill(ComboBox2, chooser.locations());
    if (changes & ArresterChooser::Phases) refill(ComboBox3, chooser.phases());
}

void ArresterPanel::showArrester(const db::ArresterRecord& arrester) {
    txtType->setText(arrester.type);
    // The middle box, named for the serial, shows the STAPOSPHA and the right box shows the A_ID,
    // matching the field comments of the header.
    txtArresterSerial->setText(arrester.staPosPha);
    txtArresterIdentification->setText(arrester.aId);
}

bool ArresterPanel::eventFilter(QObject* watched, QEvent* event) {
    // The cast to QFocusEvent is valid only because the event type was checked as FocusIn first.
    if (watched == ComboBox1 && event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Coming back from the list's own drop-down, or from a message box or another window, is
        // no entering and keeps the station just chosen; the window's first activation is.
        const bool returning = reason == Qt::PopupFocusReason ||
                               (reason == Qt::ActiveWindowFocusReason && ComboBox1->count() > 0);
        if (!returning) emit stationEntered();
    }
    // The event is never swallowed here; the list still receives its focus after the signal has
    // gone out.
    return QWidget::eventFilter(watched, event);
}

}  // namespace varnek::analysis
