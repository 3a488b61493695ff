// The timed tests' step-rate reading and verdict (StepReading.h), for the
// desktop's shell tests and the page's node tests alike:
//
//   kestrival_step_rate desktop TIMES RATE FIRST LAST STOLEN_MS WHERE
//       TIMES: the present counter's log, "N T [B [MAIN SERVER...]]" per
//       present (the game's clock in ns as the present returned and as it
//       was called, then the frame path's waits so far in ns, the columns
//       named by a line "waits main NAME(PID)..."); reads presents FIRST to
//       LAST; WHERE names the window ("on the field")
//   kestrival_step_rate page RATE TOLERANCE STOLEN_MS   (stdin: "window",
//       then "present MS", "frame MS" and "wait MS NS" lines, the last the
//       waits so far of the threads a frame of the page passes through, on
//       the page's clock; several windows read as one)
//   kestrival_step_rate gate RATE   (stdin: "MS PRESENTS LOOP" per frame)
//
// STOLEN_MS: the time the host of a virtual machine took from one CPU over
// the window, on average.
// Each prints one line of JSON with the figures and the verdict; desktop
// and page then print the lines a reader of the test's log wants, the last
// of them the verdict's. The status is the verdict's: 0 a pass, 1 a fail,
// 77 a skip (the machine explains it); 2 when the input cannot be read.
#include "StepReading.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

using steprate::Judgement;
using steprate::Reading;
using steprate::Verdict;

// One JSON object on one line, its fields in the order given.
class JsonLine {
public:
    JsonLine& number(const char* key, double value) {
        std::array<char, 64> text{};
        std::snprintf(text.data(), text.size(), "%.3f", value);
        return field(key, text.data());
    }
    JsonLine& count(const char* key, long value) { return field(key, std::to_string(value)); }
    JsonLine& flag(const char* key, bool value) { return field(key, value ? "true" : "false"); }
    JsonLine& text(const char* key, const std::string& value) {
        std::string quoted = "\"";
        for (const char c : value) {
            if (c == '"' || c == '\\') {
                quoted += '\\';
            }
            quoted += c;
        }
        return field(key, quoted + "\"");
    }
    void print() const { std::printf("{%s}\n", body.c_str()); }

private:
    JsonLine& field(const char* key, const std::string& value) {
        body += (body.empty() ? "\"" : ",\"") + std::string(key) + "\":" + value;
        return *this;
    }
    std::string body;
};

// printf's formatting into a string (the lines are short).
template <typename... Args> std::string format(const char* pattern, Args... args) {
    std::array<char, 1024> text{};
    std::snprintf(text.data(), text.size(), pattern, args...);
    return text.data();
}

JsonLine figures(const Reading& r, const Judgement& j, const steprate::Waits& waits) {
    JsonLine json;
    // The reading's own figures, then the verdict's.
    json.count("steps", r.steps).number("seconds", r.seconds).number("measured", r.measured);
    json.number("missing", r.missing).count("stalls", r.stalls).number("stall_steps", r.stallSteps);
    json.number("longest_ms", r.longestMs).count("early", r.early).count("mid", r.mid);
    json.number("held_ms", r.heldMs).number("held_longest_ms", r.heldLongestMs);
    json.count("stutters", r.stutters).number("stutter_ms", r.stutterMs);
    json.number("waited_ms", waits.windowMs).number("hitch_waited_ms", waits.hitchMs);
    json.number("lost_ms", j.lostMs).number("unstalled", j.unstalled);
    json.number("low", j.low).number("high", j.high);
    json.text("verdict", steprate::verdictName(j.verdict));
    json.flag("slowed_into_bounds", j.slowedIntoBounds);
    return json;
}

int statusOf(Verdict verdict) {
    switch (verdict) {
    case Verdict::within: return 0;
    case Verdict::explained: return 77;
    default: return 1;
    }
}

std::string hitches(const Reading& r) {
    return format("%d present gaps of more than two periods (the longest %.1f ms) held the game "
                  "%.1f ms beyond their periods",
                  r.stutters, r.longestMs, r.stutterMs);
}

