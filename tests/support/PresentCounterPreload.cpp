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

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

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

// One "N T" line per present, when asked for.
void writeTime(std::uint64_t n, std::int64_t ns, std::int64_t calledNs) {
    if (timesFd < 0) {
        return;
    }
    const int saved = errno;
    char line[64];
    char* p = put(line, static_cast<std::int64_t>(n));
    p = put(p, " ");
    p = put(p, ns);
    p = put(p, " ");
    p = put(p, calledNs);
    p = put(p, "\n");
    const ssize_t written = write(timesFd, line, static_cast<size_t>(p - line));
    (void)written;
    errno = saved;
}

__attribute__((constructor)) void start() {
    loadedNs = stamp(CLOCK_REALTIME);
    if (const char* times = std::getenv("KESTRIVAL_PRESENT_TIMES")) {
        timesFd = open(times, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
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
    const std::int64_t called = stamp(CLOCK_MONOTONIC_RAW);
    if (real != nullptr) {
        real(renderer);
    }
    // Stamped once SDL has handed the frame to the display; the stamp
    // goes first, so a line never counts a present whose time it lacks.
    const std::int64_t at = stamp(CLOCK_MONOTONIC_RAW);
    lastPresentNs.store(at);
    const std::uint64_t before = presents.fetch_add(1);
    if (before == 0) {
        firstPresentNs.store(stamp(CLOCK_REALTIME));
    }
    writeTime(before + 1, at, called);
}
