#include "analysis/SurgeHistory.h"

#include "db/Database.h"

namespace varnek::analysis {

std::vector<db::SurgeRecord> loadSurgeHistory(const db::Database& db, std::int64_t arrester, const QDateTime& updated) {
    db::Statement s = db.prepare(QStringLiteral(
        "SELECT Arrester, MyDate, Ampere, SeqNr FROM SURGE2 "
        "WHERE SURGE2.ARRESTER = :arrester AND SURGE2.MYDATE > :pArresterDate ORDER BY MYDATE ASC, AMPERE DESC"));
    // A record without UPDATED hides nothing: the empty text sorts before every time stamp.
    s.bind(":arrester", arrester).bind(":pArresterDate", updated.isValid() ? db::toDbText(updated) : QStringLiteral(""));
    std::vector<db::SurgeRecord> rows;
    while (s.step()) {
        db::SurgeRecord r;
        r.arrester = s.integer(0);
        r.myDate = db::fromDbText(s.text(1));
        r.ampere = static_cast<int>(s.integer(2));
        r.seqNr = static_cast<int>(s.integer(3));
        rows.push_back(r);
    }
    return rows;
}

}  // namespace varnek::analysis
