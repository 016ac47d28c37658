#pragma once

#include "db/Schema.h"

#include <QString>

#include <cstdint>

namespace varnek::db {

class Database;

// What a data directory knows of its synchronising with a fleet server, in `fleetsync.DB` beside
// the tables (never exported: it describes this PC's copy, not the data). It is attached to the
// sync's own connection as `fleetsync`, so that what a pull brings and the bookmarks that say it
// was brought are committed together.
//
//   STATE             key/value: the fleet the bookmarks belong to, per fact table the row
//                     pushed last (its row number and key, to notice a table replaced since) and
//                     the server transaction horizon pulled up to, the same for registrations and
//                     surge bookmarks, and when this PC last synchronised
//   AGREED_ARRESTER   the registrations as both sides had them after the last sync: a local record
//                     that differs from its copy here was changed (or deleted) on this PC since
//   AGREED_SURGE2LAST the surge bookmarks likewise
class FleetSyncState {
public:
    static QString fileName() { return QStringLiteral("fleetsync.DB"); }

    // Attaches (and creates where missing) the state file to `db`'s connection.
    explicit FleetSyncState(const Database& db);
    ~FleetSyncState();
    FleetSyncState(const FleetSyncState&) = delete;
    FleetSyncState& operator=(const FleetSyncState&) = delete;

    QString value(const QString& key) const;
    void setValue(const QString& key, const QString& value) const;
    // Forgets every bookmark and agreement (another fleet, or a state that cannot be trusted).
    void reset() const;

    // The last row of `table` pushed, 0 when none; its key as "Arrester|MyDate[|SeqNr]".
    std::int64_t pushedRow(Table table) const;
    void setPushed(Table table, std::int64_t row, const QString& key) const;
    // Whether the row the push bookmark names is still the one pushed; when it is not (the table
    // was replaced by an import, or rows at its end removed), what was pushed and pulled of the
    // table cannot be told from its row numbers any more.
    bool pushedRowStands(Table table) const;
    QString rowKey(Table table, std::int64_t row) const;

    // Replaces the agreed copy of arrester.DB and surge2last.DB by the tables as they are now;
    // without `registrations`, only that of surge2last.DB (the registrations are known to agree).
    void agreeOnAll(bool registrations = true) const;

    // When this PC last completed a sync ("yyyy-MM-dd HH:mm:ss"), empty when never. Read without
    // taking the data directory's lock.
    static QString lastSync(const QString& lcmdataDir);

private:
    const Database& db_;
};

}  // namespace varnek::db
