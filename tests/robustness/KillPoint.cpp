// libvarnek_killpoint: preloaded into a process that the kill test kills at a chosen call. It
// counts the calls by which a process changes files (write, pwrite, fsync, ftruncate, unlink,
// rename, mkdir, rmdir on anything but the standard streams) and sends itself SIGKILL instead of
// making call number VARNEK_KILL_AT_CALL. With VARNEK_KILL_COUNT_FILE it writes how many such
// calls it made when it exits, so a whole run tells the range to draw from.
//
// Killing just before a call is the same as a kill from outside at a moment that falls there:
// files change only through these calls, so every state a kill can leave behind is reachable.

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<long> calls{0};
long killAt = -1;
const char* countFile = nullptr;

__attribute__((constructor)) void start() {
    if (const char* at = std::getenv("VARNEK_KILL_AT_CALL")) killAt = std::atol(at);
    countFile = std::getenv("VARNEK_KILL_COUNT_FILE");
}

__attribute__((destructor)) void finish() {
    if (!countFile) return;
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%ld\n", calls.load());
    const int fd = static_cast<int>(syscall(SYS_openat, AT_FDCWD, countFile, O_WRONLY | O_CREAT | O_TRUNC, 0644));
    if (fd < 0) return;
    syscall(SYS_write, fd, text, n);
    syscall(SYS_close, fd);
}

void point() {
    if (calls.fetch_add(1) + 1 == killAt) syscall(SYS_kill, syscall(SYS_getpid), SIGKILL);
}

void pointFor(int fd) {
    if (fd > 2) point();
}

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buffer, size_t count) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    pointFor(fd);
    return real(fd, buffer, count);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    pointFor(fd);
    return real(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    pointFor(fd);
    return real(fd, buffer, count, offset);
}

int fsync(int fd) {
    static const auto real = next<int (*)(int)>("fsync");
    pointFor(fd);
    return real(fd);
}

int fdatasync(int fd) {
    static const auto real = next<int (*)(int)>("fdatasync");
    pointFor(fd);
    return real(fd);
}

int ftruncate(int fd, off_t length) {
    static const auto real = next<int (*)(int, off_t)>("ftruncate");
    pointFor(fd);
    return real(fd, length);
}

int ftruncate64(int fd, off64_t length) {
    static const auto real = next<int (*)(int, off64_t)>("ftruncate64");
    pointFor(fd);
    return real(fd, length);
}

int unlink(const char* path) {
    static const auto real = next<int (*)(const char*)>("unlink");
    point();
    return real(path);
}

int unlinkat(int dirfd, const char* path, int flags) {
    static const auto real = next<int (*)(int, const char*, int)>("unlinkat");
    point();
    return real(dirfd, path, flags);
}

int rename(const char* from, const char* to) {
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    point();
    return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    point();
    return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    point();
    return real(fromDir, from, toDir, to, flags);
}

int mkdir(const char* path, mode_t mode) {
    static const auto real = next<int (*)(const char*, mode_t)>("mkdir");
    point();
    return real(path, mode);
}

int rmdir(const char* path) {
    static const auto real = next<int (*)(const char*)>("rmdir");
    point();
    return real(path);
}

}  // extern "C"
