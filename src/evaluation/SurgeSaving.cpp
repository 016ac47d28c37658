#include "evaluation/SurgeSaving.h"

#include <QString>

#include <set>
#include <utility>
#include <vector>

namespace varnek {

namespace {

struct PendingSurge {
    QString myDate;  // as stored, so equal dates compare equal as text
    int ampere = 0;
    int seqNr = 0;
};

// A surge is the same surge when its sequence number and date agree.
using SurgeKeys = std::set<std::pair<int, QString>>;

SurgeKeys storedSurges(const db::Database& db, std::int64_t serial) {
    db::Statement q = db.prepare(QStringLiteral("SELECT SeqNr, MyDate FROM SURGE2 WHERE Arrester = ?1"));
    q.bind(1, serial);
    SurgeKeys keys;
    while (q.step()) keys.emplace(static_cast<int>(q.integer(0)), q.text(1));
    return keys;
}

// Last arrived first.
std::vector<PendingSurge> pendingSurges(const db::Database& db, std::int64_t serial, int receiveNo) {
    db::Statement q = db.prepare(QStringLiteral(
        "SELECT MyDate, Ampere, SeqNr FROM SURGE2TEMP WHERE Arrester = ?1 AND ReceiveNo = ?2 "
        "ORDER BY SeqNrInternal DESC, rowid DESC"));
    q.bind(1, serial).bind(2, receiveNo);
    std::vector<PendingSurge> surges;
    while (q.step())
        surges.push_back({q.text(0), static_cast<int>(q.integer(1)), static_cast<int>(q.integer(2))});
    return surges;
}

void storeSurge(const db::Database& db, std::int64_t serial, const PendingSurge& s) {
    db::Statement insert =
        db.prepare(QStringLiteral("INSERT INTO SURGE2 (Arrester, MyDate, Ampere, SeqNr) VALUES (?1, ?2, ?3, ?4)"));
    insert.bind(1, serial).bind(2, s.myDate).bind(3, s.ampere).bind(4, s.seqNr);
    insert.run();
}

void setBookmark(const db::Database& db, std::int64_t serial, const PendingSurge& first) {
    db::Statement find =
        db.prepare(QStringLiteral("SELECT rowid FROM SURGE2LAST WHERE Arrester = ?1 ORDER BY rowid LIMIT 1"));
    find.bind(1, serial);
    if (find.step()) {
        db::Statement update =
            db.prepare(QStringLiteral("UPDATE SURGE2LAST SET MyDate = ?1, SeqNr = ?2 WHERE rowid = ?3"));
        update.bind(1, first.myDate).bind(2, first.seqNr).bind(3, find.integer(0));
        update.run();
    } else {
        db::Statement insert =
            db.prepare(QStringLiteral("INSERT INTO SURGE2LAST (Arrester, MyDate, SeqNr) VALUES (?1, ?2, ?3)"));
        insert.bind(1, serial).bind(2, first.myDate).bind(3, first.seqNr);
        insert.run();
    }
}

}  // namespace

int saveSurges(const db::Database& db, std::int64_t serial, int receiveNo) {
    db::Transaction transaction(db);
    const std::vector<PendingSurge> pending = pendingSurges(db, serial, receiveNo);
    if (pending.empty()) return 0;

    int stored = 0;
    // Each pass tests against the stored surges as they were when it began.
    SurgeKeys known = storedSurges(db, serial);
    for (const PendingSurge& s : pending) {
        if (known.contains({s.seqNr, s.myDate})) break;
        storeSurge(db, serial, s);
        ++stored;
    }

    known = storedSurges(db, serial);
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        if (known.contains({it->seqNr, it->myDate})) break;
        storeSurge(db, serial, *it);
        ++stored;
    }

    setBookmark(db, serial, pending.back());
    transaction.commit();
    return stored;
}

}  // namespace varnek
