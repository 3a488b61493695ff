#include "ErrorLine.h"

#include <cstdint>
#include <cstdio>

namespace {

// The length of the valid UTF-8 sequence that starts at text[at], or 0 when
// none does: a stray continuation byte, a sequence cut short, an overlong
// form, a surrogate half or a code point past U+10FFFF.
size_t validSequenceAt(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[at + i]); };
    const uint8_t lead = byte(0);
    size_t length = 0;
    uint32_t lowest = 0;
    uint32_t point = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2, lowest = 0x80, point = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3, lowest = 0x800, point = lead & 0x0fu;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4, lowest = 0x10000, point = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() - at < length) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0u) != 0x80u) {
            return 0;
        }
        point = (point << 6) | (byte(i) & 0x3fu);
    }
    const bool surrogate = point >= 0xd800 && point <= 0xdfff;
    const bool control = point >= 0x80 && point <= 0x9f;
    if (point < lowest || point > 0x10ffff || surrogate || control) {
        return 0;
    }
    return length;
}

void appendEscaped(std::string& out, uint8_t byte) {
    switch (byte) {
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    }
    static const char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0x0fu];
}

} // namespace

std::string printableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<uint8_t>(text[at]);
        if (byte >= 0x20 && byte < 0x7f) {
            out += static_cast<char>(byte);
            ++at;
        } else if (const size_t length = byte >= 0x80 ? validSequenceAt(text, at) : 0; length > 0) {
            out.append(text.substr(at, length));
            at += length;
        } else {
            // A C1 control's two bytes both show, as neither is printable.
            appendEscaped(out, byte);
            ++at;
        }
    }
    return out;
}

void printErrorLine(std::string_view text) {
    const std::string line = "Kestrival: " + printableText(text) + "\n";
    std::fputs(line.c_str(), stderr);
    // At once, while the game goes on: Windows' C runtime may hold a
    // redirected stderr's line back until the program ends.
    std::fflush(stderr);
}
