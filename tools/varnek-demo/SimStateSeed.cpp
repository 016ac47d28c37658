/*
 * Writes the simulator's state file by running the program's own setup session over the given
 * sensors and decoding each resulting entry with the simulator's decoder.
 */
#include "SimStateSeed.h"

#include "DemoError.h"

#include "SetupEntry.h"
#include "SetupListStore.h"
#include "base/Prompter.h"
#include "transceiver/SetupEntry.h"
#include "transceiver/SetupSession.h"

namespace varnek::demo {

void writeSimState(const QString& path, const db::Database& db, const std::vector<std::int64_t>& serials) {
    ScriptedPrompter prompter;
    setup::SetupSession session(db, prompter);
    for (const std::int64_t serial : serials) {
        // A sensor missing from the database, or one the session does not add, throws before
        // anything is saved.
        const auto arrester = session.query().arrester(serial);
        if (!arrester || session.addArrester(*arrester) != setup::AddResult::Added)
            throw DemoError(QStringLiteral("Sensor %1 cannot go on a setup list").arg(serial));
    }
    std::vector<sim::SetupEntry> entries;
    for (const QString& text : session.list().entries()) {
        const auto body = setup::setupEntryBody(text);
        // The body is what the simulator decodes, so an entry without one cannot be passed on.
        if (!body) throw DemoError(QStringLiteral("Setup entry %1 is not laid out as the transceiver needs").arg(text));
        entries.push_back(sim::decodeSetupEntry(*body));
    }
    QString error;
    // The store's own message becomes the DemoError text.
    if (!sim::SetupListStore(path).save(entries, &error)) throw DemoError(error);
}

}  // namespace varnek::demo
