// What reading a file whole costs on Windows, call by call: the five files a
// field frame reads (four pictures and the font), read by each sequence of
// calls below in turn, round after round, the order rotating. Prints each
// sequence's median time per field frame (five loads) and per load, and the
// median time of each of its calls, and the process's CPU time per frame
// over all rounds (under Wine, Wine's server works for most calls besides:
// measure its CPU from outside, one sequence at a time).
//
//   kestrival_file_calls.exe [rounds] [frames-per-round] [sequence] [pause-ms]
//
// With a pause, each frame's loads are followed by a Sleep of that many
// milliseconds, as the game's frames are paced (its CPU figure is then the
// one to read; the wall times include the pauses).
// Run from the folder that holds res/ (under Wine: tests/support/wine-run).
#include "assets/RegularFile.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const char* const fieldFiles[] = {"./res/background.png", "./res/player.png", "./res/opponent.png",
                                  "./res/heart.png", "./res/font.ttf"};

// Time spent in each named call, added up over a round.
class Laps {
public:
    void start() { last = Clock::now(); }
    void lap(const char* call) {
        const Clock::time_point now = Clock::now();
        spent[call] += std::chrono::duration<double, std::micro>(now - last).count();
        if (std::find(order.begin(), order.end(), call) == order.end()) {
            order.push_back(call);
        }
        last = now;
    }
    std::map<std::string, double> spent;
    std::vector<std::string> order;

private:
    Clock::time_point last;
};

using Load = std::function<bool(const char*, std::vector<uint8_t>&, Laps&)>;

struct Sequence {
    const char* name;
    const char* calls;
    Load load;
};

bool crtCalls(const char* path, std::vector<uint8_t>& bytes, Laps& laps) {
    const int descriptor = _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    laps.lap("_open");
    if (descriptor < 0) {
        return false;
    }
    struct _stat64 info;
    const bool known = _fstat64(descriptor, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
    laps.lap("_fstat64");
    bool whole = false;
    if (known) {
        const size_t size = static_cast<size_t>(info.st_size);
        bytes.resize(size + 1);
        const int got = _read(descriptor, bytes.data(), static_cast<unsigned>(size + 1));
        laps.lap("_read");
        const int more =
            got == static_cast<int>(size) ? _read(descriptor, bytes.data() + size, 1) : -1;
        laps.lap("_read, at the end");
        whole = more == 0;
    }
    _close(descriptor);
    laps.lap("_close");
    return whole;
}

// What the Win32 sequences vary.
struct Win32Choice {
    bool fileType;     // GetFileType first, telling devices and pipes apart
    bool standardInfo; // GetFileInformationByHandleEx(FileStandardInfo), else GetFileSizeEx
    bool secondRead;   // the read that finds the end, as the loader's loop does
    DWORD flags;       // of CreateFileW
};

bool win32Calls(const Win32Choice& choice, const char* path, std::vector<uint8_t>& bytes,
                Laps& laps) {
    wchar_t wide[MAX_PATH];
    const bool converted =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, MAX_PATH) != 0;
    laps.lap("MultiByteToWideChar");
    if (!converted) {
        return false;
    }
    const HANDLE file = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, choice.flags, nullptr);
    laps.lap("CreateFileW");
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool regular = true;
    if (choice.fileType) {
        regular = GetFileType(file) == FILE_TYPE_DISK;
        laps.lap("GetFileType");
    }
    uint64_t size = 0;
    if (regular && choice.standardInfo) {
        FILE_STANDARD_INFO info;
        regular = GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info) &&
                  !info.Directory;
        size = static_cast<uint64_t>(info.EndOfFile.QuadPart);
        laps.lap("GetFileInformationByHandleEx");
    } else if (regular) {
        LARGE_INTEGER length;
        regular = GetFileSizeEx(file, &length) != 0;
        size = static_cast<uint64_t>(length.QuadPart);
        laps.lap("GetFileSizeEx");
    }
    bool whole = false;
    if (regular) {
        bytes.resize(size + 1);
        DWORD got = 0;
        const bool read = ReadFile(file, bytes.data(), static_cast<DWORD>(size + 1), &got, nullptr);
        laps.lap("ReadFile");
        whole = read && got == size;
        if (whole && choice.secondRead) {
            DWORD more = 0;
            whole = ReadFile(file, bytes.data() + size, 1, &more, nullptr) && more == 0;
            laps.lap("ReadFile, at the end");
        }
    }
    CloseHandle(file);
    laps.lap("CloseHandle");
    return whole;
}

bool openAndClose(const char* path, std::vector<uint8_t>&, Laps& laps) {
    wchar_t wide[MAX_PATH];
    MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, MAX_PATH);
    laps.lap("MultiByteToWideChar");
    const HANDLE file = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    laps.lap("CreateFileW");
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    laps.lap("CloseHandle");
    return true;
}

