#include "analysis/ArresterLists.h"

#include "db/Database.h"

namespace varnek::analysis {

QStringList ArresterLists::stations() const {
    db::Statement s = db_.prepare(QStringLiteral("SELECT DISTINCT STATION FROM ARRESTER ORDER BY STATION"));
    QStringList out;
    while (s.step()) out << s.text(0);
    return out;
}

QStringList ArresterLists::positions(const QString& station) const {
    db::Statement s = db_.prepare(
        QStringLiteral("SELECT DISTINCT POS FROM ARRESTER WHERE ARRESTER.STATION = :station ORDER BY POS"));
    s.bind(":station", station);
    QStringList out;
    while (s.step()) out << s.text(0);
    return out;
}

QStringList ArresterLists::phases(const QString& station, const QString& pos) const {
    db::Statement s = db_.prepare(QStringLiteral(
        "SELECT PHASE FROM ARRESTER WHERE ARRESTER.POS = :pos AND ARRESTER.STATION = :station ORDER BY ID"));
    s.bind(":pos", pos).bind(":station", station);
    QStringList out;
    while (s.step()) out << s.text(0);
    return out;
}

}  // namespace varnek::analysis
