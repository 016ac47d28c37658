// A Paradox table and its blob file of any content through the reader of earlier installations'
// tables, then taken in as the resistive readings, each record that fits.
//
//   u16       length of the table file's bytes
//   bytes     the table file (LCData.DB)
//   the rest  its blob file (lcdata.MB)

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzTargets.h"
#include "FuzzWorkspace.h"
#include "db/DbError.h"
#include "db/ParadoxTable.h"
#include "db/ParadoxTableCopy.h"

#include <QFile>

namespace varnek::fuzz {

namespace {

void write(const QString& path, std::span<const std::uint8_t> bytes) {
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

}  // namespace

int paradoxTable(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::size_t tableSize = in.u16();
    FuzzWorkspace& space = FuzzWorkspace::instance();
    const QString table = space.path(QStringLiteral("LCData.DB"));
    write(table, in.bytes(tableSize));
    write(space.path(QStringLiteral("lcdata.MB")), in.rest());

    try {
        const db::ParadoxTable t(table);
        for (int r = 0; r < t.recordCount(); ++r) {
            try {
                const std::vector<QVariant> values = t.record(r);
                FUZZ_CHECK(values.size() == t.fields().size());
            } catch (const db::DbError&) {
            }
        }
    } catch (const db::DbError&) {
    }
    // Whatever is taken in holds only values the field rules let through (the copy checks each).
    const QString target = space.path(QStringLiteral("copy.DB"));
    QFile::remove(target);
    const db::ParadoxTableCopy::Result copied =
        db::ParadoxTableCopy::copy(table, db::Table::LCData, target, {}, [](int, const QString&) {});
    FUZZ_CHECK(copied.problem.isEmpty() || !QFile::exists(target));
    QFile::remove(target);
    return 0;
}

}  // namespace varnek::fuzz
