#pragma once

#include "transceiver/SetupArresterQuery.h"
#include "transceiver/SetupList.h"

#include <QStringList>

#include <vector>

namespace varnek {
class Prompter;
}

namespace varnek::setup {

enum class AddResult {
    Added,
    NoStation,   // the station box is empty
    NoPosition,  // the position box is empty
    NoPhase,     // the phase box is empty
    ListFull,    // the list already holds kMaxEntries
    Refused,     // the arrester's fields do not fit the entry's columns
};

// The setup window without its widgets: the station, position and phase boxes that narrow each
// other down to one registered arrester, and the setup list that the arrester is added to.
// Every refusal is told through the prompter with its own message.
class SetupSession {
public:
    SetupSession(const db::Database& db, Prompter& prompter);

    const QStringList& stationItems() const { return stations_; }
    const QStringList& positionItems() const { return positions_; }
    QStringList phaseItems() const;
    // The chosen texts; empty while nothing is chosen.
    const QString& station() const { return station_; }
    const QString& position() const { return position_; }
    const QString& phase() const { return phase_; }

    // Entering the station box reads the stations again. A chosen station that is still
    // registered stays chosen.
    void refreshStations();
    // Choosing a station offers its positions; position and phase are then to be chosen.
    void chooseStation(const QString& station);
    // Choosing a position offers the phases of the arresters there; a phase is then to be chosen.
    void choosePosition(const QString& position);
    // Choosing a phase makes the first arrester at that position with this phase the chosen one.
    void choosePhase(const QString& phase);

    // "Add selected arrester".
    AddResult addSelected();
    // "Add all in this location": every phase offered, in order, as if chosen and added.
    void addAllInLocation();
    // "Add all in this station": every position offered, in order, with all its phases.
    void addAllInStation();
    // Adds a registered arrester as "Add selected arrester" does once the boxes are checked.
    AddResult addArrester(const SetupArrester& arrester);
    // "Remove selected arrester".
    void removeRows(std::vector<int> rows) { list_.remove(std::move(rows)); }

    const SetupList& list() const { return list_; }
    const SetupArresterQuery& query() const { return query_; }

private:
    SetupArresterQuery query_;
    Prompter& prompter_;
    SetupList list_;
    QStringList stations_;
    QStringList positions_;
    std::vector<SetupArrester> arrestersHere_;  // at the chosen position, phase box order
    int current_ = -1;                          // the chosen arrester among them
    QString station_;
    QString position_;
    QString phase_;
};

}  // namespace varnek::setup
