#pragma once

#include <QMargins>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

class QHelpEngine;
class QLineEdit;

namespace varnek {

class HelpBrowser;

// The address of the help page of a context number in the help collection
// (qthelp://…/doc/topic-N.html), or an empty URL for a number no window uses.
QUrl helpTopicUrl(int contextNumber);

// Opens the help viewer on the topic of `contextNumber` from the collection `collectionFile`
// (doc/varnek.qhc). There is one viewer per process: a second call raises it on the new topic.
// The viewer becomes a window of `parent`'s window, so it stays usable while that window is
// shown modally. A missing collection or an unknown number is reported in a warning box and
// leaves the viewer as it was.
void showHelpTopic(QWidget* parent, const QString& collectionFile, int contextNumber);

// The help viewer: the contents and the index of the collection on the left, the page on the
// right, and back, forward and home (the program overview) above.
class HelpViewer : public QWidget {
    Q_OBJECT
public:
    explicit HelpViewer(const QString& collectionFile, QWidget* parent = nullptr);
    ~HelpViewer() override;

    // False when the collection could not be opened; errorText() then says why.
    bool isReady() const { return ready_; }
    const QString& errorText() const { return error_; }
    const QString& collectionFile() const { return collectionFile_; }

    // The page the collection holds for the identifier "context-N"; empty when it has none.
    QUrl topicUrl(int contextNumber) const;
    // Shows that page; false, with nothing changed, when the collection has none.
    bool showTopic(int contextNumber);

    HelpBrowser* browser() const { return browser_; }

    // Puts the viewer, about to be shown, centred over `window` (the screen when null) and wholly
    // on that screen with its frame, smaller when the screen is.
    void placeOver(QWidget* window);

protected:
    bool event(QEvent* event) override;

private:
    void placeWithFrame(const QMargins& frame);
    void updateTitle();
    void selectInContents(const QUrl& url);

    QString collectionFile_;
    QHelpEngine* engine_;
    HelpBrowser* browser_ = nullptr;
    QLineEdit* indexFilter_ = nullptr;
    bool ready_ = false;
    QString error_;
    QPointer<QWidget> over_;
    bool framePending_ = false;  // placed with an assumed frame; the real one is not known yet
};

}  // namespace varnek
