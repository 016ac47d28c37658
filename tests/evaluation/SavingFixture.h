#pragma once

// Temporary readings and surges laid straight into the tables, as a receive session leaves them.

#include "EvaluationFixture.h"

#include "db/Statement.h"

namespace varnek::test {

class SavingFixture : public DatabaseFixture {
public:
    void addTempResistive(std::int64_t arrester, int tempId, const QString& myDate, double resCurrent = 812.5) {
        db::Statement s = db->prepare(QStringLiteral(
            "INSERT INTO LCDATATEMP (Arrester, MyDate, Temp, Voltage, ResCurrent, StdCond, Recommended, "
            "Measurements, TempID) VALUES (?1, ?2, 21, 108, ?3, 790.25, 600, ?4, ?5)"));
        s.bind(1, arrester).bind(2, myDate).bind(3, resCurrent).bind(4, blob()).bind(5, tempId);
        s.run();
    }

    void addTempTotal(std::int64_t arrester, int tempId, const QString& myDate, double totCurrent = 2.5) {
        db::Statement s = db->prepare(QStringLiteral(
            "INSERT INTO TOTALLEAKAGETEMP (Arrester, MyDate, Temp, Voltage, TotCurrent, TempID) "
            "VALUES (?1, ?2, -3, 66, ?3, ?4)"));
        s.bind(1, arrester).bind(2, myDate).bind(3, totCurrent).bind(4, tempId);
        s.run();
    }

    void addTempSurge(std::int64_t arrester, int receiveNo, int seqNrInternal, int seqNr, const QString& myDate,
                      int ampere = 1000) {
        db::Statement s = db->prepare(QStringLiteral(
            "INSERT INTO SURGE2TEMP (Arrester, MyDate, Ampere, SeqNr, SeqNrInternal, ReceiveNo) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
        s.bind(1, arrester).bind(2, myDate).bind(3, ampere).bind(4, seqNr).bind(5, seqNrInternal).bind(6, receiveNo);
        s.run();
    }

    void addSurge(std::int64_t arrester, int seqNr, const QString& myDate, int ampere = 10) {
        db::Statement s =
            db->prepare(QStringLiteral("INSERT INTO SURGE2 (Arrester, MyDate, Ampere, SeqNr) VALUES (?1, ?2, ?3, ?4)"));
        s.bind(1, arrester).bind(2, myDate).bind(3, ampere).bind(4, seqNr);
        s.run();
    }

    // "SeqNr@MyDate" of an arrester's saved surges, in the order they were stored.
    std::vector<std::string> savedSurges(std::int64_t arrester) const {
        db::Statement s =
            db->prepare(QStringLiteral("SELECT SeqNr, MyDate FROM SURGE2 WHERE Arrester = ?1 ORDER BY rowid"));
        s.bind(1, arrester);
        std::vector<std::string> out;
        while (s.step()) out.push_back(std::to_string(s.integer(0)) + "@" + s.text(1).toStdString());
        return out;
    }

    // "SeqNr@MyDate" of the bookmarks of an arrester.
    std::vector<std::string> bookmarks(std::int64_t arrester) const {
        db::Statement s =
            db->prepare(QStringLiteral("SELECT SeqNr, MyDate FROM SURGE2LAST WHERE Arrester = ?1 ORDER BY rowid"));
        s.bind(1, arrester);
        std::vector<std::string> out;
        while (s.step()) out.push_back(std::to_string(s.integer(0)) + "@" + s.text(1).toStdString());
        return out;
    }

    // Makes every statement of the given kind on a table fail, the way a full disk or a damaged
    // file would, to show that a move is all or nothing.
    void failOn(const char* when, const char* table) {
        db->exec(QStringLiteral("CREATE TEMP TRIGGER injected_failure %1 ON %2 BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                     .arg(QLatin1String(when), QLatin1String(table)));
    }
    void stopFailing() { db->exec(QStringLiteral("DROP TRIGGER temp.injected_failure")); }

    static QByteArray blob() {
        QByteArray b(400, '\0');
        for (int i = 0; i < 400; ++i) b[i] = static_cast<char>(i * 7);
        return b;
    }
};

}  // namespace varnek::test
