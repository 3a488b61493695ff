// Counts the frames the game shows, from outside: loaded with LD_PRELOAD, it
// stands in for SDL_RenderPresent, counts each call and hands it on to SDL.
// The game writes nothing of its own, and one present is one pass of the
// frame loop, so on the playing field it is one step of the rules.
//
// KESTRIVAL_PRESENT_LOG names the file that receives one line
//   presents=N loaded_ns=T first_present_ns=T last_present_ns=T now_ns=T now_mono_ns=T
// (CLOCK_REALTIME stamps, comparable with `date +%s%N`; now_mono_ns for
// rates; last_present_ns is when the Nth present was handed on, on the
// game's own clock, CLOCK_MONOTONIC_RAW, which SDL's counter reads, so that
// presents over the time between two of them is the game's rate) whenever
// the process gets SIGUSR1, and at exit. The line is written
// to a fresh file and renamed into place, so a reader never sees half of it.
//
// KESTRIVAL_PRESENT_TIMES, if set, names a file that receives one line per
// present, "N T B": the presents so far and the game's clock at the Nth
// (CLOCK_MONOTONIC_RAW, in nanoseconds) as SDL's present returned (T) and as
// it was called (B), one write each to a file opened for appending, so a
// reader sees whole lines. A timed test reads from it how long each frame
// took, and so the stalls a busy machine caused, and how long the display
// held each present.
//
// KESTRIVAL_WAIT_PIDS, if set, names the processes a present waits on (the
// display server, the compositor), their pids apart by spaces. Each line of
// the times file then goes on with how long the frame path waited for a
// CPU so far, in nanoseconds: the presenting thread's run-queue delay (all of
// it: the game steps, draws and presents there), then for each process named
// the growth of its threads' run-queue delay from just before to just after
// each of the game's presents, as far as it held that present
// (waitcolumns::heldBy: a server's threads added, the most of the game's own
// helpers, none more than the present took), summed over the presents; the
// game's own other threads first (a present waits for the GL driver's
// rasterizer threads). A server that waits for a CPU while the game sleeps
// between frames holds no frame, so only its waits inside a present count. The
// file's first line names the columns: "waits main NAME(PID)...", the game's
// other threads as other-threads(PID). The delays are the second field of
// /proc/PID/task/TID/schedstat (WaitColumns.h).

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include "WaitColumns.h"

#include <dirent.h>
#include <sys/syscall.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

struct SDL_Renderer;

namespace {

using PresentFn = void (*)(SDL_Renderer*);

std::atomic<std::uint64_t> presents{0};
std::atomic<std::int64_t> firstPresentNs{0};
std::atomic<std::int64_t> lastPresentNs{0};
std::int64_t loadedNs = 0;
char logPath[4096];
char tmpPath[4096 + 8];
bool logging = false;
int timesFd = -1;

// A process a present waits on, its threads' schedstat files kept open
// (read again from the start each time) and looked up anew once a second
// at most, for threads it starts meanwhile.
constexpr int threadsKept = 32;
struct Server {
    int pid = 0;
    // The game's own process, less the presenting thread, which is counted
    // all the while.
    bool self = false;
    long skipTid = 0;
    int fds[threadsKept] = {};
    int open = 0;
    std::int64_t inPresentsNs = 0;
};
constexpr int serversKept = 4;
Server servers[serversKept];
int serverCount = 0;
int selfFd = -1;
std::uint64_t lookedUpAt = 0;

std::int64_t stamp(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Formatting by hand: this runs inside a signal handler, where printf may not.
char* put(char* out, const char* text) {
    while (*text != '\0') {
        *out++ = *text++;
    }
    return out;
}

char* put(char* out, std::int64_t value) {
    char digits[24];
    int n = 0;
    bool negative = value < 0;
    std::uint64_t v =
        negative ? static_cast<std::uint64_t>(-value) : static_cast<std::uint64_t>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative) {
        *out++ = '-';
    }
    while (n > 0) {
        *out++ = digits[--n];
    }
    return out;
}

void writeLog() {
    if (!logging) {
        return;
    }
    const int saved = errno;
    char line[256];
    char* p = line;
    p = put(p, "presents=");
    p = put(p, static_cast<std::int64_t>(presents.load()));
    p = put(p, " loaded_ns=");
    p = put(p, loadedNs);
    p = put(p, " first_present_ns=");
    p = put(p, firstPresentNs.load());
    p = put(p, " last_present_ns=");
    p = put(p, lastPresentNs.load());
    p = put(p, " now_ns=");
    p = put(p, stamp(CLOCK_REALTIME));
    p = put(p, " now_mono_ns=");
    p = put(p, stamp(CLOCK_MONOTONIC));
    p = put(p, "\n");
    const int fd = open(tmpPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        const ssize_t written = write(fd, line, static_cast<size_t>(p - line));
        close(fd);
        if (written == p - line) {
            rename(tmpPath, logPath);
        }
    }
    errno = saved;
}

void onSnapshot(int) {
    writeLog();
}

// The run-queue delay so far of the thread whose schedstat `fd` holds, or
// -1 when it cannot be read (the thread has ended).
std::int64_t delayOf(int fd) {
    char text[128];
    const ssize_t got = pread(fd, text, sizeof text - 1, 0);
    if (got <= 0) {
        return -1;
    }
    text[got] = '\0';
    return waitcolumns::runDelay(text);
}

// One "N T B" line per present, when asked for, and the waits so far when
// they are counted.
void writeTime(std::uint64_t n, std::int64_t ns, std::int64_t calledNs) {
    if (timesFd < 0) {
        return;
    }
    const int saved = errno;
    char line[256];
    char* p = put(line, static_cast<std::int64_t>(n));
    p = put(p, " ");
    p = put(p, ns);
    p = put(p, " ");
    p = put(p, calledNs);
    if (serverCount > 0) {
        p = put(put(p, " "), selfFd >= 0 ? delayOf(selfFd) : -1);
        for (int i = 0; i < serverCount; ++i) {
            p = put(put(p, " "), servers[i].inPresentsNs);
        }
    }
    p = put(p, "\n");
    const ssize_t written = write(timesFd, line, static_cast<size_t>(p - line));
    (void)written;
    errno = saved;
}

void lookUpThreads(Server& server) {
    for (int i = 0; i < server.open; ++i) {
        close(server.fds[i]);
    }
    server.open = 0;
    char path[64];
    *put(put(put(path, "/proc/"), server.pid), "/task") = '\0';
    DIR* task = opendir(path);
    if (task == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(task)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9' || server.open == threadsKept ||
            std::atol(entry->d_name) == server.skipTid) {
            continue;
        }
        char file[128];
        *put(put(put(put(file, path), "/"), entry->d_name), "/schedstat") = '\0';
        const int fd = open(file, O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            server.fds[server.open++] = fd;
        }
    }
    closedir(task);
}