int usage() {
    std::fprintf(stderr,
                 "usage: kestrival_step_rate desktop TIMES RATE FIRST LAST STOLEN_MS WHERE\n"
                 "       kestrival_step_rate page RATE TOLERANCE STOLEN_MS  < windows\n"
                 "       kestrival_step_rate gate RATE  < frames\n");
    return 2;
}

bool readNumber(const std::string& field, unsigned long long& value) {
    if (field.empty() || field.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    value = std::strtoull(field.c_str(), nullptr, 10);
    return true;
}

// The wait columns after "N T B": a count of nanoseconds, or -1 where the
// counter could not read one.
std::vector<double> waitColumns(std::istringstream& fields) {
    std::vector<double> columns;
    for (std::string field; !(fields >> field).fail();) {
        unsigned long long value = 0;
        columns.push_back(readNumber(field, value) ? double(value) : -1);
    }
    return columns;
}

// What the frame path waited, each part by name, and what of it counts, for
// the test's log.
std::string waitsLine(const steprate::FramePathWaits& waits,
                      const std::vector<std::string>& columns) {
    std::string line;
    if (!waits.counted) {
        line = "the counter counted no thread's waits";
    } else {
        line =
            format("the frame path waited for a CPU: the game's main thread %.1f ms", waits.mainMs);
        for (std::size_t i = 0; i < waits.columnMs.size(); ++i) {
            const std::string name = i < columns.size() ? columns[i] : "a server";
            line +=
                format(", %s %.1f ms inside the game's presents", name.c_str(), waits.columnMs[i]);
        }
    }
    return line + format("; the host took %.1f ms of a CPU; of it all, what ran present gaps "
                         "over their period: %.1f ms in the window, %.1f ms in its hitches",
                         waits.stolenMs, waits.cost.windowMs, waits.cost.hitchMs);
}

int desktop(char** argv) {
    const std::string path = argv[0];
    const int rate = std::atoi(argv[1]);
    const long first = std::atol(argv[2]);
    const long last = std::atol(argv[3]);
    const double stolenMs = std::atof(argv[4]);
    const std::string where = argv[5];
    std::ifstream log(path);
    if (rate <= 0 || !log.is_open()) {
        std::fprintf(stderr, "kestrival_step_rate: cannot read %s at %d steps a second\n",
                     path.c_str(), rate);
        return 2;
    }
    // Other lines (the Wine counter's own, a line cut off) are not presents.
    std::map<long, steprate::Present> presents;
    std::vector<std::string> servers;
    for (std::string line; !std::getline(log, line).fail();) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::istringstream fields(line);
        std::string n;
        std::string at;
        std::string called;
        fields >> n;
        if (n == "waits") {
            // "waits main NAME(PID)...": the servers' names, in their columns' order.
            servers.clear();
            for (std::string name; !(fields >> name).fail();) {
                servers.push_back(name);
            }
            if (!servers.empty()) {
                servers.erase(servers.begin());
            }
            continue;
        }
        fields >> at >> called;
        unsigned long long number = 0;
        steprate::Present present;
        unsigned long long value = 0;
        if (!readNumber(n, number) || !readNumber(at, value)) {
            continue;
        }
        present.at = value;
        if (readNumber(called, value)) {
            present.called = value;
            present.waitedNs = waitColumns(fields);
        }
        const auto key = static_cast<long>(number);
        if (key >= first && key <= last) {
            presents.emplace(key, present);
        }
    }
    const steprate::FramePathWaits framePath =
        steprate::framePathWaits(presents, rate, first, last, stolenMs);
    const steprate::Waits waits = framePath.cost;
    const double waitedMs = waits.windowMs;
    const Reading r = steprate::desktopReading(presents, rate, first, last);
    const Judgement j = steprate::judge(r, rate, 0.01, waits);
    figures(r, j, waits).print();
    if (r.steps != last - first) {
        std::printf("the present times hold %d of the %ld intervals counted (%s)\n", r.steps,
                    last - first, path.c_str());
        return 2;
    }
    std::printf("the game presented %d frames in %.3f s of its clock %s (presents %ld to %ld)\n",
                r.steps, r.seconds, where.c_str(), first, last);
    std::printf("gaps between presents: %d under half a period (passes made up), %d near one, %d "
                "stalls of one and a half periods or more, %d of more than two, the longest %.1f "
                "ms\n",
                r.early, r.mid, r.stalls, r.stutters, r.longestMs);
    std::printf(
        "the presents held the game %.1f ms in all (%.1f%% of the window), %.1f ms at most\n",
        r.heldMs, r.seconds > 0 ? r.heldMs / 10 / r.seconds : 0, r.heldLongestMs);
    std::printf(
        "step-rate figures: rate=%.2f low=%.2f high=%.2f missing=%.2f stall_steps=%.2f "
        "unstalled=%.2f lost_ms=%.1f waited_ms=%.1f hitch_waited_ms=%.1f main_waited_ms=%.1f "
        "stolen_ms=%.1f stalls=%d longest_ms=%.1f stutters=%d stutter_ms=%.1f held_ms=%.1f\n",
        r.measured, j.low, j.high, r.missing, r.stallSteps, j.unstalled, j.lostMs, waitedMs,
        waits.hitchMs, framePath.mainMs, framePath.stolenMs, r.stalls, r.longestMs, r.stutters,
        r.stutterMs, r.heldMs);
    std::printf("%s\n", waitsLine(framePath, servers).c_str());
    if (j.slowedIntoBounds) {
        std::printf("slowed into the bounds: %.2f steps a second, %.2f with the %.2f steps its %d "
                    "stalls cost given back (the longest %.1f ms), while the frame path waited "
                    "%.1f ms for a CPU\n",
                    r.measured, j.unstalled, r.stallSteps, r.stalls, r.longestMs, waitedMs);
    }
    const char* waited = "the frame path waited for a CPU, or the host took it,";
    switch (j.verdict) {
    case Verdict::within:
        std::printf("steps a second %s: %.2f\n", where.c_str(), r.measured);
        break;
    case Verdict::fast:
        std::printf("%.2f steps a second %s, faster than %d within 1%%\n", r.measured,
                    where.c_str(), rate);
        break;
    case Verdict::stutter:
        std::printf("%s %s, and in those gaps %s %.1f ms\n", hitches(r).c_str(), where.c_str(),
                    waited, waits.hitchMs);
        break;
    case Verdict::unexplained:
        std::printf("%.2f steps a second %s, slower than %d within 1%%: %.2f steps short, of which "
                    "the stalls explain %.2f, and %s %.1f ms of the %.1f ms that the missing "
                    "steps take\n",
                    r.measured, where.c_str(), rate, r.missing, r.stallSteps, waited, waitedMs,
                    j.lostMs);
        break;
    case Verdict::explained:
        std::printf("the machine held the game up: %.2f steps a second, %.2f steps short; %d "
                    "stalls (the longest %.1f ms) cost %.2f steps after the passes made up, %s; "
                    "%s %.1f ms, the %.1f ms that the missing steps take and more\n",
                    r.measured, r.missing, r.stalls, r.longestMs, r.stallSteps, hitches(r).c_str(),
                    waited, waitedMs, j.lostMs);
        break;
    case Verdict::untimed: std::printf("no steps to time %s\n", where.c_str()); break;
    }
    return statusOf(j.verdict);
}

