#pragma once

#include <QString>

#include <stdexcept>

namespace varnek::admin {

// A failure of the zip library or of a file operation around the archive, with its text.
class ArchiveError : public std::runtime_error {
public:
    explicit ArchiveError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

}  // namespace varnek::admin
