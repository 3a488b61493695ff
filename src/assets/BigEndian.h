#pragma once

// Big-endian fields of a byte buffer, as pictures and fonts store them.
//
// A ByteRange knows where it ends, so a part of it is only handed out when
// it lies wholly inside; a part may end exactly at the end (an empty table
// there is legal), and its start is found by pointer arithmetic, never by
// naming the element one past the end. The readers take a field at a
// pointer whose range was checked that way, once for a whole loop.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace bigendian {

inline uint32_t read16(const uint8_t* p) {
    return (uint32_t{p[0]} << 8) | uint32_t{p[1]};
}

inline uint32_t read32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

inline int32_t readSigned16(const uint8_t* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(read16(p)));
}

// The writers, for the files the tests build and the PNG the picture check
// writes: in place, or appended to a buffer.
inline void write16(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
}

inline void write32(uint8_t* p, uint32_t value) {
    write16(p, value >> 16);
    write16(p + 2, value);
}

inline void put16(std::vector<uint8_t>& out, uint32_t value) {
    out.resize(out.size() + 2);
    write16(out.data() + out.size() - 2, value);
}

inline void put32(std::vector<uint8_t>& out, uint32_t value) {
    out.resize(out.size() + 4);
    write32(out.data() + out.size() - 4, value);
}

// Whether `length` bytes from `offset` lie within `size` bytes, without
// overflow for any of the three.
constexpr bool within(size_t size, size_t offset, size_t length) {
    return offset <= size && length <= size - offset;
}

class ByteRange {
public:
    constexpr ByteRange() = default;
    constexpr ByteRange(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit ByteRange(const std::vector<uint8_t>& bytes)
        : data_(bytes.data()), size_(bytes.size()) {}

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool holds(size_t offset, size_t length) const { return within(size_, offset, length); }

    // The bytes [offset, offset + length), if they lie inside.
    std::optional<ByteRange> part(size_t offset, size_t length) const {
        if (!holds(offset, length)) {
            return std::nullopt;
        }
        return ByteRange(data_ + offset, length);
    }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

} // namespace bigendian