bool gameLoader(const char* path, std::vector<uint8_t>& bytes, Laps& laps) {
    const bool read = readRegularFile(path, 1u << 20, bytes).empty();
    laps.lap("readRegularFile");
    return read;
}

Load win32(Win32Choice choice) {
    return [choice](const char* path, std::vector<uint8_t>& bytes, Laps& laps) {
        return win32Calls(choice, path, bytes, laps);
    };
}

// User and kernel time of this process so far, in microseconds.
double processCpu() {
    FILETIME created, ended, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    auto micro = [](const FILETIME& t) {
        return static_cast<double>((uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime) / 10;
    };
    return micro(kernel) + micro(user);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 200;
    const std::string only = argc > 3 && std::string(argv[3]) != "all" ? argv[3] : "";
    const DWORD pause = argc > 4 ? static_cast<DWORD>(std::atoi(argv[4])) : 0;
    const DWORD scan = FILE_FLAG_SEQUENTIAL_SCAN;
    const std::vector<Sequence> sequences = {
        {"crt", "_open, _fstat64, _read twice, _close (the C runtime)", crtCalls},
        {"type+size", "CreateFileW, GetFileType, GetFileSizeEx, ReadFile twice, CloseHandle",
         win32({true, false, true, scan})},
        {"type+stdinfo",
         "CreateFileW, GetFileType, GetFileInformationByHandleEx(FileStandardInfo), ReadFile "
         "twice, CloseHandle",
         win32({true, true, true, scan})},
        {"type+size, no scan flag", "as type+size, FILE_ATTRIBUTE_NORMAL for the flags",
         win32({true, false, true, FILE_ATTRIBUTE_NORMAL})},
        {"stdinfo alone", "as type+stdinfo without GetFileType (devices and pipes not told apart)",
         win32({false, true, true, scan})},
        {"type+size, one read", "as type+size without the read that finds the end",
         win32({true, false, false, scan})},
        {"open+close", "CreateFileW and CloseHandle only: the least any load costs", openAndClose},
        {"game", "the game's own readRegularFile as built", gameLoader},
    };
    std::vector<std::vector<double>> perFrame(sequences.size());
    std::vector<double> cpu(sequences.size(), 0);
    std::vector<std::map<std::string, std::vector<double>>> perCall(sequences.size());
    std::vector<std::vector<std::string>> callOrder(sequences.size());
    std::vector<uint8_t> bytes;
    for (int round = 0; round < rounds; ++round) {
        for (size_t turn = 0; turn < sequences.size(); ++turn) {
            const size_t s = (turn + static_cast<size_t>(round)) % sequences.size();
            if (!only.empty() && only != sequences[s].name) {
                continue;
            }
            Laps laps;
            const double cpuBefore = processCpu();
            const Clock::time_point begin = Clock::now();
            for (int frame = 0; frame < frames; ++frame) {
                for (const char* path : fieldFiles) {
                    laps.start();
                    if (!sequences[s].load(path, bytes, laps)) {
                        std::fprintf(stderr, "%s: %s was not read whole\n", sequences[s].name,
                                     path);
                        return 1;
                    }
                }
                if (pause > 0) {
                    Sleep(pause);
                }
            }
            const double total =
                std::chrono::duration<double, std::micro>(Clock::now() - begin).count();
            cpu[s] += processCpu() - cpuBefore;
            perFrame[s].push_back(total / frames);
            for (const auto& [call, spent] : laps.spent) {
                perCall[s][call].push_back(spent / frames / 5);
            }
            callOrder[s] = laps.order;
        }
    }
    std::printf("%d rounds of %d field frames (5 loads each) per sequence, medians\n", rounds,
                frames);
    std::printf("%-26s %10s %9s %13s  calls\n", "sequence", "us/frame", "us/load", "CPU us/frame");
    for (size_t s = 0; s < sequences.size(); ++s) {
        if (perFrame[s].empty()) {
            continue;
        }
        const double frame = median(perFrame[s]);
        std::printf("%-26s %10.1f %9.1f %13.1f  %s\n", sequences[s].name, frame, frame / 5,
                    cpu[s] / (static_cast<double>(frames) * rounds), sequences[s].calls);
    }
    std::printf("\nus per load, call by call (medians over the rounds)\n");
    for (size_t s = 0; s < sequences.size(); ++s) {
        if (perFrame[s].empty()) {
            continue;
        }
        std::printf("%s:", sequences[s].name);
        for (const std::string& call : callOrder[s]) {
            std::printf("  %s %.1f", call.c_str(), median(perCall[s][call]));
        }
        std::printf("\n");
    }
    return 0;
}
