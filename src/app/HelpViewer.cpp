/*
 * Builds one help window for the whole process. A help engine reads the collection read-only, and
 * its contents and index widgets sit in tabs beside a HelpBrowser. Activating an entry in either
 * sets the browser's source, and each source change updates the title and selects the page in the
 * contents; the contents are built in the background, so they are selected again once that
 * finishes. showHelpTopic keeps the one viewer behind a weak pointer and builds a fresh one when
 * the collection differs, swapping it in only after it has shown the topic. placeOver and event
 * position the window twice: first with an assumed frame, then with the real one once the window
 * manager reports it.
 */
#include "app/HelpViewer.h"

#include "app/HelpBrowser.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <memory>

namespace varnek {

namespace {

// Namespace and folder of docs/help/varnek.qhp.
const QString kHelpNamespace = QStringLiteral("com.varnekinstruments.varnek");
const QString kHelpFolder = QStringLiteral("doc");
const QString kCaption = QStringLiteral("VARNEK-II Help");

// The help context numbers that the windows and their controls carry.
constexpr std::array<int, 19> kContextNumbers = {1, 2, 4, 5, 6, 8, 10, 12, 13, 16, 17, 20, 41, 42, 43, 44, 45, 121, 171};
// The Overview button shows this context; if the collection has no topic for it, showTopic returns
// false and the button does nothing.
constexpr int kOverviewContext = 1;

// The identifier a topic is registered under in the collection: 17 gives "context-17". topicUrl
// finds a topic only under this form.
QString identifierOf(int contextNumber) { return QStringLiteral("context-%1").arg(contextNumber); }

// One viewer for the whole program, as a help system has one window. Held weakly: it dies with
// the window it was last attached to.
QPointer<HelpViewer>& sharedViewer() {
    // The QPointer turns null once the viewer is destroyed, for instance with the window it
    // belongs to, and showHelpTopic then builds a new one.
    static QPointer<HelpViewer> viewer;
    return viewer;
}

void attachTo(HelpViewer* viewer, QWidget* parent) {
    // The viewer goes to the top-level window rather than to the widget that asked, so it outlives
    // that widget; a null parent leaves it an ownerless top-level window.
    QWidget* owner = parent ? parent->window() : nullptr;
    // setParent would hide the window, so a viewer that already belongs to this window is left
    // alone.
    if (viewer->parentWidget() == owner) return;
    const QRect geometry = viewer->geometry();
    // Reparenting hides the window and may drop its position, so the geometry of a shown viewer is
    // kept and put back; a viewer never shown has no position to keep.
    const bool placed = viewer->testAttribute(Qt::WA_WState_Created) && viewer->isVisible();
    viewer->setParent(owner, Qt::Window);
    if (placed) viewer->setGeometry(geometry);
}

}  // namespace

// Builds the address from the fixed folder layout without asking the engine, unlike topicUrl: 12
// gives the path /doc/topic-12.html under the collection's namespace host.
QUrl helpTopicUrl(int contextNumber) {
    if (std::find(kContextNumbers.begin(), kContextNumbers.end(), contextNumber) == kContextNumbers.end())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("qthelp"));
    url.setHost(kHelpNamespace);
    url.setPath(QStringLiteral("/%1/topic-%2.html").arg(kHelpFolder).arg(contextNumber));
    return url;
}

