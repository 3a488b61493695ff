#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Why these bytes are not a whole TrueType font, or an empty string when
// they are: the table directory must lie in the file, name the tables text
// needs, and every table must match its checksum. The font library checks
// none of that and draws a damaged table as wrong or missing glyphs without
// a word, so a damaged font is refused here with one reason.
std::string checkFont(const std::vector<uint8_t>& bytes);
