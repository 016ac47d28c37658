/*
 * Shows help pages in a text browser: loadResource serves qthelp addresses from the help engine,
 * and doSetSource passes other absolute addresses to the desktop before the browser would try to
 * load them.
 */
#include "app/HelpBrowser.h"

#include <QDesktopServices>
#include <QHelpEngineCore>

namespace varnek {

namespace {

bool isHelpUrl(const QUrl& url) { return url.scheme() == QLatin1String("qthelp"); }

}  // namespace

HelpBrowser::HelpBrowser(QHelpEngineCore* engine, QWidget* parent) : QTextBrowser(parent), engine_(engine) {
    setObjectName(QStringLiteral("helpBrowser"));
    // Links inside the collection are followed here; the rest is decided in doSetSource.
    setOpenLinks(true);
    setOpenExternalLinks(false);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
    if (isHelpUrl(name)) {
        const QByteArray data = engine_->fileData(name);
        // The browser expects text for pages and style sheets and raw bytes for pictures, so only
        // those two kinds are decoded as UTF-8.
        if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource)
            return QString::fromUtf8(data);
        return data;
    }
    return QTextBrowser::loadResource(type, name);
}

void HelpBrowser::doSetSource(const QUrl& name, QTextDocument::ResourceType type) {
    // Relative links are resolved by the base class against the shown page, so they stay here, as
    // file addresses do.
    if (!name.isRelative() && !isHelpUrl(name) && name.scheme() != QLatin1String("file")) {
        QDesktopServices::openUrl(name);
        return;
    }
    QTextBrowser::doSetSource(name, type);
}

}  // namespace varnek
