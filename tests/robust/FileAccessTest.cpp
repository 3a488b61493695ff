// The system's file calls under the asset loader, on each system the game is
// built for: a file another program writes while the game has it open, a
// folder, a missing file, and a folder whose name is not ASCII (the game may
// be unpacked anywhere).

#include "BadFiles.h"

#include "assets/RegularFile.h"
#include "platform/FileAccess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

using namespace robust;

namespace {

void writeText(const fs::path& path, const std::string& text, std::ios::openmode mode = {}) {
    std::ofstream out(path, std::ios::binary | mode);
    out << text;
}

// Closes the file on every way out of a test.
struct Opened {
    explicit Opened(const fs::path& path) : handle(openForReading(path.u8string().c_str())) {}
    ~Opened() {
        if (handle != noFile) {
            closeFile(handle);
        }
    }
    const FileHandle handle;
};

TEST(FileAccess, AFileWrittenWhileOpenShowsItsNewEnd) {
    ScratchDir dir;
    const fs::path path = dir.path() / "growing.png";
    writeText(path, "12345");
    const Opened file(path);
    ASSERT_NE(file.handle, noFile) << errno;
    FileStatus status;
    ASSERT_TRUE(statusOfOpenFile(file.handle, status));
    EXPECT_EQ(status.kind, FileKind::Regular);
    EXPECT_EQ(status.size, 5u);

    // Another writer while the game has it open: its size plus one byte
    // asked for, and more than its size comes.
    writeText(path, "678", std::ios::app);
    std::vector<char> buffer(status.size + 1);
    EXPECT_EQ(readFromFile(file.handle, buffer.data(), buffer.size()), 6);
    EXPECT_EQ(std::string(buffer.data(), 6), "123456");
}

TEST(FileAccess, AFolderAndAMissingFileAreToldApart) {
    ScratchDir dir;
    fs::create_directory(dir.path() / "folder.png");
    const std::string folder = (dir.path() / "folder.png").u8string();
    FileStatus status;
    ASSERT_TRUE(statusOfPath(folder.c_str(), status));
    EXPECT_EQ(status.kind, FileKind::Folder);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(readRegularFile(folder.c_str(), 1000, bytes), "not a regular file but a folder");

    const std::string missing = (dir.path() / "missing.png").u8string();
    const Opened file(missing);
    EXPECT_EQ(file.handle, noFile);
    EXPECT_EQ(classifyOpenError(errno), OpenError::NoSuchFile);
    EXPECT_FALSE(statusOfPath(missing.c_str(), status));
    EXPECT_EQ(readRegularFile(missing.c_str(), 1000, bytes), "no such file");
}

TEST(FileAccess, AFolderNamedOutsideAsciiIsRead) {
    ScratchDir dir;
    const fs::path folder = dir.path() / fs::u8path(u8"Spi\u00e4le \u0416 \u6e38\u620f");
    fs::create_directory(folder);
    writeText(folder / "heart.png", "abc");
    std::vector<uint8_t> bytes;
    EXPECT_EQ(readRegularFile((folder / "heart.png").u8string().c_str(), 1000, bytes), "");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abc");
}

} // namespace