// The run-queue delay of all the process's threads so far, each -1 where
// a thread has ended.
void delaysOf(const Server& server, std::int64_t* out) {
    for (int i = 0; i < server.open; ++i) {
        out[i] = delayOf(server.fds[i]);
    }
}

// The header line of the times file: what each column after "N T B" holds.
void writeColumns() {
    char line[512];
    char* p = put(line, "waits main");
    for (int i = 0; i < serverCount; ++i) {
        if (servers[i].self) {
            p = put(put(put(p, " other-threads("), servers[i].pid), ")");
            continue;
        }
        char comm[32] = "process";
        char path[64];
        *put(put(put(path, "/proc/"), servers[i].pid), "/comm") = '\0';
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            const ssize_t got = read(fd, comm, sizeof comm - 1);
            comm[got > 0 ? got : 0] = '\0';
            close(fd);
        }
        waitcolumns::trimName(comm);
        p = put(put(put(put(put(p, " "), comm), "("), servers[i].pid), ")");
    }
    p = put(p, "\n");
    const ssize_t written = write(timesFd, line, static_cast<size_t>(p - line));
    (void)written;
}

__attribute__((constructor)) void start() {
    loadedNs = stamp(CLOCK_REALTIME);
    if (const char* times = std::getenv("KESTRIVAL_PRESENT_TIMES")) {
        timesFd = open(times, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    }
    if (const char* pids = std::getenv("KESTRIVAL_WAIT_PIDS"); pids != nullptr && timesFd >= 0) {
        int parsed[serversKept - 1];
        servers[0].pid = getpid();
        servers[0].self = true;
        serverCount = 1 + waitcolumns::parsePids(pids, parsed, serversKept - 1);
        for (int i = 1; i < serverCount; ++i) {
            servers[i].pid = parsed[i - 1];
        }
        writeColumns();
    }
    const char* path = std::getenv("KESTRIVAL_PRESENT_LOG");
    if (path == nullptr || std::strlen(path) + 1 > sizeof logPath) {
        return;
    }
    std::strcpy(logPath, path);
    std::strcpy(tmpPath, path);
    std::strcat(tmpPath, ".part");
    logging = true;
    struct sigaction action {};
    action.sa_handler = onSnapshot;
    // Restarted calls keep the game's own sleeps and reads undisturbed.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, nullptr);
}

__attribute__((destructor)) void finish() {
    writeLog();
}

} // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    static PresentFn real = reinterpret_cast<PresentFn>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    std::int64_t delays[serversKept][threadsKept];
    if (serverCount > 0) {
        // The thread that presents is the one whose waits hold every frame.
        if (selfFd < 0) {
            selfFd = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
            servers[0].skipTid = syscall(SYS_gettid);
        }
        if (waitcolumns::lookUpDue(presents.load(), lookedUpAt)) {
            for (int i = 0; i < serverCount; ++i) {
                lookUpThreads(servers[i]);
            }
        }
        for (int i = 0; i < serverCount; ++i) {
            delaysOf(servers[i], delays[i]);
        }
    }
    const std::int64_t called = stamp(CLOCK_MONOTONIC_RAW);
    if (real != nullptr) {
        real(renderer);
    }
    // Stamped once SDL has handed the frame to the display; the stamp
    // goes first, so a line never counts a present whose time it lacks.
    const std::int64_t at = stamp(CLOCK_MONOTONIC_RAW);
    for (int i = 0; i < serverCount; ++i) {
        std::int64_t after[threadsKept];
        delaysOf(servers[i], after);
        servers[i].inPresentsNs +=
            waitcolumns::heldBy(delays[i], after, servers[i].open, servers[i].self, at - called);
    }
    lastPresentNs.store(at);
    const std::uint64_t before = presents.fetch_add(1);
    if (before == 0) {
        firstPresentNs.store(stamp(CLOCK_REALTIME));
    }
    writeTime(before + 1, at, called);
}
