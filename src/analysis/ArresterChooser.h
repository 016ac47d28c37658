#pragma once

#include "analysis/ArresterLists.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace varnek::analysis {

// The station → location → phase choice of the leakage current and surge windows. The window
// forwards what the user does to its three lists and shows the entries this class holds; the
// arrester itself is read only when a phase is chosen, so the previous arrester stays on screen
// until then.
//
// The arrester query of the location and phase lists is open from a location choice (with a
// station chosen) until the station list is entered again or another station is chosen; a phase
// chosen while it is closed picks nothing.
class ArresterChooser {
public:
    // The lists whose entries changed with an event; the window refills only those.
    enum Change { None = 0, Stations = 1, Locations = 2, Phases = 4 };

    struct Choice {
        QString station;
        QString location;
        QString phase;
    };

    explicit ArresterChooser(const db::Database& db) : lists_(db) {}

    // The station list got the focus: it is read again and nothing in it is chosen. Throws
    // db::DbError when the table cannot be read (then nothing changed).
    int enterStation();
    // A station was chosen: its locations are listed and the phase list emptied.
    int chooseStation(const QString& station);
    // A location was chosen: the phases of its arresters are listed, when a station is chosen.
    int chooseLocation(const QString& location);
    // A phase was chosen (and is shown): the arrester to read, or nothing while the arrester
    // query is closed.
    std::optional<Choice> choosePhase(const QString& phase);
    // "An arrester must be chosen": the location and phase lists are emptied.
    int clearLocationAndPhase();

    const QStringList& stations() const { return stations_; }
    const QStringList& locations() const { return locations_; }
    const QStringList& phases() const { return phases_; }
    // The entries shown as chosen; empty when none is.
    const QString& station() const { return station_; }
    const QString& location() const { return location_; }
    const QString& phase() const { return phase_; }
    bool queryOpen() const { return queryOpen_; }

private:
    ArresterLists lists_;
    QStringList stations_;
    QStringList locations_;
    QStringList phases_;
    QString station_;
    QString location_;
    QString phase_;
    bool stationChosen_ = false;
    bool queryOpen_ = false;
};

}  // namespace varnek::analysis
