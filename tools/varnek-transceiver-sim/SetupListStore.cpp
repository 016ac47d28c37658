/*
 * Keeps the setup list in a JSON file as an "entries" array, one object per SetupEntry, with
 * toJson and fromJson mapping the fields. An empty path makes both load and save do nothing and
 * report success, so the list then lives only in the caller's memory.
 */
#include "SetupListStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace varnek::sim {

namespace {

// The reserved byte is not written, so a reloaded entry has reserved 0. "text" is only for people
// reading the file.
QJsonObject toJson(const SetupEntry& e) {
    QJsonArray surge;
    for (int v : e.lastSurge) surge.append(v);
    return QJsonObject{{QStringLiteral("station"), e.station},
                       {QStringLiteral("serial"), e.serial},
                       {QStringLiteral("systemVoltage"), e.systemVoltage},
                       {QStringLiteral("frequency"), e.frequency},
                       {QStringLiteral("lastSurge"), surge},
                       {QStringLiteral("lastSeq"), e.lastSeq},
                       {QStringLiteral("mode"), e.mode},
                       {QStringLiteral("ratedVoltage"), e.ratedVoltage},
                       {QStringLiteral("text"), setupEntryText(e)}};
}

// Only a string serial and a six-element lastSurge are required. Other fields fall back: empty
// station and voltage, frequency "50", lastSeq 0, mode 3, rated voltage 0. Non-numeric values read
// as 0.
bool fromJson(const QJsonObject& o, SetupEntry& e) {
    const QJsonArray surge = o.value(QStringLiteral("lastSurge")).toArray();
    if (!o.value(QStringLiteral("serial")).isString() || surge.size() != 6) return false;
    e.station = o.value(QStringLiteral("station")).toString();
    e.serial = o.value(QStringLiteral("serial")).toString();
    e.systemVoltage = o.value(QStringLiteral("systemVoltage")).toString();
    e.frequency = o.value(QStringLiteral("frequency")).toString(QStringLiteral("50"));
    for (int i = 0; i < 6; ++i) e.lastSurge[static_cast<std::size_t>(i)] = surge.at(i).toInt();
    e.lastSeq = o.value(QStringLiteral("lastSeq")).toInt();
    e.mode = o.value(QStringLiteral("mode")).toInt(3);
    e.ratedVoltage = o.value(QStringLiteral("ratedVoltage")).toInt();
    return true;
}

}  // namespace

SetupListStore::SetupListStore(QString path) : path_(std::move(path)) {}

bool SetupListStore::load(std::vector<SetupEntry>& entries, QString* error) const {
    entries.clear();
    // A missing file counts as an empty list, not an error.
    if (path_.isEmpty() || !QFile::exists(path_)) return true;
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read %1: %2").arg(path_, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject()) {
        if (error) *error = QStringLiteral("%1 is not a setup list: %2").arg(path_, parseError.errorString());
        return false;
    }
    // A root without "entries" loads as an empty list with success. Non-object entries become
    // empty objects and fail below.
    const QJsonArray list = doc.object().value(QStringLiteral("entries")).toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        SetupEntry e;
        if (!fromJson(list.at(i).toObject(), e)) {
            if (error) *error = QStringLiteral("%1: entry %2 lacks its serial number or last surge").arg(path_).arg(i);
            // Cleared so a failed load never leaves a partial list with the caller.
            entries.clear();
            return false;
        }
        entries.push_back(e);
    }
    return true;
}

bool SetupListStore::save(const std::vector<SetupEntry>& entries, QString* error) const {
    if (path_.isEmpty()) return true;
    QJsonArray list;
    for (const SetupEntry& e : entries) list.append(toJson(e));
    // QSaveFile writes beside the target and replaces it only on commit, so an error leaves the
    // old file as it was.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = QStringLiteral("cannot write %1: %2").arg(path_, file.errorString());
        return false;
    }
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("entries"), list}}).toJson());
    if (!file.commit()) {
        if (error) *error = QStringLiteral("cannot write %1: %2").arg(path_, file.errorString());
        return false;
    }
    return true;
}

}  // namespace varnek::sim
