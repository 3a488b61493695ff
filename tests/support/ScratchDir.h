#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

// A fresh scratch folder in the system's temporary folder, removed with
// everything in it when the object goes. Making the folder is what claims
// its name, so two tests or two runs at once never share one; it needs no
// running test, so a fixture's shared set-up may make one too.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& stem = "kestrival-") : path_(claim(stem)) {}
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    static std::filesystem::path claim(const std::string& stem) {
        static std::mt19937_64 generator(std::random_device{}());
        const std::filesystem::path parent = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::filesystem::path candidate =
                parent / (stem + std::to_string(generator() % 1000000000000ull));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error)) {
                return candidate;
            }
        }
        throw std::runtime_error("cannot make a scratch folder in " + parent.string());
    }

    std::filesystem::path path_;
};
