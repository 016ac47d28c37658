#include "admin/SelectionLists.h"

#include "admin/InputRules.h"
#include "db/ArresterTable.h"
#include "db/Database.h"

namespace varnek::admin {

QStringList SelectionLists::stations() const {
    db::Statement s = db_.prepare(QStringLiteral("SELECT DISTINCT STATION FROM ARRESTER ORDER BY STATION"));
    QStringList out;
    while (s.step()) out << s.text(0);
    return out;
}

QStringList SelectionLists::positions(const QString& station) const {
    db::Statement s = db_.prepare(
        QStringLiteral("SELECT DISTINCT POS FROM ARRESTER WHERE ARRESTER.STATION = ?1 ORDER BY POS"));
    s.bind(1, station);
    QStringList out;
    while (s.step()) out << s.text(0);
    return out;
}

PositionValues SelectionLists::atPosition(const QString& station, const QString& pos) const {
    db::Statement s = db_.prepare(QStringLiteral(
        "SELECT PHASE, SYSVOLTAGE, RATVOLTAGE, A_ID, OPVOLTAGE FROM ARRESTER "
        "WHERE ARRESTER.POS = ?1 AND ARRESTER.STATION = ?2 ORDER BY ID"));
    s.bind(1, pos).bind(2, station);
    PositionValues v;
    const auto number = [&s](int column) { return s.isNull(column) ? QString() : numberText(s.real(column)); };
    while (s.step()) {
        v.phases << s.text(0);
        v.sysVoltages = mergeDistinct(v.sysVoltages, {number(1)});
        v.ratVoltages = mergeDistinct(v.ratVoltages, {number(2)});
        v.arresterSerials = mergeDistinct(v.arresterSerials, {s.text(3)});
        v.opVoltages = mergeDistinct(v.opVoltages, {number(4)});
    }
    return v;
}

std::optional<db::ArresterRecord> SelectionLists::locate(const QString& station, const QString& pos,
                                                         const QString& phase) const {
    return db::ArresterTable(db_).findByStationPosPhase(station, pos, phase);
}

QStringList SelectionLists::serials() const {
    db::Statement s = db_.prepare(QStringLiteral("SELECT ID FROM ARRESTER ORDER BY ID"));
    QStringList out;
    while (s.step()) out << QString::number(s.integer(0));
    return out;
}

}  // namespace varnek::admin
