/*
 * Keeps the setup window's station, position and phase choices and adds the chosen arrester to the
 * setup list. Choosing a station clears position, phase and arresters; choosing a position reloads
 * the arresters there and clears the phase; choosing a phase picks one of them. Adding checks the
 * three boxes in order, then the list's room, then reads the last surge under the database's write
 * lock, and refuses an arrester whose fields do not fit the entry columns. The bulk adds replay
 * choosePhase and addSelected, so each refusal prompts on its own.
 */
#include "transceiver/SetupSession.h"

#include "base/Prompter.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "transceiver/SetupTexts.h"

namespace varnek::setup {

namespace {

void confirm(Prompter& prompter, const QString& text) {
    prompter.ask(Prompter::Kind::Confirmation, text, {Prompter::Button::Ok});
}

}  // namespace

SetupSession::SetupSession(const db::Database& db, Prompter& prompter) : query_(db), prompter_(prompter) {}

QStringList SetupSession::phaseItems() const {
    QStringList phases;
    for (const SetupArrester& a : arrestersHere_) phases << a.phase;
    return phases;
}

void SetupSession::refreshStations() {
    stations_ = query_.stations();
    // The positions offered are not reread here, only a vanished station is unchosen.
    if (!stations_.contains(station_)) station_.clear();
}

void SetupSession::chooseStation(const QString& station) {
    station_ = station;
    positions_ = query_.positions(station);
    position_.clear();
    arrestersHere_.clear();
    current_ = -1;
    phase_.clear();
}

void SetupSession::choosePosition(const QString& position) {
    position_ = position;
    arrestersHere_ = query_.arrestersAt(station_, position);
    // Like an opened query, the first arrester is current until a phase is chosen.
    current_ = arrestersHere_.empty() ? -1 : 0;
    phase_.clear();
}

void SetupSession::choosePhase(const QString& phase) {
    phase_ = phase;
    for (int i = 0; i < static_cast<int>(arrestersHere_.size()); ++i) {
        // The first match wins when two arresters share a phase; an unknown phase sets phase_ but
        // leaves current_ as it was.
        if (arrestersHere_[i].phase == phase) {
            current_ = i;
            return;
        }
    }
}

AddResult SetupSession::addSelected() {
    if (station_.isEmpty()) {
        confirm(prompter_, kNoStation);
        return AddResult::NoStation;
    }
    if (position_.isEmpty()) {
        confirm(prompter_, kNoPosition);
        return AddResult::NoPosition;
    }
    // current_ is checked too, since a position with no arresters leaves it at -1.
    if (phase_.isEmpty() || current_ < 0) {
        confirm(prompter_, kNoPhase);
        return AddResult::NoPhase;
    }
    return addArrester(arrestersHere_[current_]);
}

AddResult SetupSession::addArrester(const SetupArrester& arrester) {
    if (list_.isFull()) {
        confirm(prompter_, kListFull);
        return AddResult::ListFull;
    }
    // The bookmark is read while no receive session or import is changing it, so the transceiver
    // is not sent a last surge that a save in progress is about to move on.
    std::optional<SetupLastSurge> last;
    try {
        const auto writer = query_.database().lockForWriting(QStringLiteral("the setup list"));
        last = query_.lastSurge(arrester.id);
    } catch (const db::DbError& e) {
        prompter_.warn(e.text());
        return AddResult::Refused;
    }
    const QString misfit = setupEntryMisfit(arrester, last);
    if (!misfit.isEmpty()) {
        prompter_.warn(kEntryRefused.arg(arrester.staPosPha, QString::number(arrester.id), misfit));
        return AddResult::Refused;
    }
    list_.append(arrester.staPosPha, setupEntryText(arrester, last));
    return AddResult::Added;
}

// With a full list every remaining phase still goes through addSelected, so the full message
// appears once per phase.
void SetupSession::addAllInLocation() {
    for (const QString& phase : phaseItems()) {
        choosePhase(phase);
        addSelected();
    }
}

void SetupSession::addAllInStation() {
    const QStringList positions = positions_;
    for (const QString& position : positions) {
        choosePosition(position);
        addAllInLocation();
    }
}

}  // namespace varnek::setup
