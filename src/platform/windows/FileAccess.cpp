// File access through the Windows C runtime's descriptor calls: a folder
// does not open there at all, and nothing in a folder of files can make an
// open wait. There are no symbolic links to follow by hand.
#include "platform/FileAccess.h"

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace {

FileStatus statusFrom(const struct _stat64& info) {
    FileStatus status;
    switch (info.st_mode & _S_IFMT) {
    case _S_IFREG: status.kind = FileKind::Regular; break;
    case _S_IFDIR: status.kind = FileKind::Folder; break;
    case _S_IFIFO: status.kind = FileKind::NamedPipe; break;
    case _S_IFCHR: status.kind = FileKind::CharacterDevice; break;
    default: status.kind = FileKind::Other; break;
    }
    status.size = info.st_size < 0 ? 0 : static_cast<uint64_t>(info.st_size);
    return status;
}

} // namespace

int openForReading(const char* path) {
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

bool wasInterrupted(int error) {
    return error == EINTR;
}
