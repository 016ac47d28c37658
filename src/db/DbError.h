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
    // The engine's extended result code; 0 for a failure the program itself found.
    int code() const { return code_; }
    // A stored key that is taken already, by the engine's code (never by the message text).
    bool isKeyViolation() const { return isKeyViolationCode(code_); }
    static bool isKeyViolationCode(int code) { return code == kPrimaryKeyConstraint || code == kUniqueConstraint; }
    // The engine's extended codes of a primary-key and of a unique constraint that failed.
    static constexpr int kPrimaryKeyConstraint = 1555;
    static constexpr int kUniqueConstraint = 2067;

    static QString keyViolationText() { return QStringLiteral("Key violation."); }
    // A statement stopped on purpose (the engine's SQLITE_INTERRUPT).
    bool isInterrupted() const { return code_ == 9; }

private:
    QString text_;
    int code_;
};

}  // namespace varnek::db
