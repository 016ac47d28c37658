#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;

namespace varnek::db {

// One prepared SQL statement. Every value from outside goes in through bind(); the SQL text
// itself is always a constant of the program.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters by 1-based index or by name (":name").
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, double value);
    Statement& bind(int index, const QString& value);
    Statement& bind(int index, const char* value) { return bind(index, QString::fromUtf8(value)); }
    Statement& bind(int index, const QByteArray& blob);
    Statement& bind(int index, const QDateTime& value);
    Statement& bindNull(int index);
    Statement& bindVariant(int index, const QVariant& value);
    template <typename T>
    Statement& bind(const char* name, const T& value) {
        return bind(parameterIndex(name), value);
    }

    // Advances to the next row; false when there is none. Throws DbError on engine errors.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    // Case-insensitive; -1 when the result has no such column.
    int columnIndex(const QString& name) const;

    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;
    QDateTime dateTime(int column) const;
    QVariant value(int column) const;
    // The engine's statement, for what the calls above do not reach (a column's value as it is).
    sqlite3_stmt* handle() const { return stmt_; }

    bool isNull(const QString& name) const { return isNull(require(name)); }
    std::int64_t integer(const QString& name) const { return integer(require(name)); }
    double real(const QString& name) const { return real(require(name)); }
    QString text(const QString& name) const { return text(require(name)); }
    QByteArray blob(const QString& name) const { return blob(require(name)); }
    QDateTime dateTime(const QString& name) const { return dateTime(require(name)); }

private:
    int parameterIndex(const char* name) const;
    int require(const QString& name) const;
    void check(int rc) const;

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Date and time as the tables store them: local time "YYYY-MM-DD HH:MM:SS", which sorts and
// compares as text.
QString toDbText(const QDateTime& value);
QDateTime fromDbText(const QString& text);

}  // namespace varnek::db
