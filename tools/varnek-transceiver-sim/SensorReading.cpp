/*
 * Works out, once, everything sent for one sensor. It resolves the current channel's third
 * harmonic, synthesises the current, probe and total waveforms with their channel scales, and
 * encodes the K and F measurement records and the surge records. Clipped samples are reported in
 * warnings rather than treated as errors.
 */
#include "SensorReading.h"

#include "SurgeRecord.h"
#include "Waveform.h"

namespace varnek::sim {

SensorReading synthesiseReading(const SensorSpec& given) {
    SensorReading r;
    r.given = given;
    // Stored resolved so the current samples, and a total waveform that defaults to the current
    // channel, both use the derived third harmonic.
    r.given.current = resolveCurrentThird(given.current, given.probe, given.mode);
    const bool high = isHighSerial(given.serial);
    const double currentScale = countsPerMilliAmp(CurrentChannel, high);
    // Each channel that clips adds one warning with the sensor, the count and the channel name.
    auto make = [&](const ChannelSpec& c, double scale, const char* name) {
        int clipped = 0;
        const Samples s = synthesise(c, given.frequency, scale, &clipped);
        if (clipped > 0) {
            r.warnings << QStringLiteral("sensor %1: %2 samples of the %3 clipped to 0..65535")
                              .arg(given.serial)
                              .arg(clipped)
                              .arg(QLatin1String(name));
        }
        return s;
    };
    r.current = make(r.given.current, currentScale, "current channel");
    r.probe = make(given.probe, countsPerMilliAmp(ProbeChannel, high), "probe channel");
    // The total waveform uses the current channel's scale, whether it is given or copied from the
    // resolved current channel.
    r.total = make(given.total ? *given.total : r.given.current, currentScale, "total leakage waveform");

    MeasurementFields k{given.serial, given.resistiveStatus, given.voltage, given.temperature,
                        given.timestamp, r.current, r.probe};
    r.resistiveRecord = encodeMeasurementRecord(k);
    // The F record carries the total status and the total waveform, with an empty second sample
    // set.
    MeasurementFields f{given.serial, given.totalStatus, given.voltage, given.temperature,
                        given.timestamp, r.total, Samples{}};
    r.totalRecord = encodeMeasurementRecord(f);
    // Encoded in the order given, which is the sending order.
    for (const SurgeSpec& s : given.surges) r.surges.push_back(encodeSurgeRecord(s));
    return r;
}

}  // namespace varnek::sim
