#include "assets/RegularFile.h"

#include "platform/FileAccess.h"

#include <cerrno>
#include <cstring>

namespace {

const char* kindName(FileKind kind) {
    switch (kind) {
    case FileKind::Regular: return "a regular file";
    case FileKind::Folder: return "a folder";
    case FileKind::NamedPipe: return "a named pipe (FIFO)";
    case FileKind::Socket: return "a socket";
    case FileKind::CharacterDevice: return "a character device";
    case FileKind::BlockDevice: return "a block device";
    case FileKind::Other: break;
    }
    return "of an unknown kind";
}

std::string throughLink(const char* path) {
    std::string target;
    return symbolicLinkTarget(path, target) ? " (a symbolic link to " + target + ")" : "";
}

std::string notRegular(const char* path, FileKind kind) {
    return std::string("not a regular file but ") + kindName(kind) + throughLink(path);
}

// The status of the path as well, since a folder (on Windows) or a socket
// does not open at all and the error alone would not say what it is.
std::string whyNotOpened(const char* path, int error) {
    FileStatus status;
    const bool known = statusOfPath(path, status);
    if (known && status.kind != FileKind::Regular) {
        return notRegular(path, status.kind);
    }
    switch (classifyOpenError(error)) {
    case OpenError::NoSuchFile: {
        std::string target;
        if (symbolicLinkTarget(path, target)) {
            return "a symbolic link to " + target + ", which leads to no file";
        }
        return "no such file";
    }
    case OpenError::LinkLoop: return "symbolic links that go round in a loop (or too many of them)";
    case OpenError::NoPermission: return "no permission to read it";
    case OpenError::Other: break;
    }
    return std::strerror(error);
}

std::string changedWhileRead(uint64_t size, uint64_t read) {
    return "it changed while it was read (its size was " + std::to_string(size) +
           " bytes, reading gave " + (read > size ? std::string("more") : std::to_string(read)) +
           ")";
}

// Closes the file on every way out.
struct OpenFile {
    explicit OpenFile(FileHandle handle) : handle(handle) {}
    ~OpenFile() {
        if (handle != noFile) {
            closeFile(handle);
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    const FileHandle handle;
};

} // namespace

std::string readRegularFile(const char* path, uint64_t maxBytes, std::vector<uint8_t>& bytes) {
    const OpenFile file(openForReading(path));
    if (file.handle == noFile) {
        return whyNotOpened(path, errno);
    }
    // What was opened is judged, not what the path named a moment before:
    // the path may have been swapped in between.
    FileStatus status;
    if (!statusOfOpenFile(file.handle, status)) {
        return std::string("cannot tell what it is: ") + std::strerror(errno);
    }
    if (status.kind != FileKind::Regular) {
        return notRegular(path, status.kind);
    }
    if (status.size > maxBytes) {
        return "file too large (" + std::to_string(status.size) + " bytes)";
    }
    // One byte more than its size is asked for, so a file that grew since
    // shows, as one that shrank does by ending early.
    const size_t size = static_cast<size_t>(status.size);
    bytes.resize(size + 1);
    size_t total = 0;
    while (total < bytes.size()) {
        const long got = readFromFile(file.handle, bytes.data() + total, bytes.size() - total);
        if (got < 0) {
            if (wasInterrupted(errno)) {
                continue;
            }
            return std::string("read error: ") + std::strerror(errno);
        }
        if (got == 0) {
            break;
        }
        total += static_cast<size_t>(got);
    }
    if (total != size) {
        return changedWhileRead(size, total);
    }
    bytes.resize(size);
    return "";
}
