#include "SensorReading.h"

#include "SurgeRecord.h"
#include "Waveform.h"

namespace varnek::sim {

SensorReading synthesiseReading(const SensorSpec& spec) {
    SensorReading r;
    r.spec = spec;
    r.spec.current = resolveCurrentThird(spec.current, spec.probe, spec.mode);
    const bool high = isHighSerial(spec.serial);
    const double currentScale = countsPerMilliAmp(CurrentChannel, high);
    auto make = [&](const ChannelSpec& c, double scale, const char* name) {
        int clipped = 0;
        const Samples s = synthesise(c, spec.frequency, scale, &clipped);
        if (clipped > 0) {
            r.warnings << QStringLiteral("sensor %1: %2 samples of the %3 clipped to 0..65535")
                              .arg(spec.serial)
                              .arg(clipped)
                              .arg(QLatin1String(name));
        }
        return s;
    };
    r.current = make(r.spec.current, currentScale, "current channel");
    r.probe = make(spec.probe, countsPerMilliAmp(ProbeChannel, high), "probe channel");
    r.total = make(spec.total ? *spec.total : r.spec.current, currentScale, "total leakage waveform");

    MeasurementFields k{spec.serial, spec.resistiveStatus, spec.voltage, spec.temperature,
                        spec.timestamp, r.current, r.probe};
    r.resistiveRecord = encodeMeasurementRecord(k);
    MeasurementFields f{spec.serial, spec.totalStatus, spec.voltage, spec.temperature,
                        spec.timestamp, r.total, Samples{}};
    r.totalRecord = encodeMeasurementRecord(f);
    for (const SurgeSpec& s : spec.surges) r.surges.push_back(encodeSurgeRecord(s));
    return r;
}

}  // namespace varnek::sim
