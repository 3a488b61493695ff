// File access through POSIX calls, for Linux and the page's file system.
#include "platform/FileAccess.h"

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileKind kindOf(mode_t mode) {
    if (S_ISREG(mode)) {
        return FileKind::Regular;
    }
    if (S_ISDIR(mode)) {
        return FileKind::Folder;
    }
    if (S_ISFIFO(mode)) {
        return FileKind::NamedPipe;
    }
    if (S_ISSOCK(mode)) {
        return FileKind::Socket;
    }
    if (S_ISCHR(mode)) {
        return FileKind::CharacterDevice;
    }
    if (S_ISBLK(mode)) {
        return FileKind::BlockDevice;
    }
    return FileKind::Other;
}

// A negative size counts as 0: cast directly, -1 would become 18446744073709551615.
FileStatus statusFrom(const struct stat& info) {
    FileStatus status;
    status.kind = kindOf(info.st_mode);
    status.size = info.st_size < 0 ? 0 : static_cast<uint64_t>(info.st_size);
    return status;
}

} // namespace

// Without O_NONBLOCK, opening a named pipe waits for a writer, for ever.
// O_NOCTTY keeps a terminal device from becoming the game's.
FileHandle openForReading(const char* path) {
    // O_NONBLOCK stays on the descriptor, so a later read from a pipe that has a writer but no
    // data fails with EAGAIN instead of waiting. Descriptor 0 is valid, hence the test for below
    // zero.
    const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    return descriptor < 0 ? noFile : descriptor;
}

// Asks the descriptor, not the path, so the answer holds for the opened file even if the path has
// since been renamed or replaced. On failure status keeps its old value.
bool statusOfOpenFile(FileHandle file, FileStatus& status) {
    struct stat info;
    if (fstat(static_cast<int>(file), &info) != 0) {
        return false;
    }
    status = statusFrom(info);
    return true;
}

bool statusOfPath(const char* path, FileStatus& status) {
    struct stat info;
    // Fails for a link whose target is missing, while symbolicLinkTarget can still read that link.
    if (stat(path, &info) != 0) {
        return false;
    }
    status = statusFrom(info);
    return true;
}

bool symbolicLinkTarget(const char* path, std::string& target) {
    char buffer[PATH_MAX];
    const ssize_t length = readlink(path, buffer, sizeof buffer);
    if (length < 0) {
        return false;
    }
    // readlink adds no terminating null, so the length it returns sets the end of the text.
    target.assign(buffer, static_cast<size_t>(length));
    return true;
}

// May return fewer bytes than asked before the end of the file; only 0 means the end.
long readFromFile(FileHandle file, void* buffer, size_t count) {
    return static_cast<long>(read(static_cast<int>(file), buffer, count));
}

void closeFile(FileHandle file) {
    close(static_cast<int>(file));
}

OpenError classifyOpenError(int error) {
    switch (error) {
    case ENOENT: return OpenError::NoSuchFile;
    case ELOOP: return OpenError::LinkLoop;
    case EACCES: return OpenError::NoPermission;
    }
    return OpenError::Other;
}

// EINTR means a signal arrived before anything was read, so the same read can be repeated.
bool wasInterrupted(int error) {
    return error == EINTR;
}
