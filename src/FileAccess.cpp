/*
 * Wraps the system's calls for opening, inspecting and reading a file, with one set of bodies for
 * Windows and one for POSIX behind the same signatures. A descriptor from openForReading serves
 * statusOfOpenFile and readFromFile and stays the caller's until closeFile. Both status functions
 * go through statusFrom, so a path and an open file are described alike. A failed system call
 * leaves its cause in errno, whose value the caller hands to classifyOpenError or wasInterrupted.
 */
#include "FileAccess.h"

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

template <typename Mode> FileKind kindOf(Mode mode) {
#ifdef _WIN32
    // The type is a value within the masked bits, not a flag of its own, so the whole field is
    // compared.
    switch (mode & _S_IFMT) {
    case _S_IFREG: return FileKind::Regular;
    case _S_IFDIR: return FileKind::Folder;
    case _S_IFIFO: return FileKind::NamedPipe;
    case _S_IFCHR: return FileKind::CharacterDevice;
    }
#else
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
#endif
    return FileKind::Other;
}

// A template because Windows fills a struct _stat64 and POSIX a struct stat. A negative size
// becomes 0, since the cast would turn -1 into a huge unsigned number.
template <typename Stat> FileStatus statusFrom(const Stat& info) {
    FileStatus status;
    status.kind = kindOf(info.st_mode);
    status.size = info.st_size < 0 ? 0 : static_cast<uint64_t>(info.st_size);
    return status;
}

} // namespace

#ifdef _WIN32

// The C runtime's descriptor calls: a folder does not open there at all,
// and nothing in a folder of files can make an open wait.
int openForReading(const char* path) {
    // Without _O_BINARY the runtime turns CR LF into LF and stops at a Ctrl-Z, so fewer bytes
    // could arrive than the status reports.
    return _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

bool statusOfOpenFile(int descriptor, FileStatus& status) {
    struct _stat64 info;
    if (_fstat64(descriptor, &info) != 0) {
        return false;
    }
    status = statusFrom(info);
    return true;
}

bool statusOfPath(const char* path, FileStatus& status) {
    struct _stat64 info;
    if (_stat64(path, &info) != 0) {
        return false;
    }
    status = statusFrom(info);
    return true;
}

bool symbolicLinkTarget(const char* /*path*/, std::string& /*target*/) {
    return false;
}

long readFromFile(int descriptor, void* buffer, size_t count) {
    // _read returns an int, so one call asks for at most INT_MAX bytes: a request for 3 GiB yields
    // 2147483647 at most, and the caller has to ask again for the rest.
    return _read(descriptor, buffer, count > INT_MAX ? INT_MAX : static_cast<unsigned>(count));
}

void closeFile(int descriptor) {
    _close(descriptor);
}

OpenError classifyOpenError(int error) {
    switch (error) {
    case ENOENT: return OpenError::NoSuchFile;
    case EACCES: return OpenError::NoPermission;
    }
    return OpenError::Other;
}

#else

// Without O_NONBLOCK, opening a named pipe waits for a writer, for ever.
// O_NOCTTY keeps a terminal device from becoming the game's.
int openForReading(const char* path) {
    return open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

bool statusOfOpenFile(int descriptor, FileStatus& status) {
    struct stat info;
    if (fstat(descriptor, &info) != 0) {
        return false;
    }
    status = statusFrom(info);
    return true;
}

// stat follows symbolic links: a link to a folder reports Folder, and a dangling one fails with
// ENOENT. On failure the caller's status is left untouched.
bool statusOfPath(const char* path, FileStatus& status) {
    struct stat info;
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
    // readlink writes no terminating zero, so the length it returns sets the string's end.
    target.assign(buffer, static_cast<size_t>(length));
    return true;
}

long readFromFile(int descriptor, void* buffer, size_t count) {
    return static_cast<long>(read(descriptor, buffer, count));
}

void closeFile(int descriptor) {
    close(descriptor);
}

OpenError classifyOpenError(int error) {
    switch (error) {
    case ENOENT: return OpenError::NoSuchFile;
    case ELOOP: return OpenError::LinkLoop;
    case EACCES: return OpenError::NoPermission;
    }
    return OpenError::Other;
}

#endif

// True when a signal broke off the call before it did anything, so the same call can be repeated.
bool wasInterrupted(int error) {
    return error == EINTR;
}
