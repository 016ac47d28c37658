#pragma once

#include <QDate>
#include <QString>

#include <cstdint>

namespace varnek::demo {

struct DemoOptions {
    std::uint64_t seed = 1;
    // The day the demo is made for: the history ends a few days before it, and the simulator's
    // next campaign continues it from there. The content depends only on seed and end day.
    QDate end;
    QString manufacturerFile;  // sealed ozrdata.DB to copy into DIR/manufacturerdb
    QString password;          // its password
};

struct DemoSummary {
    int sensors = 0;  // registered, the out-of-round station's included
    int stations = 0;
    int campaigns = 0;
    int readings = 0;  // resistive readings (each has a total leakage reading of the same time)
    int surges = 0;
    QString overLimit;  // STAPOSPHA of the arrester over its maximum
};

// Makes a demo data directory: DIR/lcmdata with a registered installation, two years of its
// readings and surges and a station the campaigns no longer reach (OutOfRound.h);
// DIR/manufacturerdb with a copy of the manufacturer data; and DIR/sim-state.json, the
// transceiver simulator's setup list of every sensor the campaigns visit.
// Refuses a DIR that already holds lcmdata/. Throws DemoError or db::DbError.
DemoSummary makeDemo(const QString& dir, const DemoOptions& options);

// Copies the sealed manufacturer data `from` into `dir` as ozrdata.DB. Throws DemoError.
void copyManufacturerData(const QString& from, const QString& dir);

}  // namespace varnek::demo
