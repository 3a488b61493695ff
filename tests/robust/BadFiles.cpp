/*
 * Makes broken or unusual copies of picture and font files, and captures what is written to
 * stderr. breakFile takes a file name and one fault and leaves the faulty version under that name
 * in another folder, while rewriteFile does the same with another encoding of the same pixels.
 * Most picture work starts from pictureOf, which turns the good file into an indexed picture that
 * can be altered before or after encoding, whereas font faults are edited straight into the file's
 * tables. The lists of faults also steer faultApplies, which decides whether breakFile touches a
 * file at all. StderrCapture stands apart: it redirects the descriptor when constructed and gives
 * it back in finish.
 */
#include "BadFiles.h"

#include "PngEncoder.h"
#include "assets/BigEndian.h"

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

// The Windows build's C library names the descriptor calls with a leading
// underscore.
#ifdef _WIN32
#include <io.h>
// These macros rename every later use of the four words in this file, members included, so they
// stand after the library headers.
#define dup _dup
#define dup2 _dup2
#define close _close
#define fileno _fileno
#else
#include "ChangingFiles.h"

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace robust {

// There is no default label, so a compiler that checks enum switches can point out a new fault
// without a name. The question mark is reached only by a value outside the cases.
const char* faultName(Fault fault) {
    switch (fault) {
    case Fault::Missing: return "missing";
    case Fault::Empty: return "empty";
    case Fault::RandomBytes: return "random_bytes";
    case Fault::Truncated: return "truncated";
    case Fault::OtherFormat: return "other_format";
    case Fault::HugeSize: return "huge_size";
    case Fault::OneChecksum: return "one_checksum";
    case Fault::DamagedStream: return "damaged_stream";
    case Fault::CutStream: return "cut_stream";
    case Fault::RowTooFew: return "row_too_few";
    case Fault::BadFilter: return "bad_filter";
    case Fault::IndexPastPalette: return "index_past_palette";
    case Fault::NoPalette: return "no_palette";
    case Fault::InterlacedShort: return "interlaced_short";
    case Fault::SixteenBitShort: return "sixteen_bit_short";
    case Fault::DamagedTable: return "damaged_table";
    case Fault::TinyEm: return "tiny_em";
    case Fault::Folder: return "folder";
    case Fault::NamedPipe: return "named_pipe";
    case Fault::Socket: return "socket";
    case Fault::DeviceLink: return "device_link";
    case Fault::DanglingLink: return "dangling_link";
    case Fault::LinkLoop: return "link_loop";
    case Fault::Unreadable: return "unreadable";
    case Fault::GrowsWhileRead: return "grows_while_read";
    case Fault::ShrinksWhileRead: return "shrinks_while_read";
    }
    return "?";
}

// Holds only the faults that suit pictures and fonts alike. The picture, font and path faults have
// lists of their own, so a caller that wants those must ask for them too.
std::vector<Fault> allFaults() {
    return {Fault::Missing,   Fault::Empty,       Fault::RandomBytes,
            Fault::Truncated, Fault::OtherFormat, Fault::HugeSize};
}

// A fault that brokenPicture handles must be listed here as well. Otherwise faultApplies would let
// it through for a font, and pictureOf would throw on the font file.
std::vector<Fault> pictureFaults() {
    // Bytes after the stream, a tRNS longer than the palette and a stream
    // that inflates past the rows are flaws libspng passes over: it draws
    // those pictures (tests/robust/PictureFormatsTest.cpp holds that).
    return {Fault::OneChecksum, Fault::DamagedStream,   Fault::CutStream,
            Fault::RowTooFew,   Fault::BadFilter,       Fault::IndexPastPalette,
            Fault::NoPalette,   Fault::InterlacedShort, Fault::SixteenBitShort};
}

std::vector<Fault> fontFaults() {
    return {Fault::DamagedTable, Fault::TinyEm};
}

// Windows gets the folder alone because makeOtherPath throws there for every other kind.
std::vector<Fault> pathKinds() {
#ifdef _WIN32
    return {Fault::Folder};
#else
    return {Fault::Folder,     Fault::NamedPipe,      Fault::Socket,
            Fault::DeviceLink, Fault::DanglingLink,   Fault::LinkLoop,
            Fault::Unreadable, Fault::GrowsWhileRead, Fault::ShrinksWhileRead};
#endif
}

static bool listed(const std::vector<Fault>& faults, Fault fault) {
    return std::find(faults.begin(), faults.end(), fault) != faults.end();
}

// A fault in neither list applies to every name, which covers the general faults and the path
// kinds.
bool faultApplies(Fault fault, const std::string& name) {
    if (listed(pictureFaults(), fault)) {
        return !isFont(name);
    }
    if (listed(fontFaults(), fault)) {
        return isFont(name);
    }
    return true;
}

const char* goodFormName(GoodForm form) {
    switch (form) {
    case GoodForm::ManySmallChunks: return "many_small_chunks";
    case GoodForm::Interlaced: return "interlaced";
    case GoodForm::SixteenBit: return "sixteen_bit";
    case GoodForm::WarnedChunks: return "warned_chunks";
    }
    return "?";
}

std::vector<GoodForm> allGoodForms() {
    return {GoodForm::ManySmallChunks, GoodForm::Interlaced, GoodForm::SixteenBit,
            GoodForm::WarnedChunks};
}

// breakFile reads logo.png from the good folder when it puts another format in place of a font, so
// that picture is needed even when only the font is being broken.
std::vector<std::string> assetNames() {
    return {"background.png", "player.png", "opponent.png", "heart.png",
            "damage.png",     "logo.png",   "font.ttf"};
}

// The size test comes first so that the subtraction cannot wrap for short names. A bare ".ttf"
// does not count as a font, and the comparison is case-sensitive.
bool isFont(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".ttf") == 0;
}

