#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

struct pg_conn;
struct pg_result;

namespace varnek::db {

// A failure at the fleet server: its text names the server and gives libpq's (or the server's)
// reason on one line.
class ServerError : public std::runtime_error {
public:
    explicit ServerError(const QString& text, QString sqlState = {})
        : std::runtime_error(text.toStdString()), text_(text), sqlState_(std::move(sqlState)) {}
    const QString& text() const { return text_; }
    // The server's SQLSTATE ("23505"); for a refused connection "28P01" (the password is wrong)
    // or "needs-password" (the server wants one none was given for); else empty.
    const QString& sqlState() const { return sqlState_; }
    bool isUniqueViolation() const { return sqlState_ == QStringLiteral("23505"); }
    bool isInsufficientPrivilege() const { return sqlState_ == QStringLiteral("42501"); }
    bool needsPassword() const { return sqlState_ == QStringLiteral("needs-password"); }
    bool isWrongPassword() const { return sqlState_ == QStringLiteral("28P01"); }

private:
    QString text_;
    QString sqlState_;
};

// One result of a statement; rows and fields by 0-based index, values as the server's text.
class PgResult {
public:
    explicit PgResult(pg_result* result) : result_(result) {}
    ~PgResult();
    PgResult(PgResult&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
    PgResult& operator=(PgResult&&) = delete;
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;

    int rows() const;
    bool isNull(int row, int field) const;
    QString text(int row, int field) const;
    std::int64_t integer(int row, int field) const;
    // Values of a binary result.
    std::int64_t int8(int row, int field) const;
    double float8(int row, int field) const;
    // Rows a command changed ("INSERT 0 5" gives 5).
    std::int64_t affected() const;

private:
    pg_result* result_;
};

// A statement parameter: text as the server reads it, or NULL.
using PgParam = std::optional<QString>;

// A connection to the fleet server through libpq. Every value goes in as a bound parameter; the
// SQL texts are constants of the program. Failures throw ServerError naming the server.
class PgConnection {
public:
    // Connects with a libpq connection string ("host=… port=… dbname=…" or "service=NAME").
    // A connection that does not answer gives up after `connectTimeoutSeconds` unless the string
    // sets connect_timeout itself.
    // With `password`, that password is given (else libpq's password file or service file).
    static std::unique_ptr<PgConnection> connect(const QString& conninfo, int connectTimeoutSeconds = 10,
                                                 const std::optional<QString>& password = std::nullopt);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // "db.example.org:5432/fleet" — how messages name the server (never with a password).
    const QString& name() const { return name_; }

    PgResult exec(const char* sql, const std::vector<PgParam>& params = {});
    // The same with the values in binary form (PgResult::int8, float8): no numbers through text.
    PgResult execBinary(const char* sql, const std::vector<PgParam>& params = {});
    // Runs several statements of the program's own text (no parameters).
    void execScript(const char* sql);

    // COPY … FROM STDIN: `data` is the whole stream (binary COPY format) or is produced in
    // pieces by `next` until it returns an empty array. When `next` throws, the copy is ended as
    // failed on the server and the exception passes on.
    std::int64_t copyIn(const char* sql, const std::function<QByteArray()>& next);
    // COPY … TO STDOUT: every piece the server sends, in order.
    void copyOut(const char* sql, const std::function<void(const char* data, int size)>& each);

    // A quoted identifier for a name that cannot be a parameter (a role in GRANT).
    QString quoteIdentifier(const QString& name) const;


private:
    explicit PgConnection(pg_conn* conn);
    [[noreturn]] void fail(const QString& what) const;
    [[noreturn]] void failResult(pg_result* result) const;
    PgResult run(const char* sql, const std::vector<PgParam>& params, int resultFormat);

    pg_conn* conn_;
    QString name_;
};

// The libpq reason on one line, without the "FATAL:  " or "ERROR:  " the server puts in it.
QString oneLine(QString reason);

}  // namespace varnek::db
