/*
 * Holds the lists and choices of the station, location and phase chain, reads each list through
 * ArresterLists, and returns the lists the window must refill as Change bits.
 */
#include "analysis/ArresterChooser.h"

namespace varnek::analysis {

int ArresterChooser::enterStation() {
    // Read before any member changes, so a throwing read leaves the previous state; chooseStation
    // and chooseLocation read first for the same reason.
    QStringList stations = lists_.stations();
    stations_ = std::move(stations);
    station_.clear();
    stationChosen_ = false;
    queryOpen_ = false;
    return Stations;
}

int ArresterChooser::chooseStation(const QString& station) {
    QStringList locations = lists_.positions(station);
    station_ = station;
    stationChosen_ = true;
    locations_ = std::move(locations);
    location_.clear();
    phases_.clear();
    phase_.clear();
    queryOpen_ = false;
    return Locations | Phases;
}

int ArresterChooser::chooseLocation(const QString& location) {
    // Without a station (the station list was entered again) there is no arrester to list.
    QStringList phases = stationChosen_ ? lists_.phases(station_, location) : QStringList();
    location_ = location;
    phases_ = std::move(phases);
    phase_.clear();
    // A location chosen without a station keeps the query closed, so the next phase choice picks
    // nothing.
    queryOpen_ = stationChosen_;
    return Phases;
}

std::optional<ArresterChooser::Choice> ArresterChooser::choosePhase(const QString& phase) {
    phase_ = phase;
    if (!queryOpen_) return std::nullopt;
    return Choice{station_, location_, phase};
}

// Leaves the station, the station list and the query state as they are.
int ArresterChooser::clearLocationAndPhase() {
    locations_.clear();
    phases_.clear();
    location_.clear();
    phase_.clear();
    return Locations | Phases;
}

}  // namespace varnek::analysis
