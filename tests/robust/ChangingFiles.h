#pragma once

// Files that change under the reader: each time a read starts at the
// beginning of a registered file, the file is rewritten in place with the
// other of its two contents, after the reader has learnt its size and before
// it gets a byte. POSIX only: the test program's own read() stands in front
// of the C library's.

#include <filesystem>
#include <vector>

namespace robust {

// The file at path is written with `first` now, and swaps to the other of
// the two at every read from its start.
void changeOnEveryRead(const std::filesystem::path& path, const std::vector<uint8_t>& first,
                       const std::vector<uint8_t>& second);
// Lets every file keep still again.
void stopChangingFiles();

} // namespace robust
