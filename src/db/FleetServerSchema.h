#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace varnek::db {

class PgConnection;

// The fleet schema on a PostgreSQL server: the mirrored tables, the record of unregistered
// sensors, the way a field PC unregisters one, and its version.
namespace FleetServerSchema {

// The version this program creates and understands.
constexpr int kVersion = 2;
// The first version with the bulk load of a first sync into an empty server.
constexpr int kBulkLoadVersion = 2;

struct Info {
    int version = 0;
    QString fleetId;  // chosen when the schema is made; a PC's bookmarks belong to one fleet
};

// The schema's version on the server, nothing when it is not there. Throws ServerError.
std::optional<Info> read(PgConnection& server);
// The schema, refused (ServerError with the reason) when it is missing or newer than kVersion.
Info require(PgConnection& server);

// Creates the schema, or upgrades an older one, as the connected role (who becomes its owner),
// and grants each of `fieldRoles` what a field PC needs. Idempotent. A newer schema is refused
// untouched. Returns what was done, a line each. Throws ServerError.
QStringList init(PgConnection& server, const QStringList& fieldRoles);

}  // namespace FleetServerSchema

}  // namespace varnek::db
