// The real game, started headless on the dummy video driver, ended from
// outside with SIGINT or SIGTERM: SDL turns both into a quit event, so the
// game must leave through its normal shutdown with status 0, whatever its
// res/ folder holds.

#include "BadFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace robust;

namespace {

struct GameRun {
    bool aliveBeforeSignal = false;
    bool ended = false;
    int wstatus = 0;
    std::string errors;
};

// Whether process `pid` has a handler for `signal` (its status's SigCgt).
bool catches(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            return ((mask >> (signal - 1)) & 1u) != 0;
        }
    }
    return false;
}

// Starts the game in `dir`, lets it run for a while, sends `signal` and
// waits for it to end (killing it if it does not).
GameRun runAndSignal(const fs::path& dir, int signal) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        if (variable.rfind("SDL_VIDEODRIVER=", 0) != 0 &&
            variable.rfind("SDL_AUDIODRIVER=", 0) != 0) {
            environment.push_back(variable);
        }
    }
    // Set explicitly: the game refuses to run on a fallback it did not ask for.
    environment.push_back("SDL_VIDEODRIVER=dummy");
    environment.push_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> envp;
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    ScratchDir logs;
    const fs::path errorPath = logs.path() / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);

    // posix_spawn has no "change directory" action in this libc: switch
    // around the call instead.
    const fs::path home = fs::current_path();
    fs::current_path(dir);
    std::string program = KESTRIVAL_BINARY;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    fs::current_path(home);
    posix_spawn_file_actions_destroy(&actions);

    GameRun run;
    EXPECT_EQ(spawned, 0) << "cannot start " << program;
    if (spawned != 0) {
        return run;
    }
    // Usually well inside the frame loop by then, even in a sanitizer build.
    // On a busy machine the game may still be starting, so the signal also
    // waits for the handler that turns it into a quit event: only then is
    // the game's shutdown what is tested. A game that never sets one is
    // signalled after a minute, far past any start, and is killed by it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const auto handlerDeadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while ((run.aliveBeforeSignal = waitpid(pid, &run.wstatus, WNOHANG) == 0) &&
           !catches(pid, signal) && std::chrono::steady_clock::now() < handlerDeadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (run.aliveBeforeSignal) {
        kill(pid, signal);
        // A game that ignores the signal never ends; a busy machine's
        // shutdown, a second or two, is far inside this.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid, &run.wstatus, WNOHANG) == pid) {
                run.ended = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!run.ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &run.wstatus, 0);
        }
    }
    const Bytes text = readBytes(errorPath);
    run.errors.assign(text.begin(), text.end());
    return run;
}

struct Case {
    const char* name;
    int signal;
    bool brokenRes;
    Fault fault;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class Signals : public ::testing::TestWithParam<Case> {};

TEST_P(Signals, EndTheGameThroughItsShutdown) {
    const Case& c = GetParam();
    ScratchDir dir;
    fs::path where = fs::current_path(); // the build folder, with the good res/
    if (c.brokenRes) {
        fs::create_directories(dir.path() / "res");
        for (const std::string& name : assetNames()) {
            breakFile(where / "res", dir.path() / "res", name, c.fault);
        }
        where = dir.path();
    }

    const GameRun run = runAndSignal(where, c.signal);
    ASSERT_TRUE(run.aliveBeforeSignal) << "the game ended by itself; stderr:\n" << run.errors;
    ASSERT_TRUE(run.ended) << "the game did not end on signal " << c.signal;
    ASSERT_TRUE(WIFEXITED(run.wstatus))
        << "killed by signal " << WTERMSIG(run.wstatus) << "; stderr:\n"
        << run.errors;
    EXPECT_EQ(WEXITSTATUS(run.wstatus), 0) << run.errors;

    // Only the title screen was drawn: it asks for the logo and the font, and
    // names each once however many frames it drew.
    std::map<std::string, int> complaints;
    for (const std::string& line : lines(run.errors)) {
        const std::string prefix = "Kestrival: cannot load ";
        if (line.rfind(prefix, 0) == 0) {
            ++complaints[line.substr(prefix.size(),
                                     line.find(": ", prefix.size()) - prefix.size())];
        }
    }
    if (c.brokenRes) {
        EXPECT_EQ(complaints,
                  (std::map<std::string, int>{{"./res/font.ttf", 1}, {"./res/logo.png", 1}}))
            << run.errors;
    } else {
        EXPECT_TRUE(complaints.empty()) << run.errors;
    }
}

INSTANTIATE_TEST_SUITE_P(
    RealBinary, Signals,
    ::testing::Values(Case{"sigint", SIGINT, false, Fault::Missing},
                      Case{"sigterm", SIGTERM, false, Fault::Missing},
                      Case{"sigterm_res_noise", SIGTERM, true, Fault::RandomBytes},
                      Case{"sigint_res_truncated", SIGINT, true, Fault::Truncated},
                      Case{"sigterm_res_missing", SIGTERM, true, Fault::Missing}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
