/*
 * Builds the report tests' inputs: one arrester with serial 10510123 at Oslo/T1/R, resistive and
 * total leakage rows and surges, all carrying that same serial. It also reads golden files from
 * the test data directory and fixes the locale for date text. The readings begin on 17 March 2004
 * at 14:05:09.
 */
#pragma once

#include "SensorRecord.h"
#include "reports/ReportInputs.h"

#include <QFile>
#include <QLocale>

namespace varnek::reports::test {

// Hour, minute and second default to midnight.
inline QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

inline db::ArresterRecord arrester() {
    return varnek::test::SensorRecord(10510123)
        .at(QStringLiteral("Oslo"), QStringLiteral("T1"), QStringLiteral("R"))
        .type(QStringLiteral("ZX-120"))
        .operatingVoltage(96.5)
        .arresterSerial(QStringLiteral("A-4711"))
        .updated(at(2004, 1, 1));
}

// Voltage is always 130 and the temperature defaults to 21; the first fixture row uses -3.
inline db::LCDataRecord resistiveRow(const QDateTime& when, double res, double std, double rec, int temp = 21) {
    db::LCDataRecord r;
    r.arrester = 10510123;
    r.myDate = when;
    r.temp = temp;
    r.voltage = 130;
    r.resCurrent = res;
    r.stdCond = std;
    r.recommended = rec;
    return r;
}

inline db::TotalLeakageRecord totalRow(const QDateTime& when, double current) {
    db::TotalLeakageRecord r;
    r.arrester = 10510123;
    r.myDate = when;
    r.temp = 20;
    r.totCurrent = current;
    return r;
}

// Three resistive readings: StdCond 10.0, 25.5 and 20.0, Recommended 50.0 in the first.
inline LeakageReportInput leakageInput(bool resistive) {
    LeakageReportInput in;
    in.arrester = arrester();
    in.resistive = resistive;
    in.resistiveRows = {resistiveRow(at(2004, 3, 17, 14, 5, 9), 12.34, 10.0, 50.0, -3),
                        resistiveRow(at(2004, 3, 18), 30.06, 25.5, 40.0),
                        resistiveRow(at(2004, 3, 19, 8, 30), 22.0, 20.0, 50.0)};
    // Currents 0.456 and 1.24 exercise rounding to one decimal.
    in.totalRows = {totalRow(at(2004, 3, 17, 14, 5, 9), 0.456), totalRow(at(2004, 3, 18, 10), 1.24)};
    return in;
}

inline db::SurgeRecord surge(const QDateTime& when, int ampere, int seq) {
    return db::SurgeRecord{10510123, when, ampere, seq};
}

// Four surges in the window's order, one of them with an amplitude that is no class.
inline SurgeReportInput surgeInput() {
    SurgeReportInput in;
    in.arrester = arrester();
    in.surges = {surge(at(2004, 3, 17, 14, 5, 9), 1000, 1), surge(at(2004, 3, 17, 14, 5, 9), 10, 2),
                 surge(at(2004, 3, 20), 250, 3), surge(at(2004, 3, 21, 6, 7, 8), 10000, 4)};
    // Counts come from the same countAmplitudeClasses the tests check, so the counts in the surge
    // reports match the list.
    in.counts = countAmplitudeClasses(in.surges);
    return in;
}

inline QByteArray golden(const char* name) {
    // Returns an empty array when the file is missing, which expectSameBytes rejects.
    QFile f(QStringLiteral(VARNEK_TEST_DATA_DIR "/reports/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Dates in the reports' text form follow the default locale; the tests fix it.
inline void useFixedLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

}  // namespace varnek::reports::test
