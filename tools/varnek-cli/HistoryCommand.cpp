#include "Cli.h"

#include "analysis/LeakageHistory.h"
#include "db/ArresterTable.h"
#include "db/Database.h"

namespace varnek::cli {

namespace {

QString csvField(QString text) {
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'))) {
        text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

QString number(double v) { return QString::number(v, 'g', 15); }

}  // namespace

// history SERIAL [--resistive] [--csv]: the readings the analysis window shows for one sensor
// (after its UPDATED, oldest first), total leakage unless --resistive, the fields of the table in
// their order without the waveform blob.
int historyCommand(CommandEnv& env) {
    bool csv = false;
    bool resistive = false;
    QString serialText;
    for (const QString& a : env.args) {
        if (a == QStringLiteral("--csv")) {
            csv = true;
        } else if (a == QStringLiteral("--resistive")) {
            resistive = true;
        } else if (serialText.isEmpty() && !a.startsWith(QStringLiteral("--"))) {
            serialText = a;
        } else {
            env.err << "varnek-cli: history: unexpected argument " << a << '\n';
            return kUsage;
        }
    }
    bool ok = false;
    const qint64 serial = serialText.toLongLong(&ok);
    if (!ok || serial <= 0) {
        env.err << "varnek-cli: history: give the sensor serial number\n";
        return kUsage;
    }

    auto database = db::Database::open(env.paths.lcmdataDir);
    const auto sensor = db::ArresterTable(*database).findById(serial);
    if (!sensor) {
        env.err << "varnek-cli: history: no sensor " << serial << '\n';
        return kFailed;
    }

    const QStringList header = resistive ? analysis::resistiveListingFields() : analysis::totalListingFields();
    std::vector<QStringList> rows;
    if (resistive) {
        for (const auto& r : analysis::loadResistiveHistory(*database, serial, sensor->updated))
            rows.push_back({QString::number(r.arrester), r.myDate, QString::number(r.temp), QString::number(r.voltage),
                            number(r.resCurrent), number(r.stdCond), number(r.recommended), r.note});
    } else {
        for (const auto& r : analysis::loadTotalHistory(*database, serial, sensor->updated))
            rows.push_back({QString::number(r.arrester), r.myDate, QString::number(r.temp), number(r.totCurrent), r.note});
    }

    if (csv) {
        env.out << header.join(QLatin1Char(',')) << '\n';
        for (const QStringList& row : rows) {
            QStringList cells;
            for (const QString& c : row) cells << csvField(c);
            env.out << cells.join(QLatin1Char(',')) << '\n';
        }
        return kOk;
    }
    std::vector<qsizetype> width(header.size());
    for (int i = 0; i < header.size(); ++i) width[i] = header[i].size();
    for (const QStringList& row : rows)
        for (int i = 0; i < row.size(); ++i) width[i] = std::max(width[i], row[i].size());
    auto line = [&](const QStringList& cells) {
        QStringList padded;
        for (int i = 0; i < cells.size(); ++i) padded << cells[i].leftJustified(width[i]);
        env.out << padded.join(QStringLiteral("  ")).trimmed() << '\n';
    };
    line(header);
    for (const QStringList& row : rows) line(row);
    env.out << rows.size() << " reading(s) after " << db::toDbText(sensor->updated) << '\n';
    return kOk;
}

}  // namespace varnek::cli
