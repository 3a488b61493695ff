// The few POSIX calls the tests use to make scratch folders, for the Windows
// build, whose tests force-include this file (cmake/platforms/windows.cmake).
// The game's own code never needs them.
#pragma once

#ifdef _WIN32
#include <direct.h>
#include <malloc.h>
#include <process.h>

#include <cerrno>
#include <cstring>

// mkdir with the POSIX signature; Windows folders have no mode bits.
inline int mkdir(const char* path, int /*mode*/) {
    return _mkdir(path);
}

// Makes a new folder from a pattern ending in XXXXXX. Names come from the
// process id and a counter, never from rand(), whose sequence the tests
// replay.
inline char* mkdtemp(char* pattern) {
    static unsigned long counter = 0;
    const std::size_t length = std::strlen(pattern);
    if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return nullptr;
    }
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 10000; ++attempt) {
        unsigned long value = static_cast<unsigned long>(_getpid()) * 7919ul + ++counter;
        for (std::size_t i = length - 6; i < length; ++i) {
            pattern[i] = digits[value % 36];
            value /= 36;
        }
        if (_mkdir(pattern) == 0) {
            return pattern;
        }
        if (errno != EEXIST) {
            return nullptr;
        }
    }
    return nullptr;
}

// glibc's figure of the bytes in use on the heap, from the C runtime's own
// heap walk; the tests only compare it before and after a long run.
struct HeapInUse {
    std::size_t uordblks;
};
inline HeapInUse mallinfo2() {
    HeapInUse info = {0};
    _HEAPINFO entry;
    entry._pentry = nullptr;
    while (_heapwalk(&entry) == _HEAPOK) {
        if (entry._useflag == _USEDENTRY) {
            info.uordblks += entry._size;
        }
    }
    return info;
}
#endif
