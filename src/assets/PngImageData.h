#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace pngformat {

struct Inflater;

// The image data: the IDAT chunks in a row, fed to zlib one chunk at a time
// and handed out row by row.
class ImageData {
public:
    // From the first IDAT chunk, whole, to the end of the last.
    ImageData(const uint8_t* first, const uint8_t* end);
    ImageData(const ImageData&) = delete;
    ImageData& operator=(const ImageData&) = delete;

    bool ready() const { return ready_; }

    // Hands out exactly the next `size` bytes; empty string when they came.
    std::string fill(uint8_t* out, size_t size);

    // After the last row: the stream must end here, with nothing after it.
    std::string finish();

private:
    // Moves the next non-empty IDAT chunk's data into the stream; false when
    // there is none.
    bool takeChunk();

    // Inflates as much as the buffer holds, or up to the end of the stream.
    // Never more than one buffer beyond what the header implies is made.
    std::string refill();

    Inflater& zlib_;
    z_stream& stream_;
    bool ready_ = false;
    bool ended_ = false;
    size_t at_ = 0;
    size_t filled_ = 0;
    const uint8_t* next_;
    const uint8_t* end_;
};

} // namespace pngformat
