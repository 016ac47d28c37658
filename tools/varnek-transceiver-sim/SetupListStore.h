#pragma once

// The setup list the simulated transceiver holds, kept in a JSON file between runs:
//
//   { "entries": [ { "station": "AB__T1__R__", "serial": "12345678", "systemVoltage": "132",
//                    "frequency": "50", "lastSurge": [5, 11, 12, 14, 30, 0], "lastSeq": 42,
//                    "mode": 3, "ratedVoltage": 120,
//                    "text": "AB__T1__R__:12345678:132:50:05-11-12,14:30:00:0042:3:0120" } ] }
//
// "text" is for people reading the file; loading ignores it.

#include "SetupEntry.h"

#include <QString>

#include <vector>

namespace varnek::sim {

class SetupListStore {
public:
    // An empty path keeps the list in memory only.
    explicit SetupListStore(QString path);

    // A missing file is an empty list; a file that cannot be read or parsed gives false and a
    // reason in `error`.
    bool load(std::vector<SetupEntry>& entries, QString* error) const;
    // Replaces the file as a whole, so a killed simulator never leaves half a list.
    bool save(const std::vector<SetupEntry>& entries, QString* error) const;

    const QString& path() const { return path_; }

private:
    QString path_;
};

}  // namespace varnek::sim
