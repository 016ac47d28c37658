#pragma once

#include <QString>

#include <optional>

namespace varnek::admin {

// The administration window's inputs as the user left them: what the user types freely as text
// (the rules parse it and say what is wrong with it), the drop-down choices as what they mean.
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
    // Nothing when no choice is made; the record then takes three phases and 50 Hz.
    std::optional<int> phases;     // 1 or 3
    std::optional<int> frequency;  // 50 or 60 Hz
};

// What the drop-down lists' texts mean ("1-phase", "3-phase"; "50", "60"); nothing for any other.
std::optional<int> phasesOfChoice(const QString& choice);
std::optional<int> frequencyOfChoice(const QString& choice);

}  // namespace varnek::admin
