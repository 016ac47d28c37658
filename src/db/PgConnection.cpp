#include "db/PgConnection.h"

#include "db/PgBinaryCopy.h"

#include <libpq-fe.h>

#include <QRegularExpression>

namespace varnek::db {

QString oneLine(QString reason) {
    reason = reason.trimmed();
    reason.replace(QRegularExpression(QStringLiteral("\\s*\\n\\s*")), QStringLiteral("; "));
    // libpq puts the server's severity inside its sentence ("… failed: FATAL:  password …").
    static const QRegularExpression severity(QStringLiteral("\\b(FATAL|ERROR|PANIC):\\s+"));
    reason.remove(severity);
    return reason;
}

namespace {

// "service fleet" for a connection string that names a service, else "local socket".
QString serviceOf(const QString& conninfo) {
    QString service;
    char* error = nullptr;
    if (PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &error)) {
        for (PQconninfoOption* o = options; o->keyword; ++o)
            if (o->val && qstrcmp(o->keyword, "service") == 0) service = QString::fromUtf8(o->val);
        PQconninfoFree(options);
    }
    PQfreemem(error);
    return service.isEmpty() ? QStringLiteral("local socket") : QStringLiteral("service ") + service;
}

}  // namespace

PgResult::~PgResult() { PQclear(result_); }
int PgResult::rows() const { return PQntuples(result_); }
bool PgResult::isNull(int row, int field) const { return PQgetisnull(result_, row, field) != 0; }
QString PgResult::text(int row, int field) const { return QString::fromUtf8(PQgetvalue(result_, row, field)); }
std::int64_t PgResult::integer(int row, int field) const { return text(row, field).toLongLong(); }
std::int64_t PgResult::int8(int row, int field) const {
    if (PQgetisnull(result_, row, field)) return 0;
    return PgCopyReader::int8(QByteArray::fromRawData(PQgetvalue(result_, row, field), PQgetlength(result_, row, field)));
}
double PgResult::float8(int row, int field) const {
    if (PQgetisnull(result_, row, field)) return 0;
    return PgCopyReader::float8(QByteArray::fromRawData(PQgetvalue(result_, row, field), PQgetlength(result_, row, field)));
}
std::int64_t PgResult::affected() const { return QByteArray(PQcmdTuples(result_)).toLongLong(); }

std::unique_ptr<PgConnection> PgConnection::connect(const QString& conninfo, int connectTimeoutSeconds,
                                                   const std::optional<QString>& password) {
    const QByteArray info = conninfo.toUtf8();
    const QByteArray timeout = QByteArray::number(connectTimeoutSeconds);
    const QByteArray secret = password ? password->toUtf8() : QByteArray();
    // The connection string comes first and is expanded; the keywords after it only fill in what
    // it leaves open, so a user's own connect_timeout or application_name stands.
    // A server that stops answering in the middle of a sync (a cable pulled, a host gone) is
    // noticed within about a minute instead of never: TCP keepalives and a user timeout on data
    // the server does not acknowledge.
    const char* keywords[] = {"connect_timeout", "application_name", "keepalives", "keepalives_idle", "keepalives_interval",
                              "keepalives_count", "tcp_user_timeout", "dbname", password ? "password" : nullptr, nullptr};
    const char* values[] = {timeout.constData(), "varnek", "1", "30", "10", "3", "60000", info.constData(),
                            password ? secret.constData() : nullptr, nullptr};
    // With expand_dbname, "dbname" holding a connection string is taken apart; later keywords
    // override earlier ones, which is why the string is last.
    pg_conn* conn = PQconnectdbParams(keywords, values, 1);
    if (!conn) throw ServerError(QStringLiteral("fleet server: out of memory"));
    if (PQstatus(conn) != CONNECTION_OK) {
        QString where = QString::fromUtf8(PQhost(conn) ? PQhost(conn) : "");
        // Never a word of the connection string itself, which may hold a password.
        if (where.isEmpty() || where.startsWith(QLatin1Char('/'))) where = serviceOf(conninfo);
        const QString port = QString::fromUtf8(PQport(conn) ? PQport(conn) : "");
        const QString db = QString::fromUtf8(PQdb(conn) ? PQdb(conn) : "");
        const QString reason = oneLine(QString::fromUtf8(PQerrorMessage(conn)));
        const bool needsPassword = PQconnectionNeedsPassword(conn) != 0;
        PQfinish(conn);
        QString name = where;
        if (!port.isEmpty() && !where.contains(QLatin1Char(' '))) name += QLatin1Char(':') + port;
        if (!db.isEmpty()) name += QLatin1Char('/') + db;
        // libpq has no code for a refused login, only its text (which the server sends in English
        // for authentication failures, whatever its locale).
        const QString state = needsPassword ? QStringLiteral("needs-password")
                              : reason.contains(QStringLiteral("password authentication failed")) ? QStringLiteral("28P01")
                                                                                                   : QString();
        throw ServerError(QStringLiteral("fleet server %1: %2").arg(name, reason), state);
    }
    return std::unique_ptr<PgConnection>(new PgConnection(conn));
}

