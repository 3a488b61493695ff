#include "StepReading.h"

#include "timing/FrameGate.h"

#include <algorithm>
#include <cmath>

namespace steprate {

namespace {

// How many presents on from a stall its cost is read: past the pacer's
// catch-up (three passes made up, then its grid starts again), so stalls
// within this many of each other are read together.
constexpr long around = 10;

// A gap of more than this many periods is a hitch a player sees.
constexpr double stutterPeriods = 2;
// The hitches' time and the waits that cover it are sums of the same gaps
// in another order: they may differ by a rounding, never by a microsecond.
constexpr double roundingMs = 1e-3;

// A gap of this many periods or more is a stall: shorter ones the schedule
// makes up, so no wait in them cost a step.
constexpr double stallPeriods = 1.5;

void countStutter(Reading& reading, double gapMs, double periodMs) {
    if (gapMs > stutterPeriods * periodMs) {
        ++reading.stutters;
        reading.stutterMs += gapMs - periodMs;
    }
}

void finishRates(Reading& reading, int rate) {
    reading.measured = reading.seconds > 0 ? reading.steps / reading.seconds : 0;
    reading.missing = rate * reading.seconds - reading.steps;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

Reading desktopReading(const std::map<long, Present>& presents, int rate, long first, long last) {
    Reading reading;
    const double periodNs = 1e9 / rate;
    const auto at = [&presents](long n) { return presents.find(n); };
    double ns = 0;
    std::map<long, bool> stall;
    for (long n = first + 1; n <= last; ++n) {
        const auto here = at(n);
        const auto before = at(n - 1);
        if (here == presents.end() || before == presents.end()) {
            continue;
        }
        const double gap = double(here->second.at) - double(before->second.at);
        ++reading.steps;
        if (here->second.called != 0) {
            const double held = (double(here->second.at) - double(here->second.called)) / 1e6;
            reading.heldMs += held;
            reading.heldLongestMs = std::max(reading.heldLongestMs, held);
        }
        ns += gap;
        reading.longestMs = std::max(reading.longestMs, gap / 1e6);
        countStutter(reading, gap / 1e6, periodNs / 1e6);
        if (gap < periodNs / 2) {
            ++reading.early;
        } else if (gap >= stallPeriods * periodNs) {
            ++reading.stalls;
            stall[n] = true;
        } else {
            ++reading.mid;
        }
    }
    if (ns <= 0) {
        return Reading{};
    }
    reading.seconds = ns / 1e9;
    finishRates(reading, rate);

    // The game's own pace: the median time a present over every span of
    // `around` presents. The median gap is no measure: a busy machine holds
    // a present late at once and the catch-up takes it back over several
    // gaps, so most gaps are short.
    std::vector<double> spans;
    for (long n = first; n + around <= last; ++n) {
        if (at(n) != presents.end() && at(n + around) != presents.end()) {
            spans.push_back((double(at(n + around)->second.at) - double(at(n)->second.at)) /
                            around);
        }
    }
    const double pace = spans.empty() ? ns / reading.steps : median(spans);
    // How many passes each present is behind the first, at that pace.
    std::map<long, double> lag;
    for (auto p = presents.lower_bound(first); p != presents.end() && p->first <= last; ++p) {
        const auto base = presents.lower_bound(first);
        lag[p->first] = (double(p->second.at) - double(base->second.at)) / pace -
                        double(p->first - base->first);
    }
    const auto floorOf = [&](long from, long to) {
        from = std::max(from, first);
        to = std::min(to, last);
        bool found = false;
        double low = 0;
        for (auto p = lag.lower_bound(from); p != lag.end() && p->first <= to; ++p) {
            if (!found || p->second < low) {
                low = p->second;
                found = true;
            }
        }
        return low;
    };
    // Stalls within `around` of each other cost together how far the floor
    // rose from the presents before them to those after: nothing where the
    // catch-up made up what they held up, what the restarted grid dropped
    // where it could not.
    for (auto s = stall.begin(); s != stall.end();) {
        const long from = s->first;
        long end = from;
        for (++s; s != stall.end() && s->first <= end + around; ++s) {
            end = s->first;
        }
        const double rise = floorOf(end, end + around) - floorOf(from - 1 - around, from - 1);
        reading.stallSteps += std::max(0.0, rise);
    }
    return reading;
}

Reading pageReading(const std::vector<double>& presentsMs, const std::vector<double>& framesMs,
                    int rate) {
    Reading reading;
    const double period = 1000.0 / rate;
    std::vector<double> given = framesMs;
    std::sort(given.begin(), given.end());
    std::size_t next = 0;
    // The longest wait for a frame between two presents.
    const auto frameGap = [&given, &next](double from, double to) {
        while (next < given.size() && given[next] <= from) {
            ++next;
        }
        double last = from;
        double most = 0;
        for (std::size_t j = next; j < given.size() && given[j] < to; ++j) {
            most = std::max(most, given[j] - last);
            last = given[j];
        }
        return std::max(most, to - last);
    };
    double stretch = 0;
    bool inStretch = false;
    for (std::size_t i = 1; i < presentsMs.size(); ++i) {
        const double gap = presentsMs[i] - presentsMs[i - 1];
        reading.longestMs = std::max(reading.longestMs, gap);
        countStutter(reading, gap, period);
        if (gap < period / 2) {
            ++reading.early;
        } else if (gap < stallPeriods * period) {
            ++reading.mid;
        }
        if (gap >= stallPeriods * period &&
            frameGap(presentsMs[i - 1], presentsMs[i]) >= stallPeriods * period) {
            ++reading.stalls;
            if (!inStretch) {
                stretch = 0;
            }
            inStretch = true;
            stretch += gap / period - 1;
        } else if (inStretch && gap < 0.9 * period) {
            stretch += gap / period - 1;
        } else if (inStretch) {
            reading.stallSteps += std::max(0.0, stretch);
            inStretch = false;
        }
    }
    if (inStretch) {
        reading.stallSteps += std::max(0.0, stretch);
    }
    reading.steps = presentsMs.size() > 1 ? static_cast<int>(presentsMs.size() - 1) : 0;
    reading.seconds = reading.steps > 0 ? (presentsMs.back() - presentsMs.front()) / 1000 : 0;
    finishRates(reading, rate);
    return reading;
}

Reading together(const std::vector<Reading>& windows) {
    Reading sum;
    for (const Reading& w : windows) {
        sum.steps += w.steps;
        sum.seconds += w.seconds;
        sum.missing += w.missing;
        sum.stalls += w.stalls;
        sum.stallSteps += w.stallSteps;
        sum.longestMs = std::max(sum.longestMs, w.longestMs);
        sum.early += w.early;
        sum.mid += w.mid;
        sum.heldMs += w.heldMs;
        sum.heldLongestMs = std::max(sum.heldLongestMs, w.heldLongestMs);
        sum.stutters += w.stutters;
        sum.stutterMs += w.stutterMs;
    }
    sum.measured = sum.seconds > 0 ? sum.steps / sum.seconds : 0;
    return sum;
}

FramePathWaits framePathWaits(const std::map<long, Present>& presents, int rate, long first,
                              long last, double stolenMs) {
    FramePathWaits waits;
    waits.stolenMs = stolenMs;
    waits.cost = {0, stolenMs};
    const double periodMs = 1000.0 / rate;
    // A column's growth over one gap; one the counter could not read
    // (negative) or that went back counts nothing.
    const auto grew = [](const Present& from, const Present& to, std::size_t i) {
        const double a = from.waitedNs[i];
        const double b = to.waitedNs[i];
        return a < 0 || b < a ? 0.0 : (b - a) / 1e6;
    };
    for (long n = first + 1; n <= last; ++n) {
        const auto here = presents.find(n);
        const auto before = presents.find(n - 1);
        if (here == presents.end() || before == presents.end()) {
            continue;
        }
        const Present& from = before->second;
        const Present& to = here->second;
        const std::size_t columns = std::min(from.waitedNs.size(), to.waitedNs.size());
        if (columns > 0) {
            waits.counted = waits.counted || (from.waitedNs[0] >= 0 && to.waitedNs[0] >= 0);
            waits.columnMs.resize(std::max(waits.columnMs.size(), columns - 1), 0.0);
        }
        double inGap = 0;
        for (std::size_t i = 0; i < columns; ++i) {
            const double ms = grew(from, to, i);
            inGap += ms;
            (i == 0 ? waits.mainMs : waits.columnMs[i - 1]) += ms;
        }
        const double gapMs = (double(to.at) - double(from.at)) / 1e6;
        // Only a stall can cost a step, and a wait no more than it ran
        // the gap over its period.
        const double over = std::min(inGap, gapMs - periodMs);
        if (gapMs >= stallPeriods * periodMs) {
            waits.cost.windowMs += over;
        }
        // A hitch the waits (and the host's time, which may have fallen in
        // it) leave no hitch, two periods or less, is theirs all: what else
        // ran long in it (the game's own work, slowed by a busy core's
        // neighbour) is no wait a run queue shows. Else they explain what
        // they held.
        if (gapMs > stutterPeriods * periodMs) {
            const double excess = gapMs - periodMs;
            waits.cost.hitchMs += gapMs - inGap - stolenMs <= stutterPeriods * periodMs
                                      ? excess
                                      : std::min(excess, inGap + stolenMs);
        }
    }
    return waits;
}

FramePathWaits pageWaits(const std::vector<double>& presentsMs,
                         const std::vector<WaitSample>& samples, int rate, double stolenMs) {
    std::vector<WaitSample> sorted = samples;
    std::sort(sorted.begin(), sorted.end(),
              [](const WaitSample& a, const WaitSample& b) { return a.atMs < b.atMs; });
    std::map<long, Present> presents;
    for (std::size_t i = 0; i < presentsMs.size(); ++i) {
        const auto next =
            std::lower_bound(sorted.begin(), sorted.end(), presentsMs[i],
                             [](const WaitSample& sample, double ms) { return sample.atMs < ms; });
        Present present;
        present.at = pageCounter(presentsMs[i]);
        if (next != sorted.end()) {
            present.waitedNs = {next->waitedNs};
        }
        presents.emplace(static_cast<long>(i), present);
    }
    return framePathWaits(presents, rate, 0, static_cast<long>(presentsMs.size()) - 1, stolenMs);
}

Judgement judge(const Reading& reading, int rate, double tolerance, const Waits& waits) {
    const double waitedMs = waits.windowMs;
    Judgement j;
    j.low = rate * (1 - tolerance);
    j.high = rate * (1 + tolerance);
    j.lostMs = std::max(0.0, reading.missing) * 1000 / rate;
    j.unstalled = reading.seconds > 0 ? (reading.steps + reading.stallSteps) / reading.seconds : 0;
    if (reading.steps < 2) {
        j.verdict = Verdict::untimed;
    } else if (reading.measured > j.high) {
        j.verdict = Verdict::fast;
    } else if (reading.stutters > 0 && waits.hitchMs < reading.stutterMs - roundingMs) {
        j.verdict = Verdict::stutter;
    } else if (reading.measured >= j.low) {
        j.verdict = reading.stutters > 0 ? Verdict::explained : Verdict::within;
        j.slowedIntoBounds = j.unstalled > j.high && waitedMs >= reading.stallSteps * 1000 / rate;
    } else if (reading.missing <= reading.stallSteps + 1 && waitedMs >= j.lostMs) {
        j.verdict = Verdict::explained;
    } else {
        j.verdict = Verdict::unexplained;
    }
    return j;
}

const char* verdictName(Verdict verdict) {
    switch (verdict) {
    case Verdict::within: return "within";
    case Verdict::fast: return "fast";
    case Verdict::stutter: return "stutter";
    case Verdict::unexplained: return "unexplained";
    case Verdict::explained: return "explained";
    case Verdict::untimed: break;
    }
    return "untimed";
}

Uint64 pageCounter(double ms) {
    const auto seconds = static_cast<Uint64>(ms / 1e3);
    const auto nanoseconds = static_cast<Uint64>(std::fmod(ms, 1e3) * 1e3 * 1e3);
    return seconds * 1000000000 + nanoseconds;
}

std::vector<PageFrame> gateMismatches(const std::vector<PageFrame>& frames, int rate,
                                      double sinceMs) {
    std::map<int, FrameGate> gates;
    std::vector<PageFrame> mismatches;
    for (const PageFrame& frame : frames) {
        auto gate = gates.try_emplace(frame.loop, rate).first;
        const bool due = gate->second.passDue(pageCounter(frame.atMs), 1000000000);
        if (frame.atMs >= sinceMs && (frame.presents > 0) != due) {
            mismatches.push_back(frame);
        }
    }
    return mismatches;
}

} // namespace steprate
