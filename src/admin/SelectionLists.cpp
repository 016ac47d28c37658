/*
 * Gives the administration window's pick lists, each call reading through a fresh ArresterTable on
 * db_ and turning its values into text.
 */
#include "admin/SelectionLists.h"

#include "admin/InputRules.h"
#include "db/ArresterTable.h"
#include "db/Database.h"

namespace varnek::admin {

QStringList SelectionLists::stations() const { return db::ArresterTable(db_).stations(); }

QStringList SelectionLists::positions(const QString& station) const {
    return db::ArresterTable(db_).positions(station);
}

PositionValues SelectionLists::atPosition(const QString& station, const QString& pos) const {
    PositionValues v;
    // Numbers become text by numberText, the same form the bound inputs show.
    const auto number = [](const std::optional<double>& value) { return value ? numberText(*value) : QString(); };
    // For each row at the position every phase is listed, while the other fields are merged
    // through mergeDistinct, an unset voltage entering as empty text.
    for (const db::PositionFields& f : db::ArresterTable(db_).positionFields(station, pos)) {
        v.phases << f.phase;
        v.sysVoltages = mergeDistinct(v.sysVoltages, {number(f.sysVoltage)});
        v.ratVoltages = mergeDistinct(v.ratVoltages, {number(f.ratVoltage)});
        v.arresterSerials = mergeDistinct(v.arresterSerials, {f.aId});
        v.opVoltages = mergeDistinct(v.opVoltages, {number(f.opVoltage)});
    }
    return v;
}

std::optional<db::ArresterRecord> SelectionLists::locate(const QString& station, const QString& pos,
                                                         const QString& phase) const {
    return db::ArresterTable(db_).findByStationPosPhase(station, pos, phase);
}

QStringList SelectionLists::serials() const {
    QStringList out;
    // Numeric ids become decimal text, 1042 giving "1042".
    for (const std::int64_t id : db::ArresterTable(db_).serials()) out << QString::number(id);
    return out;
}

}  // namespace varnek::admin
