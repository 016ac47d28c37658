/*
 * Reports which recorded manufacturer data version evaluated each reading. The constructor loads
 * every recorded version with its per-type digests once, together with the current data's
 * fingerprint and digests. loadSensor maps one sensor's reading dates to version ids. state first
 * compares a version's fingerprint with the current one and, when they differ, compares the digest
 * of the sensor's type. text and anySuperseded build on state, while supersededSensors walks the
 * database's sensor and version pairs with the same test.
 */
#include "analysis/ReadingProvenance.h"

namespace varnek::analysis {

ReadingProvenance::ReadingProvenance(const db::Database& db, const std::optional<db::MakerDataVersion>& current) : db_(db) {
    if (current) {
        currentFingerprint_ = current->fingerprint;
        // The current data's type digests are keyed by type so a recorded version's row of one
        // type can be compared with them.
        for (const db::MakerTypeRow& row : current->types) currentDigests_.insert(row.type, row.digest);
    }
    const db::ReadingSources sources(db_);
    versions_ = sources.versions();
    // Every loaded version id gets a digest map here, which the digests_.at calls below depend on.
    for (const auto& [id, version] : versions_) digests_[id] = sources.typeDigests(id);
}

void ReadingProvenance::loadSensor(std::int64_t serial, const QString& type) {
    // The previous sensor's date-to-version map is replaced, not merged.
    ofSensor_ = db::ReadingSources(db_).ofSensor(serial);
    type_ = type;
}

ReadingProvenance::State ReadingProvenance::state(const QString& myDate) const {
    const auto found = ofSensor_.constFind(myDate);
    // A reading with no recorded version, or whose version was not loaded, is Unknown.
    if (found == ofSensor_.constEnd()) return State::Unknown;
    const auto version = versions_.find(*found);
    if (version == versions_.end()) return State::Unknown;
    // Without current data every recorded version counts as superseded.
    if (!currentFingerprint_) return State::Superseded;
    if (version->second.fingerprint == *currentFingerprint_) return State::Current;
    // Another version whose row of this type is the same gives the same values.
    return db::typeChanged(digests_.at(*found), currentDigests_, type_) ? State::Superseded : State::Current;
}

QString ReadingProvenance::text(const QString& myDate) const {
    const State s = state(myDate);
    if (s == State::Unknown) return unknownText();
    // state has already found both the date and its version, so value and at find them here.
    const auto& version = versions_.at(ofSensor_.value(myDate));
    return version.name() + (s == State::Current ? QStringLiteral(", current") : QStringLiteral(", superseded"));
}

bool ReadingProvenance::anySuperseded() const {
    for (auto it = ofSensor_.constBegin(); it != ofSensor_.constEnd(); ++it)
        if (state(it.key()) == State::Superseded) return true;
    return false;
}

std::set<std::int64_t> ReadingProvenance::supersededSensors(bool shownOnly) const {
    std::set<std::int64_t> out;
    // Without current data the set is empty, although state calls every recorded reading
    // superseded in that case.
    if (!currentFingerprint_) return out;
    db::ReadingSources(db_).sensorVersions(shownOnly, [&](const db::ReadingSources::SensorVersion& v) {
        const auto version = versions_.find(v.version);
        // Unknown versions and versions with the current fingerprint are skipped; only a changed
        // row of the sensor's type marks the sensor.
        if (version == versions_.end() || version->second.fingerprint == *currentFingerprint_) return;
        if (db::typeChanged(digests_.at(v.version), currentDigests_, v.type)) out.insert(v.serial);
    });
    return out;
}

}  // namespace varnek::analysis
