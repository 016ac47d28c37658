#pragma once

// What the earlier installation made by varnek-paradox-fixture holds, shared with the tests that
// compare what was taken over with what was written.

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace varnek::legacy {

struct Sensor {
    std::int64_t id;
    const char16_t* station;
    const char16_t* pos;
    const char16_t* phase;
    const char16_t* staPosPha;
    const char16_t* type;
    int mode;
    int frequency;
    double sysVoltage;
    double ratVoltage;
    std::optional<double> opVoltage;
    const char16_t* aId;  // nullptr: empty
    const char* updated;
};

struct Resistive {
    std::int64_t arrester;
    const char* myDate;
    int temp;
    int voltage;
    double resCurrent;
    double stdCond;
    double recommended;
    const char16_t* note;  // nullptr: empty
    int wave;              // seed of the 400-byte waveform
};

struct Total {
    std::int64_t arrester;
    const char* myDate;
    int temp;
    double totCurrent;
    const char16_t* note;
};

struct Surge {
    std::int64_t arrester;
    const char* myDate;
    int ampere;
    int seqNr;
};

// Names in the code page of the tables (Windows-1252), with accents and a euro sign; a sensor
// updated at midnight; one with its optional fields empty. In the order of their key.
inline const std::vector<Sensor>& sensors() {
    static const std::vector<Sensor> s = {
        {10400002, u"Växjö", u"T1", u"R", u"Väx_T1__R__", u"VX-192 Q", 3, 50, 220.0, 192.0, 154.0, u"A-0815", "2020-01-01 00:00:00"},
        {10400003, u"Øresund", u"T2", u"T", u"Øre_T2__T__", u"VX-120 R", 3, 50, 110.0, 120.0, 96.0, u"€-17", "2018-12-31 23:59:59"},
        {10510001, u"Château-d'Œx", u"L12", u"S", u"Châ_L12_S__", u"VX-192 Q", 1, 60, 127.5, 192.0, std::nullopt, nullptr, "2019-03-04 05:06:07"},
    };
    return s;
}

// Readings of registered sensors and one of a sensor that is not registered (12345678); dates
// at midnight and with seconds.
inline const std::vector<Resistive>& resistive() {
    static const std::vector<Resistive> r = {
        {10400002, "2021-06-15 13:45:27", 21, 220, 118.25, 120.5, 250.0, u"Prüfung ok", 1},
        {10400002, "2021-07-01 00:00:00", -5, 221, 119.0, 121.75, 250.0, nullptr, 2},
        {10510001, "2021-06-15 14:02:09", 18, 127, 98.5, 99.0, 250.0, u"Öl gewechselt", 3},
        {10400003, "2022-01-31 23:59:59", 0, 110, 80.125, 82.0, 180.0, u"", 4},
        {12345678, "2022-02-01 08:00:01", 30, 110, 70.0, 71.0, 0.0, u"unbekannt", 5},
        {10400003, "2022-03-01 10:11:12", 12, 111, 81.0, 82.5, 180.0, u"5 €", 6},
    };
    return r;
}

inline const std::vector<Total>& totals() {
    static const std::vector<Total> t = {
        {10400002, "2021-06-15 13:45:27", 21, 1.25, u"Prüfung ok"},
        {10510001, "2021-06-15 14:02:09", 18, 0.875, nullptr},
        {12345678, "2022-02-01 08:00:00", 30, 2.5, u"ü"},
    };
    return t;
}

inline const std::vector<Surge>& surges() {
    static const std::vector<Surge> s = {
        {10400002, "2021-05-01 00:00:00", 10, 1},
        {10400002, "2021-05-02 12:30:45", 100, 2},
        {10510001, "2021-05-03 01:02:03", 10000, 9999},
        {12345678, "2021-05-04 04:05:06", 5000, 17},
    };
    return s;
}

inline const std::vector<Surge>& lastSurges() {
    static const std::vector<Surge> s = {
        {10400002, "2021-05-02 12:30:45", 0, 2},
        {10510001, "2021-05-03 01:02:03", 0, 9999},
    };
    return s;
}

// 50 little-endian floats of the current channel, then 50 of the probe channel.
inline QByteArray waveform(int seed, int floats = 100) {
    QByteArray bytes(floats * 4, '\0');
    for (int i = 0; i < floats; ++i) {
        const double phase = 2 * 3.14159265358979 * (i % 50) / 50.0 + seed;
        const float v = float(i < 50 ? 2000 * std::sin(phase) + seed : 800 * std::cos(phase) - seed);
        qToLittleEndian<float>(v, bytes.data() + i * 4);
    }
    return bytes;
}

}  // namespace varnek::legacy
