/*
 * Puts a read() in front of the C library's, which gives swapIfRegistered a chance to rewrite the
 * file before the real read runs. The registry, filled by changeOnEveryRead and emptied by
 * stopChangingFiles, maps resolved paths to two contents. One mutex guards it and stays locked
 * during a rewrite, so two threads cannot swap at once.
 */
#include "ChangingFiles.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

namespace robust {
namespace {

struct Swapping {
    std::vector<uint8_t> contents[2];
    // Index of the contents to write at the next swap; it starts at 1 because contents[0] is
    // already on disk.
    int next = 1;
};

std::mutex registryMutex;
std::map<std::string, Swapping> registry;
bool anyRegistered = false;

void writeWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Truncated and written in place, so a reader that holds the file open
    // sees the new contents.
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error("cannot rewrite " + path);
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    close(fd);
}

void swapIfRegistered(int fd) {
    std::lock_guard<std::mutex> lock(registryMutex);
    // Later reads of the same pass have a nonzero offset, so they don't swap again; a pipe or
    // socket gives -1 and is left alone.
    if (!anyRegistered || lseek(fd, 0, SEEK_CUR) != 0) {
        return;
    }
    char link[64];
    char target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, target, sizeof target);
    if (length <= 0) {
        return;
    }
    // readlink adds no terminating zero, so the length bounds the string.
    const auto found = registry.find(std::string(target, static_cast<size_t>(length)));
    if (found == registry.end()) {
        return;
    }
    Swapping& file = found->second;
    try {
        writeWhole(found->first, file.contents[file.next]);
    } catch (const std::exception&) {
        return; // the read then sees the file unchanged, which the test notices
    }
    file.next = 1 - file.next;
}

} // namespace

void changeOnEveryRead(const std::filesystem::path& path, const std::vector<uint8_t>& first,
                       const std::vector<uint8_t>& second) {
    {
        // writeWhole opens without O_CREAT, so the file must exist first.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            throw std::runtime_error("cannot create " + path.string());
        }
        close(fd);
    }
    writeWhole(path.string(), first);
    std::lock_guard<std::mutex> lock(registryMutex);
    // The key must be canonical to equal the resolved path that /proc/self/fd reports.
    Swapping& file = registry[std::filesystem::canonical(path).string()];
    file.contents[0] = first;
    file.contents[1] = second;
    file.next = 1;
    anyRegistered = true;
}

void stopChangingFiles() {
    std::lock_guard<std::mutex> lock(registryMutex);
    registry.clear();
    anyRegistered = false;
}

} // namespace robust

// Every read() of the test program comes here first.
extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    using Read = ssize_t (*)(int, void*, size_t);
    // RTLD_NEXT finds the definition after this one; calling read() by name would recurse.
    static const Read libraryRead = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
    robust::swapIfRegistered(fd);
    return libraryRead(fd, buffer, count);
}
