#pragma once

#include <QString>

#include <stdexcept>

namespace varnek::demo {

// Why the demo data could not be made; the text is for the user.
class DemoError : public std::runtime_error {
public:
    explicit DemoError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

}  // namespace varnek::demo
