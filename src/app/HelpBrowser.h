#pragma once

#include <QTextBrowser>

class QHelpEngineCore;

namespace varnek {

// Shows pages of the help collection. Addresses with the qthelp scheme are read from the help
// engine, so a page's links, style sheet and pictures resolve inside the collection; any other
// absolute address (a web page, a mail address) goes to the desktop's default program.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpBrowser(QHelpEngineCore* engine, QWidget* parent = nullptr);

    QVariant loadResource(int type, const QUrl& name) override;

protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

private:
    QHelpEngineCore* engine_;
};

}  // namespace varnek