Bytes readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces any earlier content, and an empty vector leaves an empty file. A stream that failed to
// open stays failed through the write, so the one check below catches that too.
void writeBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

namespace {

using bigendian::put16;
using bigendian::put32;

// Takes ownership of the surface and frees it whether or not the save works. A null surface
// becomes an exception, so callers can pass the result of a load or create call without checking
// it.
void saveSurface(SDL_Surface* surface, const fs::path& path, bool asBmp) {
    if (surface == nullptr) {
        throw std::runtime_error(SDL_GetError());
    }
    const int status = asBmp ? SDL_SaveBMP(surface, path.string().c_str())
                             : IMG_SavePNG(surface, path.string().c_str());
    SDL_FreeSurface(surface);
    if (status != 0) {
        throw std::runtime_error(SDL_GetError());
    }
}

// An sfnt header whose one table lies 4 GiB beyond the end of the file.
Bytes fontClaimingHugeTables() {
    Bytes out;
    put32(out, 0x00010000); // TrueType outlines
    put16(out, 1);          // one table
    // The search fields follow from the table count: for one table the range is 1 * 16 = 16, and
    // the selector and shift are both 0. The header is therefore consistent and only the table
    // record is wrong.
    put16(out, 16);
    put16(out, 0);
    put16(out, 0);
    out.insert(out.end(), {'h', 'e', 'a', 'd'});
    put32(out, 0);           // checksum
    // Offset and length together exceed 32 bits: the sum is 0x1ffffffe0, which wraps to 0xffffffe0
    // in a reader that adds them as 32-bit numbers.
    put32(out, 0xfffffff0u); // offset
    put32(out, 0xfffffff0u); // length
    return out;
}

// The good picture's pixels as a palette picture of the encoder's, the
// transparent colours first, so a fault can be written into any part of it.
png::Picture pictureOf(const fs::path& good) {
    // Converting to RGBA32 fixes the byte order in memory as red, green, blue, alpha, so the
    // big-endian read below gives 0xRRGGBBAA with alpha in the low byte on any machine.
    SDL_Surface* loaded = IMG_Load(good.string().c_str());
    SDL_Surface* rgba =
        loaded != nullptr ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        throw std::runtime_error("cannot read " + good.string());
    }
    std::vector<uint32_t> colours;
    std::vector<uint32_t> pixels;
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are found by pitch, since a surface may pad its rows beyond 4 * w bytes.
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            const uint8_t* p = row + 4 * x;
            // Every wholly transparent pixel is one colour.
            pixels.push_back(p[3] == 0 ? 0u : bigendian::read32(p));
        }
    }
    png::Picture picture;
    picture.width = static_cast<uint32_t>(rgba->w);
    picture.height = static_cast<uint32_t>(rgba->h);
    SDL_FreeSurface(rgba);
    picture.colourType = 3;
    picture.depth = 8;
    // Sorts by alpha first and by the whole value second. Half-transparent red, 0xff000080, thus
    // comes before opaque black, 0x000000ff, because 0x80 is less than 0xff.
    std::vector<uint32_t> sorted = pixels;
    std::sort(sorted.begin(), sorted.end(), [](uint32_t a, uint32_t b) {
        return (a & 0xff) != (b & 0xff) ? (a & 0xff) < (b & 0xff) : a < b;
    });
    // unique removes only neighbouring duplicates, so it relies on the sort above.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (sorted.size() > 256) {
        throw std::runtime_error(good.string() + " has more than 256 colours");
    }
    for (uint32_t c : sorted) {
        picture.palette.insert(picture.palette.end(),
                               {static_cast<uint8_t>(c >> 24), static_cast<uint8_t>(c >> 16),
                                static_cast<uint8_t>(c >> 8)});
        // A tRNS chunk gives alpha for the first palette entries and leaves the rest opaque. As
        // opaque colours sort last, the entries pushed here line up with the palette from index 0.
        if ((c & 0xff) != 0xff) {
            picture.transparency.push_back(static_cast<uint8_t>(c));
        }
    }
    // Each pixel becomes its colour's position in the sorted list. The search must use the same
    // ordering as the sort, or it would land on wrong indices.
    for (uint32_t p : pixels) {
        picture.samples.push_back(static_cast<uint16_t>(
            std::lower_bound(sorted.begin(), sorted.end(), p,
                             [](uint32_t a, uint32_t b) {
                                 return (a & 0xff) != (b & 0xff) ? (a & 0xff) < (b & 0xff) : a < b;
                             }) -
            sorted.begin()));
    }
    return picture;
}