PgConnection::PgConnection(pg_conn* conn) : conn_(conn) {
    // The server's notices ("terminating connection due to …") would go to standard error beside
    // the one line a failure is; the failure itself says what matters.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    const QString host = QString::fromUtf8(PQhost(conn_));
    name_ = QStringLiteral("%1:%2/%3").arg(host, QString::fromUtf8(PQport(conn_)), QString::fromUtf8(PQdb(conn_)));
    // Text comparisons of time stamps must be byte order, whatever the database's locale.
    // Every statement of ours is a walk along an index whose bounds the planner cannot see (they
    // come as settings or parameters), so it guesses a large cost and would compile the statement
    // to machine code first, which takes longer than the walk.
    execScript("SET client_encoding = 'UTF8'; SET search_path = pg_catalog, pg_temp; "
               "SET extra_float_digits = 3; SET client_min_messages = warning; SET jit = off");
}

PgConnection::~PgConnection() { PQfinish(conn_); }

void PgConnection::fail(const QString& what) const {
    QString reason = oneLine(QString::fromUtf8(PQerrorMessage(conn_)));
    if (reason.isEmpty()) reason = what;
    throw ServerError(QStringLiteral("fleet server %1: %2").arg(name_, reason));
}

void PgConnection::failResult(pg_result* result) const {
    QString reason = oneLine(QString::fromUtf8(PQresultErrorMessage(result)));
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    const QString sqlState = QString::fromLatin1(state ? state : "");
    PQclear(result);
    if (reason.isEmpty()) reason = oneLine(QString::fromUtf8(PQerrorMessage(conn_)));
    throw ServerError(QStringLiteral("fleet server %1: %2").arg(name_, reason), sqlState);
}

PgResult PgConnection::exec(const char* sql, const std::vector<PgParam>& params) { return run(sql, params, 0); }

PgResult PgConnection::execBinary(const char* sql, const std::vector<PgParam>& params) { return run(sql, params, 1); }

PgResult PgConnection::run(const char* sql, const std::vector<PgParam>& params, int resultFormat) {
    std::vector<QByteArray> storage;
    storage.reserve(params.size());
    std::vector<const char*> values;
    for (const PgParam& p : params) {
        if (p) {
            storage.push_back(p->toUtf8());
            values.push_back(storage.back().constData());
        } else {
            values.push_back(nullptr);
        }
    }
    pg_result* result = PQexecParams(conn_, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, resultFormat);
    if (!result) fail(QStringLiteral("no answer"));
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) failResult(result);
    return PgResult(result);
}

void PgConnection::execScript(const char* sql) {
    pg_result* result = PQexec(conn_, sql);
    if (!result) fail(QStringLiteral("no answer"));
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) failResult(result);
    PQclear(result);
}

std::int64_t PgConnection::copyIn(const char* sql, const std::function<QByteArray()>& next) {
    pg_result* start = PQexec(conn_, sql);
    if (!start) fail(QStringLiteral("no answer"));
    if (PQresultStatus(start) != PGRES_COPY_IN) failResult(start);
    PQclear(start);
    for (;;) {
        QByteArray piece;
        try {
            piece = next();
        } catch (...) {
            // The producer gave up (a cancel, a local read failing): end the copy as failed, so
            // the server drops it and the connection takes the ROLLBACK that follows.
            if (PQputCopyEnd(conn_, "the sending side stopped") == 1)
                while (pg_result* r = PQgetResult(conn_)) PQclear(r);
            throw;
        }
        if (piece.isEmpty()) break;
        if (PQputCopyData(conn_, piece.constData(), int(piece.size())) != 1) fail(QStringLiteral("copy interrupted"));
    }
    if (PQputCopyEnd(conn_, nullptr) != 1) fail(QStringLiteral("copy interrupted"));
    std::int64_t rows = 0;
    pg_result* end = nullptr;
    bool failed = false;
    while ((end = PQgetResult(conn_)) != nullptr) {
        if (PQresultStatus(end) != PGRES_COMMAND_OK) {
            failed = true;
            failResult(end);
        }
        rows = QByteArray(PQcmdTuples(end)).toLongLong();
        PQclear(end);
    }
    (void)failed;
    return rows;
}

void PgConnection::copyOut(const char* sql, const std::function<void(const char*, int)>& each) {
    pg_result* start = PQexec(conn_, sql);
    if (!start) fail(QStringLiteral("no answer"));
    if (PQresultStatus(start) != PGRES_COPY_OUT) failResult(start);
    PQclear(start);
    for (;;) {
        char* buffer = nullptr;
        const int n = PQgetCopyData(conn_, &buffer, 0);
        if (n > 0) {
            try {
                each(buffer, n);
            } catch (...) {
                PQfreemem(buffer);
                // Drain what the server still sends, so the connection stays usable for ROLLBACK.
                char* rest = nullptr;
                while (PQgetCopyData(conn_, &rest, 0) > 0) PQfreemem(rest);
                while (pg_result* r = PQgetResult(conn_)) PQclear(r);
                throw;
            }
            PQfreemem(buffer);
            continue;
        }
        if (n == -1) break;
        fail(QStringLiteral("copy interrupted"));
    }
    while (pg_result* end = PQgetResult(conn_)) {
        if (PQresultStatus(end) != PGRES_COMMAND_OK) failResult(end);
        PQclear(end);
    }
}

QString PgConnection::quoteIdentifier(const QString& name) const {
    const QByteArray utf8 = name.toUtf8();
    char* quoted = PQescapeIdentifier(conn_, utf8.constData(), std::size_t(utf8.size()));
    if (!quoted) fail(QStringLiteral("cannot quote a name"));
    const QString out = QString::fromUtf8(quoted);
    PQfreemem(quoted);
    return out;
}

}  // namespace varnek::db
