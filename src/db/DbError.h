#pragma once

#include <QString>

#include <stdexcept>

namespace varnek::db {

// An error of the database engine, carrying the engine's message text. A duplicate primary key
// carries "Key violation.", the text callers look for.
class DbError : public std::runtime_error {
public:
    DbError(const QString& text, int code = 0)
        : std::runtime_error(text.toStdString()), text_(text), code_(code) {}

    const QString& text() const { return text_; }
    int code() const { return code_; }
    bool isKeyViolation() const { return text_ == keyViolationText(); }

    static QString keyViolationText() { return QStringLiteral("Key violation."); }

private:
    QString text_;
    int code_;
};

}  // namespace varnek::db
