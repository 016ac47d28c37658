/*
 * Spawns a program with posix_spawn, appends its stdout and stderr to a log file, and reports
 * whether SIGKILL ended it, its exit code and how long it ran. The child's environment is rebuilt
 * from the parent's. Inherited LD_PRELOAD and VARNEK_KILL_ variables are dropped, and the kill
 * point library is preloaded with its variables when a numbered call or a count file is asked for.
 * With a negative delayMs the parent simply waits; otherwise it polls until the deadline and then
 * sends SIGKILL itself.
 */
#include "KilledProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

// POSIX declares environ in no header, so it is declared here to walk the parent's environment.
extern char** environ;

namespace varnek::test {

namespace {

// The environment of the child: ours, with the kill point preloaded when it is needed.
std::vector<QByteArray> childEnvironment(const KilledProcess::When& when) {
    std::vector<QByteArray> env;
    // Inherited ASAN_OPTIONS are kept and extended after a colon rather than replaced, so the
    // sanitizer options of the test run still reach the child.
    QByteArray asan = "ASAN_OPTIONS=";
    for (char** e = environ; *e; ++e) {
        const QByteArray entry(*e);
        if (entry.startsWith("ASAN_OPTIONS=")) asan = entry + ':';
        else if (!entry.startsWith("LD_PRELOAD=") && !entry.startsWith("VARNEK_KILL_")) env.push_back(entry);
    }
    // Either field alone needs the library: atCall to kill, countFile only to count. For example,
    // atCall 0 with a count file preloads it but sets no VARNEK_KILL_AT_CALL.
    if (when.atCall > 0 || !when.countFile.isEmpty()) {
        env.push_back("LD_PRELOAD=" VARNEK_KILLPOINT_LIBRARY);
        // A sanitizer build wants its runtime first; the kill point does not disturb it.
        asan += "verify_asan_link_order=0";
    }
    // Added only when something was inherited or appended, so a plain run gets no bare
    // ASAN_OPTIONS.
    if (asan != "ASAN_OPTIONS=") env.push_back(asan);
    if (when.atCall > 0) env.push_back("VARNEK_KILL_AT_CALL=" + QByteArray::number(qlonglong(when.atCall)));
    if (!when.countFile.isEmpty()) env.push_back("VARNEK_KILL_COUNT_FILE=" + when.countFile.toLocal8Bit());
    return env;
}

}  // namespace

KilledProcess KilledProcess::run(const QString& program, const QStringList& arguments, const When& when,
                                 const QString& logFile) {
    // storage owns the bytes and argv points into them. storage must not grow after argv is
    // filled, and must live until posix_spawn returns.
    std::vector<QByteArray> storage{program.toLocal8Bit()};
    for (const QString& a : arguments) storage.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray log = logFile.toLocal8Bit();
    // The log is opened in the child as its stdout, in append mode, so several runs collect in one
    // file; stderr then duplicates it.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

    KilledProcess result;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    std::vector<QByteArray> envStorage = childEnvironment(when);
    std::vector<char*> envp;
    for (QByteArray& e : envStorage) envp.push_back(e.data());
    envp.push_back(nullptr);
    // posix_spawn does not search PATH, so program must be a path. If it fails, the default result
    // is returned: not killed, exit code -1, 0 ms.
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return result;

    int status = 0;
    if (when.delayMs < 0) {
        // Killed by its kill point, or ends by itself.
        waitpid(pid, &status, 0);
        result.elapsedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        result.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }
    // delayMs becomes microseconds after start: 2.5 gives 2500 µs.
    const auto deadline = start + std::chrono::microseconds(static_cast<long long>(when.delayMs * 1000));
    for (;;) {
        // The child ended before the deadline, so killed stays false. A death by any other signal
        // leaves exitCode at -1.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            result.elapsedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            return result;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) break;
        // Sleeps at most 200 µs per round, less when the deadline is nearer, so the kill lands
        // close to delayMs without spinning.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(deadline - now, std::chrono::microseconds(200)));
    }
    kill(pid, SIGKILL);
    // Reaps the child. If it exited between the last poll and the kill, its exit code is recorded
    // and killed stays false.
    waitpid(pid, &status, 0);
    result.elapsedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    result.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

}  // namespace varnek::test
