// Counts the frames the game shows under Wine, where an LD_PRELOAD cannot
// reach a Windows program: built as a stand-in SDL2.dll that the step-rate
// test puts beside its own unpacked copy of the game, with SDL's own DLL
// renamed SDL2real.dll. Every export of SDL is forwarded there by name
// (PresentCounter.def, made from the real DLL's export table), except
// SDL_RenderPresent, which is counted here and handed on. The game's exe is
// the zip's, unchanged; one present is one pass of its frame loop, so on the
// playing field one step.
//
// KESTRIVAL_PRESENT_LOG names a file (a Windows path) that receives
//   unix_pid=PID
// once, the Linux process that Wine runs the game in (for its schedstat;
// linuxPid),
// then one line per present
//   N T B
// the presents so far and the game's own clock at the Nth, in nanoseconds
// (QueryPerformanceCounter, which SDL's counter reads), as SDL's present
// returned (T) and as it was called (B): how long the present held the game
// is how long the display kept it. Each line is one write to a file opened
// for appending, so a reader sees whole lines.
//
// KESTRIVAL_WAIT_PIDS, as for the preload of
// tests/support/PresentCounterPreload.cpp (the Linux pids of the display
// server and the Wine server), adds the same columns to each line and the
// same "waits main NAME(PID)..." line before them: the presenting thread's
// run-queue delay so far, then the game's other threads' and each server's
// inside the presents, read from Linux's /proc through drive Z:.
#include "../support/WaitColumns.h"

#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

struct SDL_Renderer;

