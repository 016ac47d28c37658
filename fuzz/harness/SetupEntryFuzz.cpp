// Setup entries built from arrester rows of any content. A row reaches the entry either as a
// record the input fills in directly or through the tables, stored with values of any storage
// class, as an imported archive may hold them.
//
//   byte      bit 0 through the tables; bit 1 the sensor has a last surge; bit 2 raw serial
//   the fields of the arrester and of its last surge, then a free entry text

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzTargets.h"
#include "FuzzWorkspace.h"
#include "db/DbError.h"
#include "transceiver/Crc.h"
#include "transceiver/SetupArresterQuery.h"
#include "transceiver/SetupEntry.h"

namespace varnek::fuzz {

namespace {

using setup::SetupArrester;
using setup::SetupLastSurge;

SetupArrester directArrester(FuzzInput& in, bool rawSerial) {
    SetupArrester a;
    a.id = rawSerial ? static_cast<std::int64_t>(in.u64()) : 10000000 + in.u32() % 90000000;
    a.phase = in.text(4);
    a.staPosPha = in.text(14);
    a.sysVoltage = in.number(1200);
    a.frequency = in.flag() ? static_cast<int>(in.u32()) : in.u8();
    a.mode = in.flag() ? static_cast<int>(in.u32()) : in.u8() % 10;
    a.ratVoltage = in.number(12000);
    return a;
}

std::optional<SetupLastSurge> directLastSurge(FuzzInput& in) {
    SetupLastSurge last;
    const QDate date(static_cast<std::int16_t>(in.u16()), in.u8() % 14, in.u8() % 33);
    const QTime time(in.u8() % 25, in.u8() % 61, in.u8() % 61);
    last.myDate = QDateTime(date, time);
    last.seqNr = in.flag() ? static_cast<int>(in.u32()) : in.u16() % 10001;
    return last;
}

// Stores the row with values of any class and reads it back as the setup window does.
std::optional<SetupArrester> storedArrester(const db::Database& db, FuzzInput& in, bool withLastSurge,
                                            std::optional<SetupLastSurge>& last) {
    db.emptyTable(db::Table::Arrester);
    db.emptyTable(db::Table::Surge2Last);
    const std::int64_t id = 10000000 + in.u32() % 90000000;
    db::Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO ARRESTER (ID, PHASE, STAPOSPHA, SYSVOLTAGE, FREQUENCY, MODE, RATVOLTAGE) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
    insert.bind(1, id);
    insert.bindVariant(2, in.anyValue([] { return QStringLiteral("R"); }));
    insert.bindVariant(3, in.anyValue([&] { return in.text(14); }));
    insert.bindVariant(4, in.anyValue([&] { return in.number(1200); }));
    insert.bindVariant(5, in.anyValue([] { return 50; }));
    insert.bindVariant(6, in.anyValue([] { return 3; }));
    insert.bindVariant(7, in.anyValue([&] { return in.number(12000); }));
    insert.run();
    if (withLastSurge) {
        db::Statement surge =
            db.prepare(QStringLiteral("INSERT INTO SURGE2LAST (Arrester, MyDate, SeqNr) VALUES (?1, ?2, ?3)"));
        surge.bind(1, id);
        surge.bindVariant(2, in.anyValue([] { return QStringLiteral("2024-05-06 07:08:09"); }));
        surge.bindVariant(3, in.anyValue([] { return 42; }));
        surge.run();
    }
    const setup::SetupArresterQuery query(db);
    last = query.lastSurge(id);
    FUZZ_CHECK(last.has_value() == withLastSurge);
    return query.arrester(id);
}

// An entry that fits is laid out at its fixed columns and reads back into a whole message body.
void checkEntry(const SetupArrester& a, const std::optional<SetupLastSurge>& last) {
    const QString misfit = setup::setupEntryMisfit(a, last);
    if (!misfit.isEmpty()) {
        trace("setup entry refused: " + misfit.toStdString());
        return;
    }
    const QString text = setup::setupEntryText(a, last);
    trace("setup entry " + text.toStdString());
    FUZZ_CHECK_MSG(text.size() == setup::kEntryTextLength, "entry text of " + std::to_string(text.size()) +
                                                               " characters: " + text.toStdString());
    FUZZ_CHECK(setup::setupEntrySerial(text) == QString::number(a.id));
    const std::optional<Bytes> body = setup::setupEntryBody(text);
    FUZZ_CHECK_MSG(body.has_value(), "an entry that fits gives no body: " + text.toStdString());
    if (!body) return;
    FUZZ_CHECK(body->size() == std::size_t(setup::kEntryBodySize));
    FUZZ_CHECK(ComputeCrc(CrcInitial, *body) == 0);
    FUZZ_CHECK(QByteArray(reinterpret_cast<const char*>(body->data()) + 11, 8) == QByteArray::number(qlonglong(a.id)));
}

}  // namespace

int setupEntry(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::uint8_t flags = in.u8();
    try {
        std::optional<SetupLastSurge> last;
        if (flags & 1) {
            const auto a = storedArrester(FuzzWorkspace::instance().database(), in, flags & 2, last);
            FUZZ_CHECK(a.has_value());
            if (a) checkEntry(*a, last);
        } else {
            const SetupArrester a = directArrester(in, flags & 4);
            if (flags & 2) last = directLastSurge(in);
            checkEntry(a, last);
        }
    } catch (const db::DbError& e) {
        FUZZ_CHECK_MSG(false, "engine error " + e.text().toStdString());
    }

    // Any text: either no body, or a whole one.
    const QString text = in.text(80);
    if (const auto body = setup::setupEntryBody(text)) {
        FUZZ_CHECK(body->size() == std::size_t(setup::kEntryBodySize));
        FUZZ_CHECK(ComputeCrc(CrcInitial, *body) == 0);
    }
    return 0;
}

}  // namespace varnek::fuzz
