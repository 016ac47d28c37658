#pragma once

#include <QString>

#include <optional>

namespace varnek::db {

// The parts of a fleet server's connection string the settings dialog shows, and the string they
// make. Either a service of libpq's service file, or host, port, database, user and TLS mode.
struct FleetServerFields {
    QString service;
    QString host;
    QString port;
    QString dbname;
    QString user;
    QString sslmode;  // libpq's words: disable, allow, prefer, require, verify-ca, verify-full

    // "host='db.example.org' port='5432' …", values quoted as libpq reads them; empty parts left out.
    QString conninfo() const;
    // The server as a password question names it: its host, else its service.
    QString server() const { return host.isEmpty() ? service : host; }
    // The parts of a connection string; nothing when libpq cannot read it.
    static std::optional<FleetServerFields> parse(const QString& conninfo);
};

// What "Test connection" found, in plain words.
struct FleetServerCheck {
    enum class Outcome { Ready, NoSchema, NewerSchema, NeedsPassword, WrongPassword, Unreachable, Refused };
    Outcome outcome = Outcome::Unreachable;
    int schemaVersion = 0;
    QString text;

    // Connects (with `password` when given) and looks for the fleet schema. Throws nothing.
    static FleetServerCheck run(const QString& conninfo, const std::optional<QString>& password = std::nullopt);
};

}  // namespace varnek::db
