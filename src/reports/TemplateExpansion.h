#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace varnek::reports {

// Answers one tag: gets the tag name as written (compare it case-insensitively) and the
// parameters after it up to ">" without the surrounding blanks (usually empty); returns the
// replacement.
using TagHandler = std::function<QString(const QString& name, const QString& params)>;

// The document text of a template: every line followed by CR LF, the last one included.
QString templateDocument(const QStringList& lines);

// Copies `document`, replacing every tag "<#NAME ...>" by the handler's answer; a "<" not
// followed by "#" is copied like any other character. A tag without a closing ">" is copied
// unchanged.
QString expandTemplate(const QString& document, const TagHandler& handler);

// templateDocument then expandTemplate.
QString expandTemplateLines(const QStringList& lines, const TagHandler& handler);

}  // namespace varnek::reports