// The same pixels as 16-bit RGBA.
png::Picture sixteenBit(const png::Picture& indexed) {
    // The copy keeps the size and the interlace setting. Each index must lie inside the palette,
    // so this has to run before any fault is written into the samples.
    png::Picture picture = indexed;
    picture.colourType = 6;
    picture.depth = 16;
    picture.palette.clear();
    picture.transparency.clear();
    picture.samples.clear();
    for (uint16_t index : indexed.samples) {
        for (int c = 0; c < 3; ++c) {
            // Multiplying by 257 repeats the byte in both halves, which maps the full range
            // exactly: 255 becomes 65535 and 0x80 becomes 0x8080.
            picture.samples.push_back(static_cast<uint16_t>(indexed.palette[3 * index + c] * 257));
        }
        const uint8_t alpha =
            index < indexed.transparency.size() ? indexed.transparency[index] : 255;
        picture.samples.push_back(static_cast<uint16_t>(alpha * 257));
    }
    return picture;
}

// The file with each chunk of the type replaced by what `change` makes of
// it (nothing drops it); the checksums are made right.
Bytes withChunks(const Bytes& file, const std::string& type,
                 const std::function<std::vector<Bytes>(const Bytes&)>& change) {
    // Chunks of other types keep their place and bytes. `change` runs once for each matching chunk
    // and may return several, which take its place in order; if no chunk matches, the contents
    // stay as they were.
    std::vector<Bytes> chunks;
    for (const Bytes& c : png::chunksOf(file)) {
        if (png::typeOf(c) != type) {
            chunks.push_back(c);
            continue;
        }
        for (const Bytes& made : change(png::dataOf(c))) {
            chunks.push_back(png::chunk(type.c_str(), made));
        }
    }
    return png::file(chunks);
}

