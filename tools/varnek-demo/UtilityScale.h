#pragma once

#include <QDate>
#include <QString>

#include <cstdint>

namespace varnek::demo {

// A database of a whole utility, for measuring the program at scale: stations of three or four
// positions of three phases, a resistive and a total leakage reading of every sensor each month
// and surges spread over the years. The readings are plausible numbers, not evaluated waveforms:
// the blobs hold a sampled sine of the right size, so the tables have the size and layout a
// utility's would.
struct UtilityOptions {
    int sensors = 10000;
    int years = 20;
    int surges = 1000000;
    // Grown as a field PC's database grows: campaign by campaign, each in its own transaction,
    // with the history indexes in place, so each sensor's index entries end up scattered over the
    // file (instead of indexes built once after the load, compact as no real installation's).
    bool grown = false;
    std::uint64_t seed = 1;
    QDate end;                 // the last month's readings lie just before it
    QString manufacturerFile;  // copied into DIR/manufacturerdb, and the source of the maxima
    QString password;
};

struct UtilitySummary {
    int stations = 0;
    int sensors = 0;
    std::int64_t readings = 0;  // resistive; as many total
    std::int64_t surges = 0;
};

// Writes DIR/lcmdata and DIR/manufacturerdb with plain bulk inserts in one transaction, the
// indexes built once at the end. Refuses a DIR that already holds lcmdata/. Throws DemoError or
// db::DbError.
UtilitySummary makeUtility(const QString& dir, const UtilityOptions& options);

}  // namespace varnek::demo
