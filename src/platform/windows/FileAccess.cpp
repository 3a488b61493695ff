// File access through Windows' own calls, the fewest that judge what was
// opened: the C runtime's _open reads the path in the ANSI code page (a
// UTF-8 folder name outside ASCII names another folder there) and its
// _fstat64 asks for far more than a kind and a size (times, links, the
// volume). Under Wine the open, the first use of a handle and the close are
// each a request to Wine's server whatever the calls (the figures:
// docs/windows-file-calls.md). A folder does not open here at all, and
// nothing in a folder of files can make an open wait. There are no symbolic
// links to follow by hand.
#include "platform/FileAccess.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cerrno>
#include <string>

#include <sys/stat.h>

namespace {

// FileHandle holds the HANDLE as an integer, so the shared header needs no
// windows.h; the cast only takes it back.
HANDLE handleOf(FileHandle file) {
    return reinterpret_cast<HANDLE>(file); // NOLINT(performance-no-int-to-ptr)
}

// The errno value the C runtime gives for the same failure, so the loader's
// judgement and its words are what they were through the C runtime.
int errnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_ACCESS:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_WRITE_PROTECT:
    case ERROR_DRIVE_LOCKED:
    case ERROR_NOT_LOCKED:
    case ERROR_LOCK_FAILED:
    case ERROR_SEEK_ON_DEVICE: return EACCES;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NOT_ENOUGH_QUOTA: return ENOMEM;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_BROKEN_PIPE: return EPIPE;
    }
    return EINVAL;
}

bool failed() {
    errno = errnoOf(GetLastError());
    return false;
}

// The game's paths are UTF-8; Windows takes UTF-16, whatever the system's
// own code page is.
bool wideFrom(const char* path, std::wstring& wide) {
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (length <= 0) {
        errno = EINVAL;
        return false;
    }
    wide.resize(static_cast<size_t>(length));
    const int written =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide.data(), length);
    return written == length;
}

FileKind kindOf(unsigned short mode) {
    switch (mode & _S_IFMT) {
    case _S_IFREG: return FileKind::Regular;
    case _S_IFDIR: return FileKind::Folder;
    case _S_IFIFO: return FileKind::NamedPipe;
    case _S_IFCHR: return FileKind::CharacterDevice;
    }
    return FileKind::Other;
}

} // namespace

// Shared for reading and writing as the C runtime's _open shares, so a file
// another program has open still loads, and one it writes meanwhile shows.
FileHandle openForReading(const char* path) {
    std::wstring wide;
    if (!wideFrom(path, wide)) {
        return noFile;
    }
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        failed();
        return noFile;
    }
    return reinterpret_cast<FileHandle>(file);
}

// The kind first: a device or a pipe has no size to ask for.
bool statusOfOpenFile(FileHandle file, FileStatus& status) {
    const DWORD type = GetFileType(handleOf(file));
    switch (type) {
    case FILE_TYPE_DISK: break;
    case FILE_TYPE_CHAR: status = {FileKind::CharacterDevice, 0}; return true;
    case FILE_TYPE_PIPE: status = {FileKind::NamedPipe, 0}; return true;
    default:
        if (GetLastError() != NO_ERROR) {
            return failed();
        }
        status = {FileKind::Other, 0};
        return true;
    }
    FILE_STANDARD_INFO info;
    if (GetFileInformationByHandleEx(handleOf(file), FileStandardInfo, &info, sizeof info) ==
        FALSE) {
        return failed();
    }
    const LONGLONG size = info.EndOfFile.QuadPart;
    status = {info.Directory != FALSE ? FileKind::Folder : FileKind::Regular,
              size < 0 ? 0 : static_cast<uint64_t>(size)};
    return true;
}

// Only when an open failed, to say what the path is: the C runtime's call.
bool statusOfPath(const char* path, FileStatus& status) {
    std::wstring wide;
    struct _stat64 info;
    if (!wideFrom(path, wide) || _wstat64(wide.c_str(), &info) != 0) {
        return false;
    }
    status = {kindOf(info.st_mode), info.st_size < 0 ? 0 : static_cast<uint64_t>(info.st_size)};
    return true;
}

bool symbolicLinkTarget(const char* /*path*/, std::string& /*target*/) {
    return false;
}

// A long is 32 bits here, so at most 2 GiB less a byte in one read.
long readFromFile(FileHandle file, void* buffer, size_t count) {
    const DWORD asked = count > 0x7fffffff ? 0x7fffffff : static_cast<DWORD>(count);
    DWORD got = 0;
    if (ReadFile(handleOf(file), buffer, asked, &got, nullptr) == FALSE) {
        // A pipe whose writer has gone has ended, as the C runtime says.
        if (GetLastError() == ERROR_BROKEN_PIPE) {
            return 0;
        }
        failed();
        return -1;
    }
    return static_cast<long>(got);
}

void closeFile(FileHandle file) {
    CloseHandle(handleOf(file));
}

OpenError classifyOpenError(int error) {
    switch (error) {
    case ENOENT: return OpenError::NoSuchFile;
    case EACCES: return OpenError::NoPermission;
    }
    return OpenError::Other;
}

bool wasInterrupted(int error) {
    return error == EINTR;
}
