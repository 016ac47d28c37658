// varnek-kill-driver: runs one change of the core for the kill test, so the test can kill it half
// way.
//
//   varnek-kill-driver delete LCMDATA_DIR SERIAL   delete a sensor with its measurements, as the
//                                                 administration window's Delete does (answer Yes)
//
// Exit status 0 when the change was made, 1 when it was refused or failed, 2 on a usage error.

#include "admin/PendingSensor.h"
#include "admin/SensorRecordRules.h"
#include "base/Prompter.h"
#include "db/ArresterTable.h"
#include "db/Database.h"
#include "db/DbError.h"

#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    using namespace varnek;
    if (argc != 4 || QString::fromLatin1(argv[1]) != QStringLiteral("delete")) {
        std::fprintf(stderr, "usage: varnek-kill-driver delete LCMDATA_DIR SERIAL\n");
        return 2;
    }
    try {
        const auto db = db::Database::open(QString::fromLocal8Bit(argv[2]));
        const auto sensor = db::ArresterTable(*db).findById(QString::fromLatin1(argv[3]).toLongLong());
        if (!sensor) return 1;
        admin::PendingSensor pending;
        pending.show(*sensor);
        ScriptedPrompter yes({}, Prompter::Button::Yes);
        const auto outcome = admin::SensorRecordRules(*db, systemClock()).remove(pending, yes);
        return outcome == admin::DeleteOutcome::Deleted ? 0 : 1;
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "varnek-kill-driver: %s\n", qPrintable(e.text()));
        return 1;
    }
}
