/*
 * Shared fixtures for receive tests that run against the transceiver simulator. A gtest
 * environment supplies one QCoreApplication. A session opener reads the sealed manufacturer
 * database. Two helpers register the three scenario sensors and read a sensor's expected values
 * from a scenario JSON file. SimSession wires a temporary database, a scripted prompter, a
 * simulator process and a ReceiveSession on the simulator's pty. Its members are declared so that
 * everything the session's initializer uses is built first and is destroyed only after the
 * session.
 */
#pragma once

#include "ReceiveTestSupport.h"
#include "SimProcess.h"

#include "base/Prompter.h"
#include "db/ManufacturerData.h"
#include "transceiver/ReceiveSession.h"
#include "transceiver/SerialPortStream.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace varnek::test {

inline const QString kManufacturerFile = QStringLiteral(VARNEK_BUILD_DIR "/manufacturerdb/ozrdata.DB");
inline const QString kManufacturerPassword = QStringLiteral("QUIVERBLOKZY");
inline const QString kScenarioDir = QStringLiteral(VARNEK_RECEIVE_DATA_DIR);

// The serial port and the waits of the windows run events; the tests give them an application.
class ApplicationEnvironment : public ::testing::Environment {
public:
    // argc and argv are static because QCoreApplication keeps references to them for its whole
    // life. An application is made only when none exists yet; otherwise app_ stays empty and the
    // existing one is left alone.
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_receive_sim";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) app_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Destroys the application only if this environment created it; when app_ is empty this does
    // nothing.
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QCoreApplication> app_;
};

// The returned opener opens the database file anew on each call. The lookup captures the
// shared_ptr, so the opened data lives as long as the lookup, and each lookup is answered by
// findType.
inline ReceiveSession::ManufacturerOpener sealedManufacturerData() {
    return [] {
        std::shared_ptr<const db::ManufacturerData> data = db::ManufacturerData::open(kManufacturerFile, kManufacturerPassword);
        return ManufacturerLookup([data](const QString& type) { return data->findType(type); });
    };
}

// The three sensors of three-sensors.json, registered.
inline void registerScenarioSensors(const db::Database& db) {
    // Serials 10500001 to 10500003, each with its arrester identification, are the ones the
    // scenario file lists.
    const db::ArresterTable table(db);
    table.insert(sensor(10500001, QStringLiteral("AB__T1__R__")));
    table.insert(sensor(10500002, QStringLiteral("AB__T1__S__")));
    table.insert(sensor(10500003, QStringLiteral("Osl_L12_T__")));
}

// Returns the "expected" object of the first entry under "sensors" whose "serial" matches. The
// result is an empty object when the file cannot be opened, holds no such array, or has no
// matching serial.
inline QJsonObject expectedOf(const QString& path, const QString& serial) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    for (const QJsonValue s : QJsonDocument::fromJson(file.readAll()).object()[QStringLiteral("sensors")].toArray())
        if (s[QStringLiteral("serial")].toString() == serial) return s[QStringLiteral("expected")].toObject();
    return {};
}

// A receive session against a simulator that runs `arguments`.
struct SimSession {
    // Each wait defaults to 1500. If the simulator did not start, devicePath() is empty and the
    // serial stream is made on that empty path.
    explicit SimSession(const QStringList& arguments, LinkWaits waits = {1500, 1500})
        : sim(arguments),
          session(*database.db, makeSerialPortStream(sim.devicePath()), sealedManufacturerData(), prompter,
                  ReceiveSession::Options{waits, {}, {}}) {}

    // row is a zero-based index into the session's grid; the row's cells come back as texts.
    std::vector<QString> cells(int row) const { return rowCells(session.grid().rows().at(static_cast<std::size_t>(row))); }
    // Indices 0 to rowCount()-1 in order; empty when the grid has no rows.
    std::vector<int> allRows() const {
        std::vector<int> rows;
        for (int i = 0; i < session.grid().rowCount(); ++i) rows.push_back(i);
        return rows;
    }
    // Texts of the questions the scripted prompter was asked, in the order they were asked.
    std::vector<QString> messages() const {
        std::vector<QString> texts;
        for (const auto& a : prompter.asked()) texts.push_back(a.text);
        return texts;
    }

    // Declaration order is construction order: database, prompter and sim must exist before
    // session is built from them. In reverse order, session is destroyed before the simulator
    // process is stopped.
    TempDatabase database;
    ScriptedPrompter prompter;
    SimProcess sim;
    ReceiveSession session;
};

// Turns UTF-8 literals into QStrings so an expected row can be compared with cells().
inline std::vector<QString> cellsOf(std::initializer_list<const char*> cells) {
    std::vector<QString> r;
    for (const char* c : cells) r.push_back(QString::fromUtf8(c));
    return r;
}

}  // namespace varnek::test
