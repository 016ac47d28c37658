/*
 * Shows an information notice over a window at most once per name, when a background check has
 * returned text and the window is on screen. NoticeCheck is a child of the window. It runs the
 * check on its WorkerThread and posts the result back, while an event filter notices the window
 * being shown and exposed. Both paths call tell, which acts only when both have happened. The
 * context's toldOnce set keeps the names already told.
 */
#include "admin/OpeningNotice.h"

#include "base/WorkerThread.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/HistoryLayout.h"
#include "widgets/AppContext.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace varnek::admin {

namespace {

class NoticeCheck : public QObject {
public:
    NoticeCheck(const AppContext& context, QWidget* window, QString name, std::function<QString()> check)
        : QObject(window), context_(context), window_(window), name_(std::move(name)) {
        window->installEventFilter(this);
        // The check runs off the window's thread; only its result comes back, through postTo.
        worker_.post([this, check = std::move(check)] {
            const QString text = check();
            postTo(this, [this, text] {
                text_ = text;
                checked_ = true;
                tell();
            });
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Told once the window is on screen where the window manager put it (it is exposed only
        // then), and after it has drawn itself, so the notice is centred over it.
        if (watched == window_ && event->type() == QEvent::Show && window_->windowHandle()) {
            // Expose events go to the native window, which exists only once the widget is shown,
            // so it is watched from here on.
            window_->windowHandle()->installEventFilter(this);
            // A window that is already exposed is taken as exposed at once.
            if (window_->windowHandle()->isExposed()) exposed();
        }
        if (window_ && watched == window_->windowHandle() && event->type() == QEvent::Expose && window_->windowHandle()->isExposed())
            exposed();
        return QObject::eventFilter(watched, event);
    }

private:
    void exposed() {
        if (shown_) return;
        shown_ = true;
        // Posted rather than called, so the window draws itself before the notice appears.
        postTo(this, [this] { tell(); });
    }

    void tell() {
        if (!shown_ || !checked_ || text_.isEmpty() || told_) return;
        const QWidget* modal = QApplication::activeModalWidget();
        // A notice skipped here, behind another modal dialog or with the window hidden, is not
        // tried again, because each caller of tell runs only once.
        if (context_.toldOnce->contains(name_) || (modal && modal != window_) || !window_->isVisible()) return;
        told_ = true;
        context_.toldOnce->insert(name_);
        context_.makePrompter(window_)->inform(text_);
    }

    const AppContext& context_;
    QWidget* window_;
    QString name_;
    QString text_;
    bool checked_ = false;
    bool shown_ = false;
    bool told_ = false;
    WorkerThread worker_;  // last: a check still running ends before the rest goes
};

}  // namespace

void noticeOnceWhenShown(const AppContext& context, QWidget* window, const QString& name, std::function<QString()> check) {
    // Without a prompter, or with the name already told, no check runs at all.
    if (!context.makePrompter || context.toldOnce->contains(name)) return;
    new NoticeCheck(context, window, name, std::move(check));
}

QString scatteredHistoryNotice() {
    return QStringLiteral("The history of the readings lies scattered over the database's files, as it does after many "
                          "campaigns, so the fleet health and the histories take longer to read than they need.\n\n"
                          "Choose Database > Compact database to put it in order. The database stays as it is until the "
                          "compact copy is complete.");
}

void noticeScatteredHistory(const AppContext& context, QWidget* window) {
    const QString lcmdata = context.paths.lcmdataDir;
    noticeOnceWhenShown(context, window, QStringLiteral("scattered history"), [lcmdata]() -> QString {
        try {
            const auto db = db::Database::open(lcmdata);
            // An empty text means nothing to tell, so tell stays silent.
            return db::HistoryLayout::scattered(*db) ? scatteredHistoryNotice() : QString();
        } catch (const db::DbError&) {
            // Tables that cannot be read say so where they are used.
            return {};
        }
    });
}

}  // namespace varnek::admin
