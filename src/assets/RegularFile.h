#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads the file at path whole, if it is a regular file of at most maxBytes,
// and never waits on what a path may lead to instead (a named pipe, a device,
// a socket). Empty string on success, else why not, in words for the player.
std::string readRegularFile(const char* path, uint64_t maxBytes, std::vector<uint8_t>& bytes);
