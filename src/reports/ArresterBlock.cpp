/*
 * Builds the arrester head of a report, with the same labels in the same order whether or not an
 * arrester record exists.
 */
#include "reports/ArresterBlock.h"

#include "reports/ReportFormat.h"

namespace varnek::reports {

ArresterBlock arresterBlock(const std::optional<db::ArresterRecord>& arrester, bool spacedVoltageLabel) {
    // A default record stands in when there is none, so the fields below can be read without
    // checks.
    const db::ArresterRecord a = arrester.value_or(db::ArresterRecord{});
    const bool has = arrester.has_value();
    // With no arrester, each value is blanked, including the number text and id taken from the
    // default record.
    const auto value = [has](const QString& text) { return has ? text : QString(); };
    ArresterBlock block;
    block.station = value(a.station);
    block.pos = value(a.pos);
    block.phase = value(a.phase);
    // Mode 0 still chooses a voltage label, so the label row stays present when there is no
    // arrester.
    const int mode = has ? a.mode : 0;
    block.rows = {
        {QStringLiteral("Arrester identification:"), value(a.staPosPha)},
        {spacedVoltageLabel ? spacedSystemVoltageLabel(mode) : systemVoltageLabel(mode), value(numberText(a.sysVoltage))},
        {QStringLiteral("Rated voltage (kVrms):"), value(numberText(a.ratVoltage))},
        {QStringLiteral("Arrester type:"), value(a.type)},
        {QStringLiteral("Arrester serial number:"), value(a.aId)},
        {QStringLiteral("Continuous operating voltage (kVrms):"), value(numberText(a.opVoltage))},
        {QStringLiteral("Sensor serial number:"), value(QString::number(a.id))},
    };
    return block;
}

}  // namespace varnek::reports
