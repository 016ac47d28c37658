#pragma once

// The shared loop of the kill tests: copy a prepared database directory, start the change as a
// process of its own, kill it with SIGKILL at a random moment within the time a whole run takes,
// then open the directory as the program would and check what it holds.

#include "KilledProcess.h"
#include "TableFileChecks.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <thread>

namespace varnek::test {

inline const QString kCli = QStringLiteral(VARNEK_BUILD_DIR "/varnek-cli");
inline const QString kDriver = QStringLiteral(VARNEK_BUILD_DIR "/varnek-kill-driver");

// QProcess (the simulator) wants an application; the command line tools read the settings of the
// user, which the test keeps to itself.
class KillEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        qputenv("XDG_DATA_HOME", config_.path().toUtf8());
        static int argc = 1;
        static char name[] = "test_kill_robustness";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) app_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    QTemporaryDir config_;
    std::unique_ptr<QCoreApplication> app_;
};

class KillFixture : public ::testing::Test {
public:
    // What one kill run is given and what it tells.
    struct Run {
        int index = 0;
        QString dataDir;     // the run's --data-dir (holds lcmdata/)
        QString lcmdataDir;  // dataDir/lcmdata
        QString log;
    };
    using Arguments = std::function<QStringList(const Run&)>;
    // Checks the settled directory; returns the state it found ("old", "new", "3 of 10 saved"...)
    // and reports what is wrong with ADD_FAILURE.
    using Check = std::function<QString(const Run&, const KilledProcess&)>;

protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        const QByteArray seedText = qgetenv("VARNEK_KILL_SEED");
        seed_ = seedText.isEmpty() ? std::random_device{}() : seedText.toUInt();
        rng_.seed(seed_);
        const QByteArray runsText = qgetenv("VARNEK_KILL_RUNS");
        runs_ = runsText.isEmpty() ? 36 : runsText.toInt();
        // VARNEK_KILL_KEEP=1 keeps each killed directory as the kill left it, for a look.
        keep_ = !qgetenv("VARNEK_KILL_KEEP").isEmpty();
        root_.setAutoRemove(!keep_);
    }

    QString path(const QString& name) const { return root_.filePath(name); }

    // A run of the whole change on a copy of `templateDir` (a data directory). The change must
    // succeed; `check` sees its result. Tells how long it took and how many file-changing calls
    // it made, the ranges the kill moments are drawn from.
    struct Whole {
        double ms = 0;
        long calls = 0;
    };
    Whole referenceRun(const QString& templateDir, const QString& program, const Arguments& arguments,
                       const Check& check) {
        Run run = prepare(templateDir, -1);
        const QString countFile = path(QStringLiteral("calls.txt"));
        const KilledProcess p = KilledProcess::run(program, arguments(run), {-1, 0, countFile}, run.log);
        EXPECT_FALSE(p.killed);
        EXPECT_EQ(p.exitCode, 0) << logText(run).toStdString();
        check(run, p);
        QFile f(countFile);
        const long calls = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLong() : 0;
        EXPECT_GT(calls, 0) << "the kill point was not loaded";
        QDir(run.dataDir).removeRecursively();
        return {p.elapsedMs, calls};
    }

    // Kills `runs_` runs of the change, in turn: from outside at a random moment up to a fifth past
    // the time a whole run takes; at a random one of its file-changing calls; at a random one of
    // the last quarter of them, where the changes are committed and files renamed. With `opener`,
    // a second process opens the directory over and over while the change runs (and after a kill,
    // before the check), as a window or `varnek-cli sensors` of someone else would.
    void killRuns(const char* operation, const QString& templateDir, const Whole& whole, const QString& program,
                  const Arguments& arguments, const Check& check, const Arguments& opener = {}) {
        std::uniform_real_distribution<double> moment(0, whole.ms * 1.2);
        std::uniform_int_distribution<long> call(1, std::max(1L, whole.calls));
        std::uniform_int_distribution<long> lateCall(std::max(1L, whole.calls * 3 / 4), std::max(1L, whole.calls));
        std::map<QString, int> states;
        int killed = 0, leftBehind = 0;
        for (int i = 0; i < runs_; ++i) {
            Run run = prepare(templateDir, i);
            const bool timed = i % 3 == 0;
            const KilledProcess::When when = timed        ? KilledProcess::When{moment(rng_), 0, {}}
                                             : i % 3 == 1 ? KilledProcess::When{-1, call(rng_), {}}
                                                          : KilledProcess::When{-1, lateCall(rng_), {}};
            std::atomic<bool> changing{true};
            std::thread openings;
            if (opener) openings = std::thread([&, args = opener(run)] {
                // At least one opening, however soon the change ends.
                do {
                    ++openingRuns;
                    if (spawnAndWait(kCli, args, run.log + QStringLiteral(".opener")) != 0) ++openingFailures;
                } while (changing.load());
            });
            const KilledProcess p = KilledProcess::run(program, arguments(run), when, run.log);
            changing.store(false);
            if (openings.joinable()) openings.join();
            if (p.killed) ++killed;
            SCOPED_TRACE(QStringLiteral("%1 run %2 (seed %3), %4 %5")
                             .arg(QLatin1String(operation)).arg(i).arg(seed_)
                             .arg(p.killed ? QStringLiteral("killed") : QStringLiteral("ended"),
                                  timed ? QStringLiteral("after %1 ms").arg(p.elapsedMs, 0, 'f', 1)
                                        : QStringLiteral("at call %1 of %2").arg(when.atCall).arg(whole.calls))
                             .toStdString());
            if (!p.killed) {
                EXPECT_EQ(p.exitCode, 0) << logText(run).toStdString();
            }
            if (keep_) {
                TableFileChecks::copyDirectory(run.lcmdataDir, path(QStringLiteral("killed-%1").arg(i)));
                std::cout << "[ kill     ] kept " << path(QStringLiteral("killed-%1").arg(i)).toStdString() << '\n';
            }
            for (const QString& problem : TableFileChecks::settle(run.lcmdataDir)) ADD_FAILURE() << problem.toStdString();
            ++states[(p.killed ? QStringLiteral("killed: ") : QStringLiteral("ended: ")) + check(run, p)];
            // Work files a killed change leaves (unpacked archives, IMPORT_ tables) hold no data of
            // the database; they are counted for the record, not judged.
            const QStringList left = QDir(run.lcmdataDir).entryList({QStringLiteral(".*"), QStringLiteral("IMPORT_*")},
                                                                    QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            if (!left.isEmpty()) ++leftBehind;
            QDir(run.dataDir).removeRecursively();
        }
        std::cout << "[ kill     ] " << operation << ": " << runs_ << " runs, " << killed << " killed (a whole run "
                  << "takes " << whole.ms << " ms and " << whole.calls << " file-changing calls), seed " << seed_ << '\n';
        for (const auto& [state, count] : states) std::cout << "[ kill     ]   " << count << " x " << state.toStdString() << '\n';
        std::cout << "[ kill     ]   work files left in the database folder after " << leftBehind << " runs\n";
        if (opener) {
            std::cout << "[ kill     ]   " << openingRuns << " openings by a second process beside it, " << openingFailures
                      << " of them refused or failed\n";
            EXPECT_GE(openingRuns, runs_) << "the second process never ran";
        }
        RecordProperty((std::string(operation) + " killed").c_str(), killed);
    }

    // Runs `program` to its end, its output appended to `logFile`; its exit status, -1 when killed.
    static int spawnAndWait(const QString& program, const QStringList& arguments, const QString& logFile) {
        std::vector<QByteArray> storage{program.toLocal8Bit()};
        for (const QString& a : arguments) storage.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& s : storage) argv.push_back(s.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const QByteArray log = logFile.toLocal8Bit();
        posix_spawn_file_actions_addopen(&actions, 1, log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static QString logText(const Run& run) {
        QFile f(run.log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    int runs_ = 30;
    std::atomic<int> openingRuns{0};
    std::atomic<int> openingFailures{0};

private:
    Run prepare(const QString& templateDir, int index) {
        Run run;
        run.index = index;
        run.dataDir = path(QStringLiteral("run-%1").arg(index));
        QDir(run.dataDir).removeRecursively();
        EXPECT_TRUE(TableFileChecks::copyDirectory(QDir(templateDir).filePath(QStringLiteral("lcmdata")),
                                                   QDir(run.dataDir).filePath(QStringLiteral("lcmdata"))));
        const QString mfr = QDir(templateDir).filePath(QStringLiteral("manufacturerdb"));
        if (QDir(mfr).exists()) {
            EXPECT_TRUE(TableFileChecks::copyDirectory(mfr, QDir(run.dataDir).filePath(QStringLiteral("manufacturerdb"))));
        }
        run.lcmdataDir = QDir(run.dataDir).filePath(QStringLiteral("lcmdata"));
        run.log = path(QStringLiteral("run-%1.log").arg(index));
        QFile::remove(run.log);
        return run;
    }

    QTemporaryDir root_;
    unsigned seed_ = 0;
    bool keep_ = false;
    std::mt19937 rng_;
};

}  // namespace varnek::test
