/*
 * Builds the start window: a fixed-size panel whose grid holds an introduction button, two heading
 * bars, four large picture buttons and an exit button, each with a help context. The
 * administration, surge and leakage buttons are enabled only when the context holds a window
 * callback for them, and their clicks pass this window as owner to that callback. Introduction and
 * data transfer open their own dialogs modally. The context is kept by reference, so it must
 * outlive the window.
 */
#include "app/Startform.h"

#include "widgets/AppContext.h"
#include "widgets/ContextHelp.h"
#include "app/Helpform.h"
#include "app/PictureButton.h"
#include "app/Transferform.h"

#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace varnek {

namespace {

// Takes the font by value, so the widget's own font is left unchanged; the style hint lets Qt's
// font matching fall back to a sans-serif face when the named family is missing.
QFont captionFont(QFont font) {
    font.setPixelSize(16);
    font.setFamily(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// The background only shows because auto-fill is on: without it the label does not paint the
// palette's Window colour.
QLabel* headingBar(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(captionFont(label->font()));
    label->setFixedHeight(24);
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, QColor(0x0b, 0x3d, 0x66));
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    return label;
}

// Width 329 is the two large buttons of 164 plus the grid's 1-pixel horizontal spacing, so a wide
// button spans exactly both columns.
QPushButton* wideButton(const QString& caption, const QString& icon, int height, QWidget* parent) {
    auto* button = new QPushButton(QIcon(icon), caption, parent);
    button->setFixedSize(329, height);
    button->setIconSize(QSize(32, 32));
    button->setFont(captionFont(button->font()));
    return button;
}

// Fixed at 164 by 180 so that two of them sit side by side under a wide button.
QPushButton* largeButton(const QString& caption, const QString& icon, QWidget* parent) {
    auto* button = new PictureButton(caption, QIcon(icon), parent);
    button->setFixedSize(164, 180);
    button->setFont(captionFont(button->font()));
    return button;
}

}  // namespace

TFormStart::TFormStart(const AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), context_(context) {
    setObjectName(QStringLiteral("FormStart"));
    setWindowTitle(QStringLiteral("VARNEK-II"));
    setWindowIcon(QIcon(QStringLiteral(":/images/logo.svg")));

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor(0xd4, 0xd0, 0xc8));  // the colour of inactive window borders
    panel->setPalette(pal);
    setHelpContext(panel, 1);

    btnHelp = wideButton(QStringLiteral("Introduction"), QStringLiteral(":/images/introduction.svg"), 55, panel);
    btnArrester = largeButton(QStringLiteral("Administration"), QStringLiteral(":/images/administration.svg"), panel);
    btnSend = largeButton(QStringLiteral("Transfer data"), QStringLiteral(":/images/transfer.svg"), panel);
    btnSurge = largeButton(QStringLiteral("Surge"), QStringLiteral(":/images/surge.svg"), panel);
    btnVUD = largeButton(QStringLiteral("Leakage current"), QStringLiteral(":/images/leakage.svg"), panel);
    btnClose = wideButton(QStringLiteral("Exit"), QStringLiteral(":/images/exit.svg"), 62, panel);

    // Object names let tests and style sheets find each button, for example with findChild.
    const std::pair<QPushButton*, const char*> names[] = {
        {btnHelp, "btnHelp"}, {btnArrester, "btnArrester"}, {btnSend, "btnSend"},
        {btnSurge, "btnSurge"}, {btnVUD, "btnVUD"}, {btnClose, "btnClose"}};
    for (const auto& [button, name] : names) button->setObjectName(QString::fromLatin1(name));

    setHelpContext(btnHelp, 2);
    setHelpContext(btnArrester, 4);
    setHelpContext(btnSend, 5);
    setHelpContext(btnSurge, 10);
    setHelpContext(btnVUD, 12);
    setHelpContext(btnClose, 1);

    // Functions that this build does not hold stay visible but cannot be chosen.
    btnArrester->setEnabled(static_cast<bool>(context_.windows.arrester));
    btnSurge->setEnabled(static_cast<bool>(context_.windows.surge));
    btnVUD->setEnabled(static_cast<bool>(context_.windows.leakage));

    // Six rows: introduction, a heading, administration and transfer, a heading, surge and
    // leakage, then exit; the wide widgets span both columns.
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(11, 6, 11, 6);
    grid->setHorizontalSpacing(1);
    grid->setVerticalSpacing(6);
    grid->addWidget(btnHelp, 0, 0, 1, 2);
    grid->addWidget(headingBar(QStringLiteral("------------------- Preparation -------------------"), panel), 1, 0, 1, 2);
    grid->addWidget(btnArrester, 2, 0);
    grid->addWidget(btnSend, 2, 1);
    grid->addWidget(headingBar(QStringLiteral("------------- Analysis and reports ------------"), panel), 3, 0, 1, 2);
    grid->addWidget(btnSurge, 4, 0);
    grid->addWidget(btnVUD, 4, 1);
    grid->addWidget(btnClose, 5, 0, 1, 2);

    // No outer margins, so the coloured panel fills the whole fixed-size window.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    setFixedSize(352, 557);

    connect(btnHelp, &QPushButton::clicked, this, &TFormStart::btnHelpClick);
    connect(btnArrester, &QPushButton::clicked, this, &TFormStart::btnArresterClick);
    connect(btnSend, &QPushButton::clicked, this, &TFormStart::btnSendClick);
    connect(btnSurge, &QPushButton::clicked, this, &TFormStart::btnSurgeClick);
    connect(btnVUD, &QPushButton::clicked, this, &TFormStart::btnVUDClick);
    connect(btnClose, &QPushButton::clicked, this, &TFormStart::btnCloseClick);

    installF1Help(this, context_);
}

// Centres only once: placed_ is set before the screen check, so a window without a screen is never
// moved, and later shows keep wherever the user moved it. The frame, title bar included, is
// centred in the screen's available area, which leaves out panels and taskbars.
void TFormStart::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centred on the screen when it first appears, wherever the window manager would put it.
    if (placed_) return;
    placed_ = true;
    if (const QScreen* s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

// The dialog lives on the stack: exec() blocks until it closes, and the dialog is destroyed on
// return.
void TFormStart::btnHelpClick() {
    TFormHelp window(context_, this);
    window.exec();
}

// The check keeps an empty callback from being called, which for std::function would throw
// std::bad_function_call, even though the button is disabled then.
void TFormStart::btnArresterClick() {
    if (context_.windows.arrester) context_.windows.arrester(this);
}

void TFormStart::btnSendClick() {
    TFormTransfer window(context_, this);
    window.exec();
}

void TFormStart::btnSurgeClick() {
    if (context_.windows.surge) context_.windows.surge(this);
}

void TFormStart::btnVUDClick() {
    if (context_.windows.leakage) context_.windows.leakage(this);
}

void TFormStart::btnCloseClick() { close(); }

}  // namespace varnek
