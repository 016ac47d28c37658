/*
 * Re-evaluates stored resistive readings, either for real or as a dry run, and reports what
 * changes. The options are parsed first, then the settings, manufacturer data and database are
 * opened and handed to a Reevaluation, which calls back once per changed reading and once per kept
 * one. In CSV mode each change becomes a row on standard output, flushed in slices, while kept
 * readings always go to standard error. Without --csv only a per-type summary table and a totals
 * line are printed, plus the backups when the run was applied.
 */
#include "Cli.h"
#include "TextTable.h"

#include "base/Clock.h"
#include "base/ProgramSettings.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/ManufacturerData.h"
#include "evaluation/Reevaluation.h"

namespace varnek::cli {

namespace {

// Whole values print without decimals (12.0 gives "12"); others print with up to 15 significant
// digits.
QString number(double v) { return plainNumber(v); }

}  // namespace

// reevaluate [--dry-run] [--type TYPE]... [--all] [--csv]: the stored resistive readings evaluated
// again from their waveforms with the current manufacturer data (see Reevaluation).
int reevaluateCommand(CommandEnv& env) {
    bool dryRun = false;
    bool csv = false;
    Reevaluation::Options options;
    QStringList args = env.args;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QStringLiteral("--dry-run")) {
            dryRun = true;
        } else if (a == QStringLiteral("--csv")) {
            csv = true;
        } else if (a == QStringLiteral("--all")) {
            options.all = true;
        } else if (a == QStringLiteral("--type") && !args.isEmpty()) {
            options.types << args.takeFirst();
        } else {
            env.err << "varnek-cli: reevaluate: unexpected argument " << a << '\n';
            return kUsage;
        }
    }

    auto settings = ProgramSettings::forUser(env.paths.defaultSettingsFile);
    // The manufacturer data is opened with the settings, so the settings must be read first.
    const auto data = db::ManufacturerData::open(env.paths.manufacturerFile(), *settings);
    auto database = db::Database::open(env.paths.lcmdataDir);
    Reevaluation reevaluation(*database, *data, systemClock());

    TextTable changes{{QStringLiteral("Arrester"), QStringLiteral("MyDate"), QStringLiteral("Type"),
                       QStringLiteral("OldResCurrent"), QStringLiteral("NewResCurrent"), QStringLiteral("OldStdCond"),
                       QStringLiteral("NewStdCond"), QStringLiteral("OldRecommended"), QStringLiteral("NewRecommended"),
                       QStringLiteral("OldVersion"), QStringLiteral("NewVersion")},
                      {}};
    // This one name fills the NewVersion column of every CSV row and the summary line.
    const QString newVersion = db::MakerDataVersion::shortName(reevaluation.current().fingerprint);
    // Names of the recorded versions, looked up once.
    std::map<std::int64_t, QString> names;
    // Built once so that each change row can name its old version without querying the database
    // again.
    for (const auto& [id, v] : db::ReadingSources(*database).versions()) names[id] = db::MakerDataVersion::shortName(v.fingerprint);
    // Gives "unknown" when the reading records no version or an id that is not in the map.
    const auto nameOf = [&](std::optional<std::int64_t> id) { return id && names.contains(*id) ? names[*id] : QStringLiteral("unknown"); };
    const auto onChange = [&](const Reevaluation::Change& c) {
        // In text mode the changes are not collected; the summary provides the counts instead.
        if (!csv) return;
        changes.rows.push_back({QString::number(c.serial), c.myDate, c.type, number(c.oldResCurrent), number(c.newResCurrent),
                                number(c.oldStdCond), number(c.newStdCond), number(c.oldRecommended), number(c.newRecommended),
                                nameOf(c.oldVersion), newVersion});
        // A long listing goes out as it comes, a slice at a time.
        if (changes.rows.size() >= 4096) {
            changes.writeCsv(env.out);
            // The header is cleared after the first slice, and its emptiness then tells the final
            // write that something has already gone out.
            changes.header.clear();
            changes.rows.clear();
        }
    };

    // The readings that keep their values, and why, on the error stream so a CSV stays a table.
    const auto onKept = [&](const Reevaluation::Kept& k) {
        // An empty type prints as "-", so the line keeps its fields.
        env.err << "kept " << k.serial << ' ' << k.myDate << ' ' << (k.type.isEmpty() ? QStringLiteral("-") : k.type) << ": "
                << k.reason << '\n';
    };
    const Reevaluation::Outcome outcome =
        dryRun ? reevaluation.dryRun(options, onChange, onKept) : reevaluation.apply(options, onChange, onKept);
    // A failed run returns without a summary, but CSV slices already written stay on standard
    // output.
    if (outcome != Reevaluation::Outcome::Done) return kFailed;
    const Reevaluation::Summary& s = reevaluation.summary();
    if (csv) {
        // With 0 changes the header is still set, so a header-only CSV appears. With exactly 4096
        // changes the slice is already written and both are empty, so nothing more is written.
        if (!changes.rows.empty() || !changes.header.isEmpty()) changes.writeCsv(env.out);
    } else {
        TextTable table{{QStringLiteral("Type"), QStringLiteral("Readings"), QStringLiteral("Values change"),
                         QStringLiteral("Kept"), QStringLiteral("Largest change of StdCond (µApeak)"),
                         QStringLiteral("Largest change (%)")},
                        {}};
        for (const auto& [type, t] : s.types)
            table.rows.push_back({type.isEmpty() ? QStringLiteral("(not registered)") : type, QString::number(t.changed),
                                  QString::number(t.valuesChanged), QString::number(t.kept),
                                  QString::number(t.largestChange, 'f', 1), QString::number(t.largestPercent, 'f', 1)});
        // The table is skipped when no type was seen, but the totals line still prints.
        if (!table.rows.empty()) table.writeAligned(env.out);
        env.out << s.changed << " reading(s) " << (dryRun ? "would be" : "were") << " re-evaluated with maker data "
                << newVersion << ", " << s.kept << " kept their values\n";
        // Backups exist only after apply, so a dry run lists none.
        if (!dryRun)
            for (const QString& backup : reevaluation.backups()) env.out << "kept " << backup << '\n';
    }
    return kOk;
}

}  // namespace varnek::cli