namespace {

using PresentFn = void(__cdecl*)(SDL_Renderer*);

HANDLE logFile = INVALID_HANDLE_VALUE;
unsigned long long presents = 0;
LARGE_INTEGER frequency{};

// A process a present waits on, as in the preload: its threads' schedstat
// files kept open, looked up anew every 60 presents.
constexpr int threadsKept = 32;
struct Server {
    unsigned long pid = 0;
    bool self = false;
    unsigned long skipTid = 0;
    HANDLE files[threadsKept] = {};
    int open = 0;
    long long inPresentsNs = 0;
};
constexpr int serversKept = 4;
Server servers[serversKept];
int serverCount = 0;
HANDLE selfFile = INVALID_HANDLE_VALUE;
std::uint64_t lookedUpAt = 0;

void writeLine(const char* line) {
    if (logFile == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    WriteFile(logFile, line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
}

// A file of Linux's /proc, read whole from its start (Wine maps the Linux
// root to Z:); false when it cannot be read.
bool readProc(HANDLE file, char* text, DWORD size) {
    OVERLAPPED at{};
    DWORD got = 0;
    if (ReadFile(file, text, size - 1, &got, &at) == 0 || got == 0) {
        return false;
    }
    text[got] = '\0';
    return true;
}

HANDLE openProc(const char* path) {
    return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

// This process's and this thread's ids as Linux knows them (getpid 39,
// gettid 186). Wine's server opens the files a program asks for, so
// /proc/self and /proc/thread-self there are the server's; and a Windows
// id is not Linux's. Under Wine on x86-64 Linux a system call made here
// goes to Linux itself; this DLL runs only there.
long linuxCall(long number) {
    long result = 0;
    asm volatile("syscall" : "=a"(result) : "a"(number) : "rcx", "r11", "memory");
    return result;
}
unsigned long linuxPid() {
    return static_cast<unsigned long>(linuxCall(39));
}
unsigned long linuxTid() {
    return static_cast<unsigned long>(linuxCall(186));
}

void writeUnixPid() {
    char line[64];
    std::snprintf(line, sizeof line, "unix_pid=%lu\n", linuxPid());
    writeLine(line);
}

// Appends to `line` (of `size` bytes, `used` of them taken), keeping one
// byte for the newline that ends it (endLine): a line cut short, never one
// written past its end.
__attribute__((format(printf, 4, 5))) void append(char* line, size_t size, int& used,
                                                  const char* format, ...) {
    if (used < 0 || static_cast<size_t>(used) + 2 >= size) {
        return;
    }
    va_list args;
    va_start(args, format);
    const int added =
        std::vsnprintf(line + used, size - 1 - static_cast<size_t>(used), format, args);
    va_end(args);
    if (added > 0) {
        used = static_cast<int>(
            std::min(size - 2, static_cast<size_t>(used) + static_cast<size_t>(added)));
    }
}

void endLine(char* line, size_t size, int used) {
    const size_t at = used < 0 ? 0 : std::min(size - 2, static_cast<size_t>(used));
    line[at] = '\n';
    line[at + 1] = '\0';
}

long long delayOf(HANDLE file) {
    char text[128];
    return readProc(file, text, sizeof text) ? waitcolumns::runDelay(text) : -1;
}

void lookUpThreads(Server& server) {
    for (int i = 0; i < server.open; ++i) {
        CloseHandle(server.files[i]);
    }
    server.open = 0;
    char pattern[64];
    std::snprintf(pattern, sizeof pattern, "Z:\\proc\\%lu\\task\\*", server.pid);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const char* name = found.cFileName;
        if (name[0] < '0' || name[0] > '9' || server.open == threadsKept ||
            std::strtoul(name, nullptr, 10) == server.skipTid) {
            continue;
        }
        char path[96];
        std::snprintf(path, sizeof path, "Z:\\proc\\%lu\\task\\%s\\schedstat", server.pid, name);
        HANDLE file = openProc(path);
        if (file != INVALID_HANDLE_VALUE) {
            server.files[server.open++] = file;
        }
    } while (FindNextFileA(search, &found) != 0);
    FindClose(search);
}

void delaysOf(const Server& server, long long* out) {
    for (int i = 0; i < server.open; ++i) {
        out[i] = delayOf(server.files[i]);
    }
}

// The servers named, after the game's own process, and the line naming the
// columns.
void startWaits(unsigned long ownPid) {
    char pids[256];
    const DWORD length = GetEnvironmentVariableA("KESTRIVAL_WAIT_PIDS", pids, sizeof pids);
    if (length == 0 || length >= sizeof pids || ownPid == 0) {
        return;
    }
    int parsed[serversKept - 1];
    servers[0].pid = ownPid;
    servers[0].self = true;
    serverCount = 1 + waitcolumns::parsePids(pids, parsed, serversKept - 1);
    char line[512];
    int used = std::snprintf(line, sizeof line, "waits main other-threads(%lu)", ownPid);
    for (int i = 1; i < serverCount; ++i) {
        servers[i].pid = static_cast<unsigned long>(parsed[i - 1]);
        char comm[32] = "process";
        char path[64];
        std::snprintf(path, sizeof path, "Z:\\proc\\%lu\\comm", servers[i].pid);
        HANDLE file = openProc(path);
        if (file != INVALID_HANDLE_VALUE) {
            if (!readProc(file, comm, sizeof comm)) {
                std::strcpy(comm, "process");
            }
            CloseHandle(file);
        }
        waitcolumns::trimName(comm);
        append(line, sizeof line, used, " %s(%lu)", comm, servers[i].pid);
    }
    endLine(line, sizeof line, used);
    writeLine(line);
}

void openLog() {
    char path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("KESTRIVAL_PRESENT_LOG", path, sizeof path);
    if (length == 0 || length >= sizeof path) {
        return;
    }
    logFile = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    QueryPerformanceFrequency(&frequency);
    writeUnixPid();
    startWaits(linuxPid());
}

PresentFn realPresent() {
    static PresentFn real = [] {
        HMODULE sdl = LoadLibraryA("SDL2real.dll");
        return sdl == nullptr ? nullptr
                              : reinterpret_cast<PresentFn>(reinterpret_cast<void*>(
                                    GetProcAddress(sdl, "SDL_RenderPresent")));
    }();
    return real;
}

unsigned long long nanoseconds(const LARGE_INTEGER& counter) {
    return static_cast<unsigned long long>(counter.QuadPart / frequency.QuadPart) * 1000000000ull +
           static_cast<unsigned long long>(counter.QuadPart % frequency.QuadPart) * 1000000000ull /
               static_cast<unsigned long long>(frequency.QuadPart);
}

// Before the present: the delays of the servers' threads, and on the first
// the presenting thread's schedstat, opened from that thread.
void beforePresent(long long (*delays)[threadsKept]) {
    if (selfFile == INVALID_HANDLE_VALUE) {
        servers[0].skipTid = linuxTid();
        char path[96];
        std::snprintf(path, sizeof path, "Z:\\proc\\%lu\\task\\%lu\\schedstat", linuxPid(),
                      servers[0].skipTid);
        selfFile = openProc(path);
    }
    if (waitcolumns::lookUpDue(presents, lookedUpAt)) {
        for (int i = 0; i < serverCount; ++i) {
            lookUpThreads(servers[i]);
        }
    }
    for (int i = 0; i < serverCount; ++i) {
        delaysOf(servers[i], delays[i]);
    }
}

} // namespace

extern "C" __declspec(dllexport) void __cdecl SDL_RenderPresent(SDL_Renderer* renderer) {
    long long delays[serversKept][threadsKept];
    if (serverCount > 0) {
        beforePresent(delays);
    }
    LARGE_INTEGER called;
    QueryPerformanceCounter(&called);
    if (PresentFn real = realPresent()) {
        real(renderer);
    }
    if (logFile == INVALID_HANDLE_VALUE) {
        return;
    }
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const unsigned long long at = nanoseconds(now);
    const unsigned long long calledNs = nanoseconds(called);
    char line[256];
    int used = std::snprintf(line, sizeof line, "%llu %llu %llu", ++presents, at, calledNs);
    if (serverCount > 0) {
        append(line, sizeof line, used, " %lld",
               selfFile != INVALID_HANDLE_VALUE ? delayOf(selfFile) : -1LL);
    }
    for (int i = 0; i < serverCount; ++i) {
        long long after[threadsKept];
        delaysOf(servers[i], after);
        servers[i].inPresentsNs +=
            waitcolumns::heldBy(delays[i], after, servers[i].open, servers[i].self,
                                static_cast<long long>(at - calledNs));
        append(line, sizeof line, used, " %lld", servers[i].inPresentsNs);
    }
    endLine(line, sizeof line, used);
    writeLine(line);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        openLog();
    } else if (reason == DLL_PROCESS_DETACH && logFile != INVALID_HANDLE_VALUE) {
        CloseHandle(logFile);
    }
    return TRUE;
}
