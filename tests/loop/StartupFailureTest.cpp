// Starts the real game binary where it can show no window and checks that it
// says so and ends instead of running unseen.

#include "Lines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct GameRun {
    bool ended = false;
    int status = -1; // exit status, when it ended by exiting
    double seconds = 0;
    // Of those seconds, what its main thread spent running and waiting for
    // a CPU, read before it was reaped; the rest it spent asleep.
    double onCpu = 0;
    double waitingForCpu = 0;
    std::string errors; // everything it wrote on stderr
};

// Reads the main thread's time on a CPU and in the run queue (schedstat, in
// nanoseconds) of a process that has ended but is not reaped yet.
void readCpuTimes(pid_t pid, GameRun& run) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    double running = 0;
    double waiting = 0;
    if (in >> running >> waiting) {
        run.onCpu = running / 1e9;
        run.waitingForCpu = waiting / 1e9;
    }
}

// Runs the game with the test's environment minus the variables in `removed`
// plus `added` ("NAME=value"). Gives up and kills it after `limit`.
GameRun runGame(const std::set<std::string>& removed, const std::vector<std::string>& added,
                std::chrono::seconds limit) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        if (removed.count(variable.substr(0, variable.find('='))) == 0) {
            environment.push_back(variable);
        }
    }
    environment.insert(environment.end(), added.begin(), added.end());
    // For sanitizer builds: the system libraries' own leaks are not the game's.
    environment.push_back(std::string("LSAN_OPTIONS=print_suppressions=0:suppressions=") +
                          KESTRIVAL_LEAK_SUPPRESSIONS);
    std::vector<char*> envp;
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    char errorPath[] = "/tmp/kestrival-stderr-XXXXXX";
    const int errorFile = mkstemp(errorPath);
    EXPECT_GE(errorFile, 0);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errorFile, STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, errorFile);

    std::string program = KESTRIVAL_BINARY;
    char* argv[] = {program.data(), nullptr};
    GameRun run;
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(errorFile);
    EXPECT_EQ(spawned, 0) << "cannot start " << program;

    if (spawned == 0) {
        int wstatus = 0;
        while (true) {
            siginfo_t info{};
            if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == pid) {
                run.seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                readCpuTimes(pid, run);
                waitpid(pid, &wstatus, 0);
                run.ended = true;
                break;
            }
            if (std::chrono::steady_clock::now() - start > limit) {
                kill(pid, SIGKILL);
                waitpid(pid, &wstatus, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!run.ended) {
            run.seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        if (run.ended && WIFEXITED(wstatus)) {
            run.status = WEXITSTATUS(wstatus);
        }
    }

    std::ifstream in(errorPath);
    run.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(errorPath);
    return run;
}

// The name of an X display that no server on this machine offers.
std::string absentDisplay() {
    for (int n = 977;; ++n) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        if (access(socket.c_str(), F_OK) != 0 && access(lock.c_str(), F_OK) != 0) {
            return ":" + std::to_string(n);
        }
    }
}

struct NoDisplayCase {
    const char* label;
    std::vector<std::string> added;
    // False where a system library writes a line of its own before ours.
    bool onlyOurLine;
};

class StartupWithoutDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(mkdtemp(runtimeDir), nullptr);
        sessionVariable = std::string("XDG_RUNTIME_DIR=") + runtimeDir;
    }
    void TearDown() override { rmdir(runtimeDir); }

    char runtimeDir[32] = "/tmp/kestrival-runtime-XXXXXX";
    // What a login session provides; the display probe looks there for a
    // compositor and finds none.
    std::string sessionVariable;
};

TEST_F(StartupWithoutDisplay, SaysSoOnOneLineAndExitsWithStatusOne) {
    const std::string expectedStart = "Kestrival: cannot open the window: ";
    const std::vector<NoDisplayCase> cases = {
        // SDL would quietly fall back to an invisible window here.
        {"no display, no driver asked for", {sessionVariable}, true},
        // Here SDL itself cannot make a window.
        {"x11 asked for with no display", {sessionVariable, "SDL_VIDEODRIVER=x11"}, true},
        // A display is named but nobody serves it: the same quiet fallback.
        {"a display that is not there", {sessionVariable, "DISPLAY=" + absentDisplay()}, true},
        // A bare container or CI runner: with no session folder a Wayland
        // connection cannot work, and the compositor library would complain
        // before the game does.
        {"no display, no session folder", {}, true},
        // A compositor named without a session folder: the player's setting
        // is tried as it is, and that library has its say first.
        {"a compositor named, no session folder", {"WAYLAND_DISPLAY=kestrival-absent"}, false},
        // The player's choice of driver is tried as it is, too.
        {"wayland asked for, no session folder", {"SDL_VIDEODRIVER=wayland"}, false},
    };
    for (const NoDisplayCase& c : cases) {
        SCOPED_TRACE(c.label);
        const GameRun run = runGame(
            {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR", "LSAN_OPTIONS"},
            c.added, std::chrono::seconds(15));
        ASSERT_TRUE(run.ended) << "still running after " << run.seconds
                               << " s; stderr: " << run.errors;
        // It gives up at once rather than wait for a display: judged by the
        // time it ran or slept, which a busy machine does not lengthen (it
        // keeps the game waiting for a CPU instead).
        EXPECT_LT(run.seconds - run.waitingForCpu, 2.0)
            << run.seconds << " s in all, " << run.onCpu << " s of them on a CPU, "
            << run.waitingForCpu << " s waiting for one";
        EXPECT_EQ(run.status, 1) << "stderr: " << run.errors;

        ASSERT_FALSE(run.errors.empty());
        EXPECT_EQ(run.errors.back(), '\n') << run.errors;
        const std::vector<std::string> lines = linesOf(run.errors);
        std::vector<std::string> ours;
        for (const std::string& line : lines) {
            if (line.rfind("Kestrival:", 0) == 0) {
                ours.push_back(line);
            }
        }
        if (c.onlyOurLine) {
            EXPECT_EQ(lines.size(), 1U) << run.errors;
        }
        ASSERT_EQ(ours.size(), 1U) << run.errors;
        EXPECT_EQ(ours[0].rfind(expectedStart, 0), 0U) << ours[0];
        EXPECT_GT(ours[0].size(), expectedStart.size()) << "a reason follows: " << ours[0];
    }
}

} // namespace