int page(char** argv) {
    const int rate = std::atoi(argv[0]);
    const double tolerance = std::atof(argv[1]);
    const double stolenMs = std::atof(argv[2]);
    if (rate <= 0 || tolerance <= 0) {
        return usage();
    }
    std::vector<std::vector<double>> presents;
    std::vector<std::vector<double>> frames;
    std::vector<std::vector<steprate::WaitSample>> samples;
    for (std::string kind; !(std::cin >> kind).fail();) {
        if (kind == "window") {
            presents.emplace_back();
            frames.emplace_back();
            samples.emplace_back();
            continue;
        }
        double ms = 0;
        if (presents.empty() || (std::cin >> ms).fail() ||
            (kind != "present" && kind != "frame" && kind != "wait")) {
            std::fprintf(stderr, "kestrival_step_rate page: cannot read \"%s\"\n", kind.c_str());
            return 2;
        }
        if (kind == "wait") {
            steprate::WaitSample sample{ms, 0};
            if ((std::cin >> sample.waitedNs).fail()) {
                std::fprintf(stderr, "kestrival_step_rate page: a wait without its figure\n");
                return 2;
            }
            samples.back().push_back(sample);
            continue;
        }
        (kind == "present" ? presents : frames).back().push_back(ms);
    }
    std::vector<Reading> windows;
    // The host's time once for the missing steps, for all the windows: it is
    // the whole run's (each hitch may have held it).
    steprate::Waits waits{0, stolenMs};
    bool counted = false;
    for (std::size_t i = 0; i < presents.size(); ++i) {
        windows.push_back(steprate::pageReading(presents[i], frames[i], rate));
        const steprate::FramePathWaits w =
            steprate::pageWaits(presents[i], samples[i], rate, stolenMs);
        waits.hitchMs += w.cost.hitchMs;
        waits.windowMs += w.cost.windowMs - stolenMs;
        counted = counted || w.counted;
    }
    const Reading r = steprate::together(windows);
    const Judgement j = steprate::judge(r, rate, tolerance, waits);
    const std::string within = format("%d a second within %.0f%%", rate, tolerance * 100);
    std::string heading;
    switch (j.verdict) {
    case Verdict::within: heading = within; break;
    case Verdict::fast: heading = "faster than " + within; break;
    case Verdict::stutter:
        heading = hitches(r) +
                  format(", more than the %.1f ms the machine's waits explain", waits.hitchMs);
        break;
    case Verdict::unexplained:
        heading = "slower than " + within + ", and the machine does not explain it";
        break;
    case Verdict::explained: heading = "the machine held the game up"; break;
    case Verdict::untimed: heading = "steps to time"; break;
    }
    const std::string detail =
        format("%.2f steps/s over %.2f s, %.2f steps short; %d stalls (the longest %.1f ms) cost "
               "%.2f steps; %d gaps of more than two periods, %.1f ms beyond their periods; the "
               "missing steps take %.1f ms; of the frame path's waits, %.1f ms ran stalls over "
               "their period, %.1f ms hitches (the host took %.1f ms)",
               r.measured, r.seconds, r.missing, r.stalls, r.longestMs, r.stallSteps, r.stutters,
               r.stutterMs, j.lostMs, waits.windowMs, waits.hitchMs, stolenMs);
    figures(r, j, waits)
        .flag("waits_counted", counted)
        .text("heading", heading)
        .text("detail", detail)
        .print();
    return statusOf(j.verdict);
}

