/*
 * Answers the arrester-type list and the type check by opening the manufacturer data anew on each
 * call through openData, which needs program settings.
 */
#include "admin/ArresterTypes.h"

#include "base/ProgramSettings.h"
#include "db/DbError.h"
#include "db/ManufacturerData.h"

namespace varnek::admin {

namespace {

std::unique_ptr<db::ManufacturerData> openData(const QString& file, const ProgramSettings* settings) {
    // Missing settings raise a DbError just like unreadable data, so check() reports them as
    // Unavailable.
    if (!settings) throw db::DbError(QStringLiteral("No program settings: cannot open %1").arg(file));
    return db::ManufacturerData::open(file, *settings);
}

}  // namespace

QStringList ArresterTypes::list() const { return openData(file_, settings_)->types(); }

ArresterTypes::Check ArresterTypes::check(const QString& type, QString* message) const {
    // An empty type is accepted without opening the data.
    if (type.isEmpty()) return Check::Known;
    try {
        return openData(file_, settings_)->findType(type) ? Check::Known : Check::Unknown;
    } catch (const db::DbError& e) {
        if (message) *message = e.text();
        return Check::Unavailable;
    }
}

}  // namespace varnek::admin
