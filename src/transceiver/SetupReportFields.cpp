/*
 * Builds the caption and value pairs of one arrester's block in the printed setup list; the
 * voltage caption depends on the installation mode.
 */
#include "transceiver/SetupReportFields.h"

namespace varnek::setup {

QString setupVoltageCaption(int mode) {
    // Only mode 3 gets the phase-phase caption; every other mode, 1 included, reads phase-ground.
    return mode == 3 ? QStringLiteral("System voltage phase-phase(kVrms):")
                     : QStringLiteral("System voltage phase-ground(kVrms):");
}

std::vector<SetupReportField> setupReportFields(const db::ArresterRecord& row) {
    return {
        {QStringLiteral("Sensor serial number:"), QString::number(row.id)},
        {QStringLiteral("Arrester identification:"), row.staPosPha},
        {QStringLiteral("Station:"), row.station},
        {QStringLiteral("Position:"), row.pos},
        {QStringLiteral("Phase:"), row.phase},
        {setupVoltageCaption(row.mode), QString::number(row.sysVoltage)},
        {QStringLiteral("Arrester type:"), row.type},
        {QStringLiteral("Arrester serial number:"), row.aId},
    };
}

}  // namespace varnek::setup
