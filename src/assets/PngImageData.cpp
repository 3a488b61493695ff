/*
 * Turns the IDAT chunks into one continuous run of inflated bytes. fill copies from a buffer and
 * calls refill once it is used up; refill calls takeChunk whenever zlib has no input left. A
 * caller checks ready, fills every row, then calls finish. The zlib state and buffer are shared by
 * the whole thread, so a second ImageData on it would reset the first one's stream.
 */
#include "assets/PngImageData.h"

#include "assets/BigEndian.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pngformat {

// zlib's state and a buffer to inflate into, kept from one check to the
// next: the game checks every picture every frame, and a row at a time
// leaves zlib no room for its fast path (docs/performance.md).
struct Inflater {
    static constexpr size_t bufferSize = 32 * 1024;
    z_stream stream{};
    bool ready = false;
    std::vector<uint8_t> buffer;

    Inflater() : buffer(bufferSize) {
        stream.zalloc = Z_NULL;
        stream.zfree = Z_NULL;
        stream.opaque = Z_NULL;
        ready = inflateInit(&stream) == Z_OK;
    }
    ~Inflater() {
        if (ready) {
            inflateEnd(&stream);
        }
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
};

namespace {

Inflater& inflater() {
    thread_local Inflater kept;
    return kept;
}

} // namespace

ImageData::ImageData(const uint8_t* first, const uint8_t* end)
    : zlib_(inflater()), stream_(zlib_.stream), next_(first), end_(end) {
    ready_ = zlib_.ready && inflateReset(&stream_) == Z_OK;
    // Drops input the previous check may have left unread, which points into that picture's bytes.
    stream_.next_in = Z_NULL;
    stream_.avail_in = 0;
}

std::string ImageData::fill(uint8_t* out, size_t size) {
    while (size > 0) {
        if (at_ == filled_) {
            std::string problem = refill();
            if (!problem.empty()) {
                return problem;
            }
            // No bytes and no problem means the stream ended before the request was met.
            if (filled_ == 0) {
                return "damaged PNG (too little image data)";
            }
        }
        const size_t part = std::min(size, filled_ - at_);
        std::memcpy(out, zlib_.buffer.data() + at_, part);
        at_ += part;
        out += part;
        size -= part;
    }
    return "";
}

std::string ImageData::finish() {
    // The last row can come out before zlib has read the stream's end and checksum, so inflating
    // goes on until the end or a surplus byte shows.
    while (at_ == filled_ && !ended_) {
        std::string problem = refill();
        if (!problem.empty()) {
            return problem;
        }
    }
    if (at_ < filled_) {
        return "damaged PNG (too much image data)";
    }
    // Input left over lies in the current chunk; takeChunk looks for more in later ones, and empty
    // chunks there are accepted.
    if (stream_.avail_in > 0 || takeChunk()) {
        return "damaged PNG (data after the compressed image data)";
    }
    return "";
}

bool ImageData::takeChunk() {
    while (next_ < end_) {
        const uint32_t length = bigendian::read32(next_);
        const uint8_t* data = next_ + 8;
        // Past the length, type, data and checksum: a length of 10 moves next_ on by 22.
        next_ = data + length + 4;
        if (length > 0) {
            stream_.next_in = const_cast<Bytef*>(data);
            stream_.avail_in = length;
            return true;
        }
    }
    return false;
}

std::string ImageData::refill() {
    at_ = 0;
    filled_ = 0;
    stream_.next_out = zlib_.buffer.data();
    stream_.avail_out = static_cast<uInt>(zlib_.buffer.size());
    while (stream_.avail_out > 0 && !ended_) {
        if (stream_.avail_in == 0 && !takeChunk()) {
            // The next refill starts with an empty buffer and reports the cut.
            if (stream_.avail_out < zlib_.buffer.size()) {
                break; // what came is handed out first
            }
            return "damaged PNG (compressed image data cut short)";
        }
        // Z_BUF_ERROR with no input left only means that the next chunk is needed.
        const int status = inflate(&stream_, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            ended_ = true;
        } else if (status == Z_NEED_DICT) {
            return "damaged PNG (compressed image data needs a dictionary)";
        } else if (status != Z_OK && !(status == Z_BUF_ERROR && stream_.avail_in == 0)) {
            return std::string("damaged PNG (") +
                   (stream_.msg != nullptr ? stream_.msg : "bad compressed image data") + ")";
        }
    }
    filled_ = zlib_.buffer.size() - stream_.avail_out;
    return "";
}

} // namespace pngformat
