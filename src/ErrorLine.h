#pragma once

#include <string>
#include <string_view>

// The game's own lines on standard error. What they quote comes from outside
// (a path, a link's target, a library's reason) and may hold any byte: shown
// as it is, an escape sequence would colour the terminal, a line break forge
// a second line of ours, a carriage return overwrite this one.

// The text with every control byte (below 0x20, 0x7f, and the C1 controls
// U+0080 to U+009F, which some terminals obey too) and every byte that is not
// part of valid UTF-8 written as a visible escape: \n, \r, \t, else \xNN.
// Valid UTF-8 otherwise stays as it is, so a name in any script reads right.
std::string printableText(std::string_view text);

// Writes "Kestrival: " and the text, made printable, as one line.
void printErrorLine(std::string_view text);