// Some faults alter the chunks of the original file and others encode the indexed picture anew.
// Both need pictureOf to succeed first, so a good file with more than 256 colours throws for every
// fault.
Bytes brokenPicture(const fs::path& good, Fault fault) {
    const Bytes original = readBytes(good);
    const png::Picture picture = pictureOf(good);
    switch (fault) {
    case Fault::OneChecksum: {
        // An IEND chunk is 12 bytes: length, type and checksum of 4 each, with no data. The 13th
        // byte from the end is therefore the last checksum byte of the chunk before it.
        Bytes file = original;
        // The image data chunk is the one before IEND.
        file[file.size() - 12 - 1] ^= 0x01;
        return file;
    }
    case Fault::DamagedStream:
        return withChunks(original, "IDAT", [](Bytes data) {
            // Spoils every fifth byte of the middle third; 300 bytes of data have 20 changed, from
            // 100 to 195. withChunks then writes a matching chunk checksum, so the damage shows
            // only when the stream is inflated.
            for (size_t i = data.size() / 3; i < data.size() * 2 / 3; i += 5) {
                data[i] ^= 0x5a;
            }
            return std::vector<Bytes>{data};
        });
    case Fault::CutStream:
        return withChunks(original, "IDAT", [](Bytes data) {
            data.resize(data.size() / 2);
            return std::vector<Bytes>{data};
        });
    case Fault::RowTooFew: {
        // At 8 bits per index a row is one filter byte plus width bytes. An 8 by 8 picture has 72
        // raw bytes, and 63 are left once the last row is gone.
        Bytes raw = png::imageData(picture);
        raw.resize(raw.size() - (1 + picture.width));
        // The shortened rows are compressed into a complete stream, so only the height in the
        // header disagrees. The callback ignores its input and returns the whole stream, so it
        // counts on the encoder writing a single IDAT.
        return withChunks(png::encode(picture), "IDAT",
                          [&](const Bytes&) { return std::vector<Bytes>{png::compress(raw)}; });
    }
    case Fault::BadFilter: {
        Bytes raw = png::imageData(picture);
        // This is the filter byte of the middle row, at offset 4 * 9 = 36 in an 8 by 8 picture.
        // PNG defines filters 0 to 4, so 7 names none.
        raw[(picture.height / 2) * (1 + picture.width)] = 7;
        return withChunks(png::encode(picture), "IDAT",
                          [&](const Bytes&) { return std::vector<Bytes>{png::compress(raw)}; });
    }
    case Fault::IndexPastPalette: {
        png::Picture p = picture;
        // The palette has three bytes per colour, so the quotient is the first index past its end:
        // 15 bytes hold 5 colours, and index 5 is one too far. The picture needs at least 7
        // samples for the position to exist.
        p.samples[p.samples.size() / 2 + 3] = static_cast<uint16_t>(p.palette.size() / 3);
        return png::encode(p);
    }
    case Fault::NoPalette:
        // The transparency goes too, as it has no meaning without the palette. The header is left
        // alone, so this is a fault only if the good file is stored as a palette picture.
        return withChunks(
            withChunks(original, "PLTE", [](const Bytes&) { return std::vector<Bytes>{}; }), "tRNS",
            [](const Bytes&) { return std::vector<Bytes>{}; });
    case Fault::InterlacedShort: {
        png::Picture p = picture;
        p.interlaced = true;
        Bytes raw = png::imageData(p);
        // The seventh Adam7 pass holds the odd rows at full width, so this removes one row of it.
        // It needs a height of at least 2, since a single row leaves that pass empty.
        raw.resize(raw.size() - (1 + p.width)); // the last pass has whole rows
        return withChunks(png::encode(p), "IDAT",
                          [&](const Bytes&) { return std::vector<Bytes>{png::compress(raw)}; });
    }
    case Fault::SixteenBitShort: {
        const png::Picture p = sixteenBit(picture);
        Bytes raw = png::imageData(p);
        // One byte less cuts the last pixel's alpha sample in half, while every row before the
        // last stays whole.
        raw.pop_back();
        return withChunks(png::encode(p), "IDAT",
                          [&](const Bytes&) { return std::vector<Bytes>{png::compress(raw)}; });
    }
    default: break;
    }
    throw std::logic_error("not a picture fault");
}

