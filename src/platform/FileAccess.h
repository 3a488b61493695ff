#pragma once

// The few calls on files that differ between the systems the game runs on;
// the build picks one file of them per C runtime (posix/, windows/).
// Nothing here decides anything; the asset loader does.

#include <cstddef>
#include <cstdint>
#include <string>

enum class FileKind { Regular, Folder, NamedPipe, Socket, CharacterDevice, BlockDevice, Other };

struct FileStatus {
    FileKind kind = FileKind::Other;
    uint64_t size = 0;
};

// Why an open failed, where the reason tells the player something.
enum class OpenError { NoSuchFile, LinkLoop, NoPermission, Other };

// An open file: a descriptor where the C library's calls are the system's
// own, a handle of the system's where they are a layer over it.
using FileHandle = intptr_t;
constexpr FileHandle noFile = -1;

// Opens for reading without ever waiting: a named pipe without a writer or a
// device opens (or fails) at once. Another program may still read and write
// the file meanwhile. A handle, or noFile with errno set.
FileHandle openForReading(const char* path);
bool statusOfOpenFile(FileHandle file, FileStatus& status);
// The status of what the path leads to, through any symbolic links.
bool statusOfPath(const char* path, FileStatus& status);
// Whether the path itself is a symbolic link, and where it points.
bool symbolicLinkTarget(const char* path, std::string& target);
// Up to count bytes; 0 at the end, -1 with errno set on an error.
long readFromFile(FileHandle file, void* buffer, size_t count);
void closeFile(FileHandle file);

// Of an errno value.
OpenError classifyOpenError(int error);
bool wasInterrupted(int error);
