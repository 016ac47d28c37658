#pragma once

#include "SimFaults.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace varnek::sim {

// varnek-transceiver-sim [--scenario FILE] [--state FILE] [--log FILE] [--line-rate]
//                        [--dump-expected FILE|-] [fault flags]
// Fault flags override the scenario's "faults" section.
class SimCommandLine {
public:
    SimCommandLine();

    // `arguments` starts with the program name. False with a reason for bad input.
    bool parse(const QStringList& arguments, QString* error);

    bool helpRequested() const;
    bool versionRequested() const;
    QString helpText() const;

    QString scenarioPath() const;
    QString statePath() const;
    QString logPath() const;
    QString dumpExpectedPath() const;

    void applyFaults(SimFaults& faults) const;

private:
    struct IntFlag {
        QCommandLineOption option;
        int SimFaults::*field;
        int minimum;
    };
    struct BoolFlag {
        QCommandLineOption option;
        bool SimFaults::*field;
    };

    QCommandLineParser parser_;
    QCommandLineOption help_;
    QCommandLineOption version_;
    QCommandLineOption scenario_;
    QCommandLineOption state_;
    QCommandLineOption log_;
    QCommandLineOption dumpExpected_;
    std::vector<IntFlag> intFlags_;
    std::vector<BoolFlag> boolFlags_;
};

}  // namespace varnek::sim