// Adds the table up as big-endian 32-bit words, wrapping on overflow and filling a short last word
// with zeros. The six bytes 00 01 00 00 00 02 give 0x00010000 + 0x00020000 = 0x00030000. The table
// must lie within the file.
uint32_t tableSum(const Bytes& font, size_t offset, size_t length, bool isHead) {
    uint32_t sum = 0;
    for (size_t at = 0; at < length; at += 4) {
        uint32_t word = 0;
        for (size_t i = 0; i < 4; ++i) {
            word = (word << 8) | (at + i < length ? font[offset + at + i] : 0u);
        }
        // The word at byte 8 of the head table holds the adjustment for the whole font, and the
        // format counts it as zero in the table's own sum.
        sum += isHead && at == 8 ? 0 : word;
    }
    return sum;
}

// Walks the table directory and edits the matching table in place, so the size never changes and
// `record` stays valid. A font without that table comes back unaltered.
Bytes brokenFont(const fs::path& good, Fault fault) {
    Bytes font = readBytes(good);
    const size_t tables = bigendian::read16(&font[4]);
    for (size_t i = 0; i < tables; ++i) {
        // The directory starts after a 12-byte header, and each 16-byte record holds tag,
        // checksum, offset and length in that order.
        uint8_t* record = &font[12 + 16 * i];
        const size_t offset = bigendian::read32(record + 8);
        const size_t length = bigendian::read32(record + 12);
        if (fault == Fault::DamagedTable && std::memcmp(record, "glyf", 4) == 0) {
            // Inverts every third byte in the second quarter of the outlines. A table of 1200
            // bytes has 100 changed, at 300 to 597 from its start.
            for (size_t at = offset + length / 4; at < offset + length / 2; at += 3) {
                font[at] ^= 0xff;
            }
        }
        if (fault == Fault::TinyEm && std::memcmp(record, "head", 4) == 0) {
            font[offset + 18] = 0; // units per em: 33, as the fuzzer found
            font[offset + 19] = 33;
            // The sum is taken after the edit, so the table's record agrees with the new bytes and
            // the font is not turned down over that checksum.
            const uint32_t sum = tableSum(font, offset, length, true);
            bigendian::write32(record + 4, sum);
        }
    }
    return font;
}

} // namespace

Bytes pngClaiming(uint32_t width, uint32_t height) {
    png::Picture header;
    header.width = width;
    header.height = height; // 8-bit RGBA, no interlace
    // A complete zlib stream of one empty stored block: far too little data
    // for the picture the header promises.
    return png::file(
        {png::chunk("IHDR", png::headerData(header)),
         png::chunk("IDAT", {0x78, 0x01, 0x01, 0x00, 0x00, 0xff, 0xff, 0x00, 0x00, 0x00, 0x01}),
         png::chunk("IEND", {})});
}

#ifdef _WIN32
// pathKinds offers only the folder on this platform, and breakFile makes that itself, so a call
// here means a kind was asked for that cannot be made.
static void makeOtherPath(const fs::path&, const fs::path& target, Fault fault) {
    throw std::runtime_error(std::string("cannot make a ") + faultName(fault) + " at " +
                             target.string() + " here");
}
#else
static void makeOtherPath(const fs::path& good, const fs::path& target, Fault fault) {
    // Reads errno when called, so it must come straight after the failing call or after errno has
    // been put back.
    auto failed = [&](const char* what) {
        throw std::runtime_error(std::string(what) + " " + target.string() + ": " +
                                 std::strerror(errno));
    };
    switch (fault) {
    case Fault::NamedPipe:
        // Opening a pipe to read normally blocks until something opens it for writing, so a loader
        // that opens the path blindly would hang.
        if (mkfifo(target.c_str(), 0644) != 0) {
            failed("mkfifo");
        }
        break;
    case Fault::Socket: {
        // The file stays when the socket is closed; opening it then fails
        // at once. Bound by its name in the folder, as the full path may be
        // longer than a socket address holds.
        const fs::path home = fs::current_path();
        // The working folder belongs to the whole process, so no other thread should use relative
        // paths until it is restored below.
        fs::current_path(target.parent_path());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", target.filename().c_str());
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound =
            fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        // errno is kept here because closing the descriptor and changing folder may overwrite it.
        // The folder is also restored before the failure is thrown, so an error leaves the process
        // where it was.
        const int error = errno;
        if (fd >= 0) {
            close(fd);
        }
        fs::current_path(home);
        if (!bound) {
            errno = error;
            failed("bind");
        }
        break;
    }
    // Reading this device never reaches an end, so a loader that reads until end of file would not
    // stop.
    case Fault::DeviceLink: fs::create_symlink("/dev/zero", target); break;
    case Fault::DanglingLink: fs::create_symlink("nothing-here", target); break;
    // The link holds its own bare name, which resolves in its own folder and so leads back to
    // itself.
    case Fault::LinkLoop: fs::create_symlink(target.filename(), target); break;
    // The content is good and only the permissions stand in the way. A process running as root can
    // still read the file.
    case Fault::Unreadable:
        fs::copy_file(good, target);
        fs::permissions(target, fs::perms::none);
        break;
    // The two versions differ only in 100 bytes added at the end, and the two cases hand them over
    // in opposite order.
    case Fault::GrowsWhileRead:
    case Fault::ShrinksWhileRead: {
        const Bytes goodBytes = readBytes(good);
        Bytes longer = goodBytes;
        longer.insert(longer.end(), 100, 0x5a);
        if (fault == Fault::GrowsWhileRead) {
            changeOnEveryRead(target, goodBytes, longer);
        } else {
            changeOnEveryRead(target, longer, goodBytes);
        }
        break;
    }
    default: throw std::logic_error("not a kind of path");
    }
}
#endif

