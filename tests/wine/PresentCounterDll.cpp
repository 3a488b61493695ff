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
// once, the Linux process that Wine runs the game in (for its schedstat),
// then one line per present
//   N T B
// the presents so far and the game's own clock at the Nth, in nanoseconds
// (QueryPerformanceCounter, which SDL's counter reads), as SDL's present
// returned (T) and as it was called (B): how long the present held the game
// is how long the display kept it. Each line is one write to a file opened
// for appending, so a reader sees whole lines.
#include <windows.h>

#include <cstdio>
#include <cstring>

struct SDL_Renderer;

namespace {

using PresentFn = void(__cdecl*)(SDL_Renderer*);

HANDLE logFile = INVALID_HANDLE_VALUE;
unsigned long long presents = 0;
LARGE_INTEGER frequency{};

void writeLine(const char* line) {
    if (logFile == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    WriteFile(logFile, line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
}

// Wine maps the Linux root to Z:, and /proc/self there is this process.
void writeUnixPid() {
    HANDLE stat = CreateFileA("Z:\\proc\\self\\stat", GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    char text[64] = {};
    DWORD got = 0;
    if (stat != INVALID_HANDLE_VALUE) {
        ReadFile(stat, text, sizeof text - 1, &got, nullptr);
        CloseHandle(stat);
    }
    unsigned long pid = 0;
    char line[64];
    if (std::sscanf(text, "%lu", &pid) == 1) {
        std::snprintf(line, sizeof line, "unix_pid=%lu\n", pid);
    } else {
        std::snprintf(line, sizeof line, "unix_pid=unknown\n");
    }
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

} // namespace

extern "C" __declspec(dllexport) void __cdecl SDL_RenderPresent(SDL_Renderer* renderer) {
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
    char line[96];
    std::snprintf(line, sizeof line, "%llu %llu %llu\n", ++presents, nanoseconds(now),
                  nanoseconds(called));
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
