#include "evaluation/ReadingSaving.h"

namespace varnek {

namespace {

// What differs between the two readings: their tables, the fields carried over and the texts.
struct ReadingKind {
    const char* findTemporary;
    const char* findSaved;
    const char* copy;  // ?1 note, ?2 rowid of the temporary record
    const char* removeTemporary;
    const char* nothingText;
    const char* alreadyText;
};

const ReadingKind kResistive{
    "SELECT rowid, MyDate FROM LCDATATEMP WHERE Arrester = ?1 AND TempID = ?2 ORDER BY rowid LIMIT 1",
    "SELECT 1 FROM LCDATA WHERE Arrester = ?1 AND MyDate = ?2 LIMIT 1",
    "INSERT INTO LCDATA (Arrester, MyDate, Temp, Voltage, ResCurrent, StdCond, Recommended, Note, Measurements) "
    "SELECT Arrester, MyDate, Temp, Voltage, ResCurrent, StdCond, Recommended, ?1, Measurements "
    "FROM LCDATATEMP WHERE rowid = ?2",
    "DELETE FROM LCDATATEMP WHERE rowid = ?1",
    "No resistive leakage measurement to be saved",
    "Resistive leakage measurement already saved",
};

const ReadingKind kTotal{
    "SELECT rowid, MyDate FROM TOTALLEAKAGETEMP WHERE Arrester = ?1 AND TempID = ?2 ORDER BY rowid LIMIT 1",
    "SELECT 1 FROM TOTALLEAKAGE WHERE Arrester = ?1 AND MyDate = ?2 LIMIT 1",
    "INSERT INTO TOTALLEAKAGE (Arrester, MyDate, Temp, TotCurrent, Note) "
    "SELECT Arrester, MyDate, Temp, TotCurrent, ?1 FROM TOTALLEAKAGETEMP WHERE rowid = ?2",
    "DELETE FROM TOTALLEAKAGETEMP WHERE rowid = ?1",
    "No total leakage measurement to be saved",
    "Total leakage measurement already saved",
};

ReadingSaveResult moveReading(const ReadingKind& kind, const db::Database& db, Prompter& prompter,
                              std::int64_t serial, int tempId, const QString& note) {
    // The look-ups belong to the transaction too, so nothing can slip in between the duplicate
    // test and the copy.
    db::Transaction transaction(db);

    db::Statement find = db.prepare(QString::fromLatin1(kind.findTemporary));
    find.bind(1, serial).bind(2, tempId);
    if (!find.step()) {
        prompter.inform(QString::fromLatin1(kind.nothingText));
        return ReadingSaveResult::NothingToSave;
    }
    const std::int64_t rowid = find.integer(0);
    const QString myDate = find.text(1);

    db::Statement saved = db.prepare(QString::fromLatin1(kind.findSaved));
    saved.bind(1, serial).bind(2, myDate);
    if (saved.step()) {
        prompter.inform(QString::fromLatin1(kind.alreadyText));
        return ReadingSaveResult::AlreadySaved;
    }

    db::Statement copy = db.prepare(QString::fromLatin1(kind.copy));
    copy.bind(1, note).bind(2, rowid);
    copy.run();
    db::Statement remove = db.prepare(QString::fromLatin1(kind.removeTemporary));
    remove.bind(1, rowid);
    remove.run();
    transaction.commit();
    return ReadingSaveResult::Saved;
}

}  // namespace

ReadingSaveResult saveResistiveReading(const db::Database& db, Prompter& prompter, std::int64_t serial,
                                       int tempId, const QString& note) {
    return moveReading(kResistive, db, prompter, serial, tempId, note);
}

ReadingSaveResult saveTotalReading(const db::Database& db, Prompter& prompter, std::int64_t serial, int tempId,
                                   const QString& note) {
    return moveReading(kTotal, db, prompter, serial, tempId, note);
}

}  // namespace varnek