// A fault that does not suit the name returns before anything is removed, leaving the target as it
// was. `dir` must not be the good folder, because the target is deleted before the good file is
// read.
void breakFile(const fs::path& goodDir, const fs::path& dir, const std::string& name, Fault fault) {
    const fs::path target = dir / name;
    if (!faultApplies(fault, name)) {
        return;
    }
    // Removes a link itself and not what it points to. Without this, a write could follow a link
    // left by an earlier fault or block on an old pipe. A missing target is no error, but a folder
    // with something in it throws.
    fs::remove(target);
    switch (fault) {
    case Fault::Missing: break;
    case Fault::Empty: writeBytes(target, {}); break;
    case Fault::RandomBytes: {
        // Seeded by the name, so every file gets its own fixed noise.
        std::seed_seq seed(name.begin(), name.end());
        // The standard fixes the output of both the seeding and the generator, so the noise does
        // not depend on the library used.
        std::mt19937 generator(seed);
        Bytes noise(4096);
        for (uint8_t& byte : noise) {
            byte = static_cast<uint8_t>(generator());
        }
        writeBytes(target, noise);
        break;
    }
    case Fault::Truncated: {
        Bytes good = readBytes(goodDir / name);
        good.resize(good.size() / 2);
        writeBytes(target, good);
        break;
    }
    case Fault::OtherFormat:
        // The result is a valid file whose content does not match its name: a font name gets a
        // PNG, and a picture name gets a BMP.
        if (isFont(name)) {
            saveSurface(IMG_Load((goodDir / "logo.png").string().c_str()), target, false);
        } else {
            saveSurface(IMG_Load((goodDir / name).string().c_str()), target, true);
        }
        break;
    case Fault::HugeSize:
        // At four bytes a pixel the claimed picture would need 40,000,000,000 bytes, more than 32
        // bits can count, though the file itself is tiny.
        writeBytes(target, isFont(name) ? fontClaimingHugeTables() : pngClaiming(100000, 100000));
        break;
    case Fault::DamagedTable:
    case Fault::TinyEm: writeBytes(target, brokenFont(goodDir / name, fault)); break;
    case Fault::Folder: fs::create_directory(target); break;
    case Fault::NamedPipe:
    case Fault::Socket:
    case Fault::DeviceLink:
    case Fault::DanglingLink:
    case Fault::LinkLoop:
    case Fault::Unreadable:
    case Fault::GrowsWhileRead:
    case Fault::ShrinksWhileRead: makeOtherPath(goodDir / name, target, fault); break;
    // Every picture fault ends up here. brokenPicture throws a logic_error for a value it does not
    // know, so a new fault without a case of its own is noticed.
    default: writeBytes(target, brokenPicture(goodDir / name, fault)); break;
    }
}

