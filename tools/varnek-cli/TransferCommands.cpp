// export, import, merge and adopt: the Database menu of the administration window on the command
// line.
// Every question is answered yes; a refusal or failure prints the window's message on standard
// error and exits with 1.
#include "Cli.h"

#include "admin/AdoptOperation.h"
#include "admin/CompactOperation.h"
#include "admin/ExportOperation.h"
#include "admin/ImportOperation.h"
#include "admin/MergeOperation.h"
#include "base/Prompter.h"

namespace varnek::cli {

namespace {

// The one argument every transfer command takes; false (usage printed) when it is not there.
bool archiveArgument(CommandEnv& env, const char* command, QString& archive, const char* what = "ARCHIVE") {
    // Exactly one argument not starting with "--" is required. No argument, two arguments, or a
    // single option all print the usage message.
    if (env.args.size() == 1 && !env.args.front().startsWith(QStringLiteral("--"))) {
        archive = env.args.front();
        return true;
    }
    env.err << "varnek-cli: " << command << ": give one " << what << " (see varnek-cli --help)\n";
    return false;
}

// Each command builds its own prompter from this.
ScriptedPrompter sayingYes() { return ScriptedPrompter({}, Prompter::Button::Ok); }

int failed(CommandEnv& env, const char* command, const admin::ArchiveResult& result) {
    QString message = result.message;
    // Carriage returns and line breaks become spaces, so a multi-line message stays one line on
    // standard error.
    message.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    env.err << "varnek-cli: " << command << ": " << message.trimmed() << '\n';
    return kFailed;
}

}  // namespace

int exportCommand(CommandEnv& env) {
    QString archive;
    if (!archiveArgument(env, "export", archive)) return kUsage;
    ScriptedPrompter prompter = sayingYes();
    const admin::ArchiveResult result = admin::ExportOperation(env.paths.lcmdataDir).run(archive, prompter);
    if (!result.done()) return failed(env, "export", result);
    // On success, export reports only the operation's own message.
    env.out << result.message << '\n';
    return kOk;
}

int importCommand(CommandEnv& env) {
    QString archive;
    if (!archiveArgument(env, "import", archive)) return kUsage;
    ScriptedPrompter prompter = sayingYes();
    const admin::ArchiveResult result =
        admin::ImportOperation(env.paths.lcmdataDir, env.clock).run(archive, prompter);
    if (!result.done()) return failed(env, "import", result);
    // The files the import kept aside are listed one per line.
    for (const QString& backup : result.files) env.out << "kept " << backup << '\n';
    return kOk;
}

int mergeCommand(CommandEnv& env) {
    QString archive;
    if (!archiveArgument(env, "merge", archive)) return kUsage;
    ScriptedPrompter prompter = sayingYes();
    // The operation is kept as a named object because its counts are read after run.
    admin::MergeOperation merge(env.paths.lcmdataDir);
    const admin::ArchiveResult result = merge.run(archive, prompter);
    if (!result.done()) return failed(env, "merge", result);
    env.out << "added " << merge.counts().surges << " surge(s), " << merge.counts().resistive
            << " resistive reading(s), " << merge.counts().total << " total leakage reading(s)\n";
    return kOk;
}

int adoptCommand(CommandEnv& env) {
    QString folder;
    // The optional argument changes only the placeholder named in the usage message.
    if (!archiveArgument(env, "adopt", folder, "DIR")) return kUsage;
    ScriptedPrompter prompter = sayingYes();
    admin::AdoptOperation adopt(env.paths.lcmdataDir, env.clock);
    const admin::ArchiveResult result = adopt.run(folder, prompter);
    if (!result.done()) return failed(env, "adopt", result);
    // The adoption report is printed before the kept backups.
    for (const QString& line : adopt.report().lines()) env.out << line << '\n';
    for (const QString& backup : result.files) env.out << "kept " << backup << '\n';
    return kOk;
}

}  // namespace varnek::cli

namespace varnek::cli {

// compact: the measurement tables rewritten in order (a database grown campaign by campaign reads
// its histories faster afterwards).
int compactCommand(CommandEnv& env) {
    // Compact takes no arguments at all.
    if (!env.args.isEmpty()) {
        env.err << "varnek-cli: compact: unexpected argument " << env.args.front() << '\n';
        return kUsage;
    }
    ScriptedPrompter prompter = sayingYes();
    admin::CompactOperation compact(env.paths.lcmdataDir, env.clock);
    const admin::ArchiveResult result = compact.run(prompter);
    if (!result.done()) return failed(env, "compact", result);
    // Bytes are divided by 1e6 and shown with one decimal, so 2,345,678 bytes shows as "2.3".
    const auto mb = [](std::int64_t bytes) { return QString::number(double(bytes) / 1e6, 'f', 1); };
    env.out << "compacted: " << mb(compact.sizes().before) << " MB of tables before, " << mb(compact.sizes().after)
            << " MB after\n";
    return kOk;
}

}  // namespace varnek::cli
