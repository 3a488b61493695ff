#pragma once

// What the present counters (the preload of PresentCounterPreload.cpp and
// the Wine stand-in of tests/wine/PresentCounterDll.cpp) need to count the
// waits of a frame's path: the run-queue delay in a schedstat file's text,
// the pids they are given, and how much a process's threads waited during
// one present. No allocation and no library beyond the C one: both counters
// run these inside the game's present.

#include <cstdint>

namespace waitcolumns {

// The second field of /proc/PID/task/TID/schedstat ("RUN DELAY SLICES"):
// the nanoseconds the thread spent runnable on a queue, waiting for a CPU;
// -1 when the text holds no such field.
inline std::int64_t runDelay(const char* text) {
    const char* p = text;
    while (*p >= '0' && *p <= '9') {
        ++p;
    }
    if (p == text || *p != ' ') {
        return -1;
    }
    ++p;
    std::int64_t delay = 0;
    const char* digits = p;
    while (*p >= '0' && *p <= '9') {
        delay = delay * 10 + (*p++ - '0');
    }
    return p == digits ? -1 : delay;
}

// The pids of KESTRIVAL_WAIT_PIDS ("123 456"), at most `most`; anything but
// digits parts them, and 0 is no pid.
inline int parsePids(const char* text, int* pids, int most) {
    int n = 0;
    for (const char* p = text; *p != '\0' && n < most;) {
        if (*p < '0' || *p > '9') {
            ++p;
            continue;
        }
        int pid = 0;
        while (*p >= '0' && *p <= '9') {
            pid = pid * 10 + (*p++ - '0');
        }
        if (pid > 0) {
            pids[n++] = pid;
        }
    }
    return n;
}

// A process name as a column's label: up to its newline, with no space or
// bracket that would split or close the label.
inline void trimName(char* name) {
    for (char* p = name; *p != '\0'; ++p) {
        if (*p == '\n') {
            *p = '\0';
            break;
        }
        if (*p == ' ' || *p == '(' || *p == ')') {
            *p = '_';
        }
    }
    if (name[0] == '\0') {
        name[0] = '?';
        name[1] = '\0';
    }
}

// How long a process's threads waited for a CPU during one present, from
// `before` to `after` (their delays, -1 where a thread could not be read;
// one that ended meanwhile counts nothing), as what they held the present
// up: a server's threads answer one after another, so theirs add up
// (`sideBySide` false); the game's own helpers work side by side and the
// present waits for the slowest, so the most of one counts. No wait held
// the present longer than it took, `presentNs`.
inline std::int64_t heldBy(const std::int64_t* before, const std::int64_t* after, int threads,
                           bool sideBySide, std::int64_t presentNs) {
    std::int64_t held = 0;
    for (int i = 0; i < threads; ++i) {
        if (before[i] >= 0 && after[i] >= before[i]) {
            const std::int64_t waited = after[i] - before[i];
            held = sideBySide ? (waited > held ? waited : held) : held + waited;
        }
    }
    return held < presentNs ? held : (presentNs > 0 ? presentNs : 0);
}

// Whether a counter looks its servers' threads up anew at this present (the
// presents so far): at the first, then every 60, about once a second, for
// threads a server started meanwhile.
inline bool lookUpDue(std::uint64_t presents, std::uint64_t& lookedUpAt) {
    if (lookedUpAt != 0 && presents < lookedUpAt + 60) {
        return false;
    }
    lookedUpAt = presents + 1;
    return true;
}

} // namespace waitcolumns
