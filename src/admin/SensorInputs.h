#pragma once

#include <QString>

namespace varnek::admin {

// The administration window's inputs as plain texts, as the user left them.
struct SensorInputs {
    QString station;
    QString pos;
    QString phase;
    QString type;
    QString serial;  // sensor serial number, the record's ID
    // Texts of the inputs that edit the record's values in place.
    QString sysVoltage;
    QString ratVoltage;
    QString arresterSerial;
    QString opVoltage;
    QString phases;     // "3-phase", "1-phase" or empty (no choice)
    QString frequency;  // "50", "60" or empty
};

}  // namespace varnek::admin
