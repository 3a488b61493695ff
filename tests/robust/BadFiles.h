#pragma once

// Makes broken copies of the game's asset files at test time, from code, so
// no binary of unknown origin is ever committed. Every maker is deterministic.

#include "ScratchDir.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace robust {

namespace fs = std::filesystem;

// What can be wrong with one file.
enum class Fault {
    Missing,
    Empty,
    RandomBytes, // 4 KiB from a fixed-seed generator
    Truncated,   // the first half of the good file
    OtherFormat, // a picture as BMP (the font as a PNG) under the same name
    HugeSize,    // a well-formed PNG header claiming 100000 x 100000; for the
                 // font, a table directory pointing far beyond the file

    // Pictures only, every other chunk and checksum right:
    OneChecksum,      // the image data chunk's CRC, and nothing else
    DamagedStream,    // bytes flipped inside the compressed stream
    CutStream,        // the compressed stream cut in half
    RowTooFew,        // the same pixels, the last row left out
    BadFilter,        // one row's filter byte 7
    IndexPastPalette, // one pixel naming an entry the palette lacks
    NoPalette,        // the PLTE chunk left out
    InterlacedShort,  // interlaced, the last row of the last pass left out
    SixteenBitShort,  // 16-bit RGBA, one byte short

    // The font only:
    DamagedTable, // bytes flipped in the glyph table
    TinyEm,       // 33 units per em, checksum right: text of gigabytes

    // Something other than a regular file under the name, or one that will
    // not hold still (all but Folder POSIX only):
    Folder,           // an empty folder
    NamedPipe,        // a FIFO nobody writes to
    Socket,           // a bound local socket, its listener gone
    DeviceLink,       // a symbolic link to /dev/zero, which never ends
    DanglingLink,     // a symbolic link to a name that does not exist
    LinkLoop,         // a symbolic link to itself
    Unreadable,       // the good file without read permission (not for root)
    GrowsWhileRead,   // the good file, grown between opening and reading
    ShrinksWhileRead, // the good file and more, cut back the same way
};

const char* faultName(Fault fault);
// The first six, which every file can have.
std::vector<Fault> allFaults();
std::vector<Fault> pictureFaults();
std::vector<Fault> fontFaults();
// The kinds of path other than a good regular file that this system can make.
std::vector<Fault> pathKinds();
// Whether breakFile changes this file for this fault; a picture fault
// leaves the font good and the other way round.
bool faultApplies(Fault fault, const std::string& name);

// Good files written another way, which must draw just as the originals.
enum class GoodForm {
    ManySmallChunks, // the image data in chunks of 7 bytes, one of them empty
    Interlaced,
    SixteenBit,   // 16-bit RGBA
    WarnedChunks, // ancillary chunks a decoder would warn about
};
const char* goodFormName(GoodForm form);
std::vector<GoodForm> allGoodForms();
void rewriteFile(const fs::path& goodDir, const fs::path& dir, const std::string& name,
                 GoodForm form);

// The seven files under res/, as the game names them.
std::vector<std::string> assetNames();
bool isFont(const std::string& name);

using Bytes = std::vector<uint8_t>;

Bytes readBytes(const fs::path& path);
void writeBytes(const fs::path& path, const Bytes& bytes);

// A PNG of the given header with one tiny valid IDAT, every CRC right.
Bytes pngClaiming(uint32_t width, uint32_t height);

// Writes into dir/name the broken form of the good file goodDir/name.
void breakFile(const fs::path& goodDir, const fs::path& dir, const std::string& name, Fault fault);

// A valid, wholly transparent picture: drawing it leaves the frame as if
// the element were left out.
void writeTransparentPng(const fs::path& path);

// Collects what is written to stderr (fd 2) while it lives.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    // Ends the capture (once) and returns everything written.
    std::string finish();

private:
    int savedFd_ = -1;
    ScratchDir folder_{"kestrival-stderr-"};
    std::string file_;
    bool finished_ = false;
    std::string text_;
};

std::vector<std::string> lines(const std::string& text);

} // namespace robust
