#include "Cli.h"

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

QStringList fieldsOf(const db::ArresterRecord& r) {
    return {QString::number(r.id),
            r.station,
            r.pos,
            r.phase,
            r.staPosPha,
            r.type,
            QString::number(r.mode),
            QString::number(r.frequency),
            number(r.sysVoltage),
            number(r.ratVoltage),
            r.opVoltage ? number(*r.opVoltage) : QString(),
            r.aId,
            db::toDbText(r.updated),
            r.modemNo};
}

}  // namespace

int sensorsCommand(CommandEnv& env) {
    bool csv = false;
    for (const QString& a : env.args) {
        if (a == QStringLiteral("--csv")) {
            csv = true;
        } else {
            env.err << "varnek-cli: sensors: unexpected argument " << a << '\n';
            return kUsage;
        }
    }
    auto database = db::Database::open(env.paths.lcmdataDir);
    const auto sensors = db::ArresterTable(*database).all();
    const QStringList header = db::fieldNames(db::Table::Arrester);

    std::vector<QStringList> rows;
    for (const auto& r : sensors) rows.push_back(fieldsOf(r));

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
    env.out << sensors.size() << " sensor(s)\n";
    return kOk;
}

}  // namespace varnek::cli