void rewriteFile(const fs::path& goodDir, const fs::path& dir, const std::string& name,
                 GoodForm form) {
    // Runs for every form, so the name must be a picture of at most 256 colours; a font throws.
    // Unlike breakFile, nothing is removed first, so the write goes to whatever the path already
    // names.
    const png::Picture picture = pictureOf(goodDir / name);
    Bytes file;
    switch (form) {
    case GoodForm::ManySmallChunks:
        file = withChunks(readBytes(goodDir / name), "IDAT", [](const Bytes& data) {
            std::vector<Bytes> pieces;
            // Cuts the data into pieces of 7 bytes and adds one empty chunk after the second.
            // Twenty bytes become chunks of 7, 7, 0 and 6, and a reader has to carry on past the
            // empty one.
            for (size_t at = 0; at < data.size(); at += 7) {
                pieces.emplace_back(data.begin() + static_cast<long>(at),
                                    data.begin() +
                                        static_cast<long>(std::min(at + 7, data.size())));
                if (pieces.size() == 2) {
                    pieces.emplace_back();
                }
            }
            return pieces;
        });
        break;
    case GoodForm::Interlaced: {
        png::Picture p = picture;
        p.interlaced = true;
        file = png::encode(p);
        break;
    }
    case GoodForm::SixteenBit: file = png::encode(sixteenBit(picture)); break;
    case GoodForm::WarnedChunks: {
        std::vector<Bytes> chunks;
        for (const Bytes& c : png::chunksOf(readBytes(goodDir / name))) {
            // The lowercase first letter of these names marks chunks a decoder may do without, so
            // flaws in them need not stop the picture. They go before each IDAT, so the good file
            // should have just one, as PNG wants its image data chunks in a row.
            if (png::typeOf(c) == "IDAT") {
                chunks.push_back(png::chunk("iCCP", {'x', 0, 0, 1, 2, 3}));
                chunks.push_back(png::chunk("sRGB", {7, 7}));
                chunks.push_back(png::chunk("bKGD", {255}));
                chunks.push_back(png::chunk("prVt", {1}));
            }
            chunks.push_back(c);
            if (png::typeOf(c) == "IHDR") {
                // Placed directly after the header because gAMA has to come before the palette and
                // the image data.
                chunks.push_back(png::chunk("gAMA", {0, 0, 0, 0}));
            }
        }
        file = png::file(chunks);
        break;
    }
    }
    writeBytes(dir / name, file);
}

// The pixels are magenta with zero alpha, so a reader that ignores alpha would show a striking
// colour. A surface that could not be created is passed on for saveSurface to report.
void writeTransparentPng(const fs::path& path) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface != nullptr) {
        SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 255, 0, 255, 0));
    }
    saveSurface(surface, path, false);
}

// Redirects the descriptor and not just the stream, so text that libraries write straight to it is
// caught as well. Nested captures must finish in reverse order, since each restores what it found.
StderrCapture::StderrCapture() {
    // The folder is this capture's own; the file in it goes with it.
    file_ = folder_.file("stderr.txt");
    FILE* file = std::fopen(file_.c_str(), "wb");
    if (file == nullptr) {
        throw std::runtime_error("cannot open " + file_);
    }
    // Text still buffered belongs to the old destination and has to leave before the switch.
    std::fflush(stderr);
    savedFd_ = dup(fileno(stderr));
    dup2(fileno(file), fileno(stderr));
    // Closes only the first descriptor; the duplicate now behind stderr keeps the file open.
    std::fclose(file);
}

// Puts stderr back if nobody called finish. Members are destroyed after this body, so the folder
// and its file still exist when finish reads them.
StderrCapture::~StderrCapture() {
    finish();
}

// The work is done once, and later calls, the destructor's included, return the stored text.
std::string StderrCapture::finish() {
    if (!finished_) {
        finished_ = true;
        // Flushing before the switch sends the last buffered text to the file, so it is there when
        // the file is read below.
        std::fflush(stderr);
        dup2(savedFd_, fileno(stderr));
        close(savedFd_);
        const Bytes bytes = readBytes(file_);
        text_.assign(bytes.begin(), bytes.end());
    }
    return text_;
}

// A closing newline adds no empty line, but blank lines between others are kept: "a\r\n\nb" gives
// "a", "" and "b". Empty text gives no lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // The Windows C library may write stderr in text mode.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        result.push_back(line);
    }
    return result;
}

} // namespace robust