// The engine and all widgets are created even when the collection cannot be used, so the object is
// complete and errorText can be read; ready_ stays false in every failing branch.
HelpViewer::HelpViewer(const QString& collectionFile, QWidget* parent)
    : QWidget(parent, Qt::Window), collectionFile_(collectionFile), engine_(new QHelpEngine(collectionFile, this)) {
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(kCaption);
    resize(900, 620);

    // The collection may sit in a read-only installation folder; the viewer never writes it.
    engine_->setReadOnly(true);
    // Checked in order: a missing file, a collection the engine cannot set up, then one with no
    // registered documentation; the first check that fails sets error_.
    if (!QFileInfo::exists(collectionFile)) {
        error_ = QStringLiteral("The help file %1 does not exist.").arg(collectionFile);
    } else if (!engine_->setupData()) {
        error_ = QStringLiteral("The help file %1 cannot be read: %2").arg(collectionFile, engine_->error());
    } else if (engine_->registeredDocumentations().isEmpty()) {
        error_ = QStringLiteral("The help file %1 holds no help topics.").arg(collectionFile);
    } else {
        ready_ = true;
    }

    browser_ = new HelpBrowser(engine_, this);

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("helpNavigation"));
    // The engine's contents and index widgets become part of this window by being added to the
    // tabs and the index page.
    tabs->addTab(engine_->contentWidget(), QStringLiteral("Contents"));
    auto* indexPage = new QWidget(tabs);
    auto* indexLayout = new QVBoxLayout(indexPage);
    indexLayout->setContentsMargins(4, 4, 4, 4);
    indexLayout->addWidget(new QLabel(QStringLiteral("Look for:"), indexPage));
    indexFilter_ = new QLineEdit(indexPage);
    indexLayout->addWidget(indexFilter_);
    indexLayout->addWidget(engine_->indexWidget());
    tabs->addTab(indexPage, QStringLiteral("Index"));

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(tabs);
    splitter->addWidget(browser_);
    // Only the page side grows with the window; 240 and 660 split the initial 900-pixel width.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 660});

    auto* toolBar = new QToolBar(this);
    QAction* back = toolBar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Back"));
    QAction* forward = toolBar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Forward"));
    QAction* home = toolBar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("Overview"));
    // Both stay disabled until the browser reports history through backwardAvailable and
    // forwardAvailable.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QAction::triggered, browser_, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    connect(home, &QAction::triggered, this, [this] { showTopic(kOverviewContext); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(splitter, 1);

    // The lambdas go through setSource, so doSetSource decides about external addresses for
    // contents and index entries alike.
    connect(engine_->contentWidget(), &QHelpContentWidget::linkActivated, browser_,
            [this](const QUrl& url) { browser_->setSource(url); });
    connect(engine_->indexWidget(), &QHelpIndexWidget::documentActivated, browser_,
            [this](const QHelpLink& document, const QString&) { browser_->setSource(document.url); });
    connect(indexFilter_, &QLineEdit::textChanged, engine_->indexWidget(),
            [this](const QString& text) { engine_->indexWidget()->filterIndices(text); });
    // Each keystroke narrows the index, and Return activates its current entry.
    connect(indexFilter_, &QLineEdit::returnPressed, engine_->indexWidget(), &QHelpIndexWidget::activateCurrentItem);
    // The contents are built in the background; once there, open them on the shown page.
    connect(engine_->contentModel(), &QHelpContentModel::contentsCreated, this, [this] {
        // A page shown before the contents existed could not be selected then, so the shown page
        // is selected now.
        engine_->contentWidget()->expandAll();
        selectInContents(browser_->source());
    });
    connect(browser_, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        updateTitle();
        selectInContents(url);
    });
}

HelpViewer::~HelpViewer() = default;

// A window manager left to itself may put a window it does not know into a corner, partly off
// the screen. The frame is known only once the window is shown; until then room is left for a
// generous one, and the first news of the real frame places it once more.
void HelpViewer::placeOver(QWidget* window) {
    // Only a shown window is centred over; a hidden or null one falls back to the primary screen.
    // The assumed frame is 8 pixels at the sides and bottom and 40 above for a title bar.
    over_ = window && window->isVisible() ? window : nullptr;
    placeWithFrame(QMargins(8, 40, 8, 8));
    framePending_ = true;
}

void HelpViewer::placeWithFrame(const QMargins& frame) {
    QScreen* screen = over_ ? over_->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    const QSize room = available.size().shrunkBy(frame);
    // The window shrinks to the room left after the frame, but not below its minimum size hint,
    // which is itself capped by the room: with 1920x1040 available and frame 8/40/8/8 the room is
    // 1904x992, so 900x620 stays.
    resize(size().boundedTo(room).expandedTo(minimumSizeHint().boundedTo(room)));
    QRect outer(QPoint(0, 0), size().grownBy(frame));
    outer.moveCenter(over_ ? over_->frameGeometry().center() : available.center());
    // Clamps the frame into the screen; when the frame is wider than the screen, std::max makes
    // the upper bound the left edge, so the clamp range stays valid. With left 0, right 1919 and
    // width 916 the left edge may range from 0 to 1004.
    outer.moveLeft(std::clamp(outer.left(), available.left(), std::max(available.left(), available.right() + 1 - outer.width())));
    outer.moveTop(std::clamp(outer.top(), available.top(), std::max(available.top(), available.bottom() + 1 - outer.height())));
    // A window's position is that of its frame.
    move(outer.topLeft());
}

