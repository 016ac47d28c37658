/*
 * Turns the settings dialog's connection fields into a libpq connection string, reads such a
 * string back into fields, and runs the connection test. conninfo() quotes each value the way
 * libpq reads it, and parse() goes through libpq's own parser. run() first connects and sorts a
 * failed login into an outcome based on the server error. It then reads the fleet schema and
 * compares its version with the program's. A ServerError from either step is reported through the
 * outcome and its text.
 */
#include "db/FleetServerLogin.h"

#include "db/FleetServerSchema.h"
#include "db/PgConnection.h"

#include <libpq-fe.h>

namespace varnek::db {

namespace {

// A value as a connection string holds it: in single quotes, with \ and ' escaped.
QString quoted(QString value) {
    // Backslashes are doubled before quotes are escaped, so the backslash added before a quote is
    // not doubled again: a'b becomes 'a\'b'.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

}  // namespace

QString FleetServerFields::conninfo() const {
    QStringList parts;
    const auto add = [&](const char* key, const QString& value) {
        // Values are trimmed, and a blank value leaves its keyword out, so empty fields give an
        // empty string.
        if (!value.trimmed().isEmpty()) parts << QLatin1String(key) + QLatin1Char('=') + quoted(value.trimmed());
    };
    add("service", service);
    add("host", host);
    add("port", port);
    add("dbname", dbname);
    add("user", user);
    add("sslmode", sslmode);
    return parts.join(QLatin1Char(' '));
}

std::optional<FleetServerFields> FleetServerFields::parse(const QString& conninfo) {
    char* error = nullptr;
    // On failure, error holds a message that must be freed with PQfreemem. On success, keywords
    // the string does not set come back with a null val.
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (!options) {
        PQfreemem(error);
        return std::nullopt;
    }
    FleetServerFields f;
    // libpq ends the option list with an entry whose keyword is null.
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val) continue;
        const QString key = QString::fromLatin1(o->keyword);
        const QString value = QString::fromUtf8(o->val);
        // Both host and hostaddr fill host, so when both are set, the one that comes later in
        // libpq's list wins. Keywords not named here are dropped.
        if (key == QStringLiteral("service")) f.service = value;
        else if (key == QStringLiteral("host") || key == QStringLiteral("hostaddr")) f.host = value;
        else if (key == QStringLiteral("port")) f.port = value;
        else if (key == QStringLiteral("dbname")) f.dbname = value;
        else if (key == QStringLiteral("user")) f.user = value;
        else if (key == QStringLiteral("sslmode")) f.sslmode = value;
    }
    // The option list belongs to the caller and is released with libpq's own function.
    PQconninfoFree(options);
    return f;
}

FleetServerCheck FleetServerCheck::run(const QString& conninfo, const std::optional<QString>& password) {
    FleetServerCheck c;
    std::unique_ptr<PgConnection> server;
    try {
        server = PgConnection::connect(conninfo, 10, password);
    } catch (const ServerError& e) {
        c.text = e.text();
        // The checks run in order: missing password, wrong password, then SQLSTATE class 28
        // (invalid authorization) or 3D000 (unknown database) as a refused login. Anything else
        // keeps the default outcome, Unreachable.
        if (e.needsPassword()) {
            c.outcome = Outcome::NeedsPassword;
            c.text = QStringLiteral("The fleet server answers and asks for a password.");
        } else if (e.isWrongPassword()) {
            c.outcome = Outcome::WrongPassword;
            c.text = QStringLiteral("The fleet server answers, but the password is not right (%1).").arg(e.text());
        } else if (e.sqlState().startsWith(QStringLiteral("28")) || e.sqlState() == QStringLiteral("3D000")) {
            c.outcome = Outcome::Refused;
            c.text = QStringLiteral("The fleet server answers, but refuses the login (%1).").arg(e.text());
        } else {
            c.text = QStringLiteral("The fleet server cannot be reached (%1).").arg(e.text());
        }
        return c;
    }
    try {
        // read() gives nothing when fleet.meta is absent or has no schema version.
        const auto info = FleetServerSchema::read(*server);
        if (!info) {
            c.outcome = Outcome::NoSchema;
            c.text = QStringLiteral("The fleet server answers and the login is right, but the fleet schema is not there: "
                                    "the owner of the fleet data runs varnek-cli server init.");
        } else if (info->version > FleetServerSchema::kVersion) {
            c.outcome = Outcome::NewerSchema;
            c.schemaVersion = info->version;
            c.text = QStringLiteral("The fleet server answers and the login is right, but its fleet schema is version %1, "
                                    "newer than this program knows (%2): update the program.")
                         .arg(info->version)
                         .arg(FleetServerSchema::kVersion);
        } else {
            c.outcome = Outcome::Ready;
            c.schemaVersion = info->version;
            c.text = QStringLiteral("The fleet server answers, the login is right and the fleet schema is there "
                                    "(version %1).")
                         .arg(info->version);
        }
    } catch (const ServerError& e) {
        // A ServerError while reading the schema, for example a role without rights on fleet.meta,
        // counts as Refused.
        c.outcome = Outcome::Refused;
        c.text = QStringLiteral("The fleet server answers, but refuses to show the fleet schema (%1).").arg(e.text());
    }
    return c;
}

}  // namespace varnek::db