int gate(char** argv) {
    const int rate = std::atoi(argv[0]);
    if (rate <= 0) {
        return usage();
    }
    std::vector<steprate::PageFrame> frames;
    steprate::PageFrame frame;
    while (std::cin >> frame.atMs >> frame.presents >> frame.loop) {
        frames.push_back(frame);
    }
    if (!std::cin.eof()) {
        std::fprintf(stderr, "kestrival_step_rate gate: a frame it cannot read\n");
        return 2;
    }
    const std::vector<steprate::PageFrame> wrong = steprate::gateMismatches(frames, rate, 0);
    std::string first;
    for (std::size_t i = 0; i < wrong.size() && i < 5; ++i) {
        first += format("%s%.3f ms: %d presents, %s due", i > 0 ? "; " : "", wrong[i].atMs,
                        wrong[i].presents, wrong[i].presents > 0 ? "none" : "a pass");
    }
    JsonLine json;
    json.count("frames", static_cast<long>(frames.size()))
        .count("mismatches", static_cast<long>(wrong.size()))
        .text("first", first)
        .print();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "desktop" && argc == 8) {
        return desktop(argv + 2);
    }
    if (mode == "page" && argc == 5) {
        return page(argv + 2);
    }
    if (mode == "gate" && argc == 3) {
        return gate(argv + 2);
    }
    return usage();
}
