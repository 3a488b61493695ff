/*
 * Times frames on a second thread and aborts the whole program when one outlasts the limit. The
 * calling thread marks a frame's start and finish through begin and end, which change the shared
 * state under mutex_ and then wake watch. That loop sleeps between frames and gives each frame it
 * sees a full limit of its own.
 */
#include "FrameWatchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <io.h>
#define dup _dup
#define write _write
#define close _close
#else
#include <unistd.h>
#endif

namespace robust {

// thread_ is declared last, so the state watch reads is built before it runs.
FrameWatchdog::FrameWatchdog(std::chrono::milliseconds limit)
    : limit_(limit), messageFd_(dup(2)), thread_([this] { watch(); }) {}

FrameWatchdog::~FrameWatchdog() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // Joined before the close, since watch may still write to messageFd_.
    thread_.join();
    close(messageFd_);
}

void FrameWatchdog::begin(const std::string& what) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        inFrame_ = true;
        ++frameNumber_;
        what_ = what;
    }
    changed_.notify_all();
}

void FrameWatchdog::end() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        inFrame_ = false;
    }
    changed_.notify_all();
}

void FrameWatchdog::watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (!inFrame_) {
            changed_.wait(lock);
            continue;
        }
        // If one frame ends and the next begins before this thread wakes, inFrame_ is true again;
        // only the changed number shows that the wait must restart.
        const unsigned frame = frameNumber_;
        const bool over = !changed_.wait_for(
            lock, limit_, [&] { return stopping_ || !inFrame_ || frameNumber_ != frame; });
        if (over) {
            const ::testing::TestInfo* test =
                ::testing::UnitTest::GetInstance()->current_test_info();
            char message[512];
            const int length = std::snprintf(
                message, sizeof message,
                "FAIL: %s%s%s: a frame (%s) took more than %lld ms; the game blocked in it\n",
                test != nullptr ? test->test_suite_name() : "", test != nullptr ? "." : "",
                test != nullptr ? test->name() : "", what_.c_str(),
                static_cast<long long>(limit_.count()));
            // snprintf returns the length it wanted: for 600 only 511 bytes are in the buffer. A
            // negative result is stopped by the length test below.
            const unsigned written =
                static_cast<unsigned>(std::min<int>(length, static_cast<int>(sizeof message) - 1));
            if (length > 0 && write(messageFd_, message, written) < 0) {
                std::fputs(message, stderr);
            }
            std::abort();
        }
    }
}

} // namespace robust