bool HelpViewer::event(QEvent* event) {
    // The base handling runs first, so the geometry read below is current.
    const bool handled = QWidget::event(event);
    const QEvent::Type type = event->type();
    // The first Show, Move or Resize that shows a frame gives the real margins. framePending_ is
    // cleared before placing again, since the move made by placeWithFrame sends another Move
    // event.
    if (framePending_ && isVisible() && (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize)) {
        const QRect outer = frameGeometry();
        const QRect inner = geometry();
        // Equal rectangles mean no frame has been reported yet, so waiting continues.
        if (outer != inner) {
            framePending_ = false;
            // Outer (100,60)-(1015,727) and inner (108,90)-(1007,719) give margins 8, 30, 8 and 8.
            placeWithFrame(QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                                    outer.bottom() - inner.bottom()));
        }
    }
    return handled;
}

QUrl HelpViewer::topicUrl(int contextNumber) const {
    // A viewer without a usable collection has no topics, so showTopic fails for it without
    // touching the browser.
    if (!ready_) return {};
    // Asks the collection itself and takes the first document registered under the identifier; the
    // context number list is not consulted here, unlike in helpTopicUrl.
    const QList<QHelpLink> links = engine_->documentsForIdentifier(identifierOf(contextNumber));
    return links.isEmpty() ? QUrl() : links.first().url;
}

bool HelpViewer::showTopic(int contextNumber) {
    const QUrl url = topicUrl(contextNumber);
    if (url.isEmpty()) return false;
    browser_->setSource(url);
    return true;
}

void HelpViewer::updateTitle() {
    // An untitled page shows the caption alone.
    const QString title = browser_->documentTitle();
    setWindowTitle(title.isEmpty() ? kCaption : kCaption + QStringLiteral(" - ") + title);
}

void HelpViewer::selectInContents(const QUrl& url) {
    QHelpContentWidget* contents = engine_->contentWidget();
    // indexOf finds nothing before the contents are built or for pages not in the contents, and
    // the selection is then left as it was.
    const QModelIndex index = contents->indexOf(url);
    if (index.isValid()) contents->setCurrentIndex(index);
}

void showHelpTopic(QWidget* parent, const QString& collectionFile, int contextNumber) {
    QPointer<HelpViewer>& viewer = sharedViewer();
    // A viewer on another collection is replaced only once the new one has the topic.
    std::unique_ptr<HelpViewer> fresh;
    // Null when no viewer exists yet or the last one was destroyed.
    HelpViewer* target = viewer;
    if (!target || target->collectionFile() != collectionFile) {
        // Parentless and unowned until it proves usable; the unique_ptr deletes it on either early
        // return below.
        fresh = std::make_unique<HelpViewer>(collectionFile);
        target = fresh.get();
    }
    if (!target->isReady()) {
        // The warning is parented to the asking widget, and an existing viewer is left untouched.
        QMessageBox::warning(parent, kCaption, target->errorText());
        return;
    }
    // On the existing viewer a failing showTopic changes nothing, so its old page stays.
    if (!target->showTopic(contextNumber)) {
        QMessageBox::warning(parent, kCaption,
                             QStringLiteral("The help file %1 has no topic for help context %2.")
                                 .arg(collectionFile)
                                 .arg(contextNumber));
        return;
    }
    if (fresh) {
        // The old viewer, on another collection, is deleted only now; when there was none, data()
        // is null and the delete does nothing.
        delete viewer.data();
        viewer = fresh.release();
    }
    // Centred over the window the help was asked from; where the user has it while it is open, it stays.
    const bool open = viewer->isVisible();
    attachTo(viewer, parent);
    // Placed before show, so the first placement uses the assumed frame and event corrects it once
    // the frame is known.
    if (!open) viewer->placeOver(parent ? parent->window() : nullptr);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

}  // namespace varnek
