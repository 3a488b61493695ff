#pragma once

// Ends the test program with a clear message when a frame takes more than a
// limit, so a game that blocks (in an open that waits for ever, say) becomes
// a failing test instead of a hung one.
//
// A game that blocks stays blocked, so the limit need not be near a frame's
// cost, only far past what a busy machine makes of it. The slowest frame
// watched, the field loading seven broken files, takes a few milliseconds
// on an idle machine, and took over a second under Wine beside other
// builds; a minute is thousands of times the first and sixty times the
// second, and still names the frame well before the test's own two-minute
// timeout would end it without a word.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace robust {

class FrameWatchdog {
public:
    explicit FrameWatchdog(std::chrono::milliseconds limit = std::chrono::minutes(1));
    ~FrameWatchdog();
    FrameWatchdog(const FrameWatchdog&) = delete;
    FrameWatchdog& operator=(const FrameWatchdog&) = delete;

    // Runs one frame under watch.
    template <typename Body> void frame(const std::string& what, Body body) {
        begin(what);
        body();
        end();
    }

private:
    void begin(const std::string& what);
    void end();
    void watch();

    const std::chrono::milliseconds limit_;
    // Standard error as it was when the watchdog started, so the message is
    // seen even while a test captures what the game writes there.
    int messageFd_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool inFrame_ = false;
    bool stopping_ = false;
    unsigned frameNumber_ = 0;
    std::string what_;
    std::thread thread_;
};

} // namespace robust
