// Little-endian readers and writers of the tests' own, so a file is checked
// by code other than the code that wrote it.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

using Bytes = std::vector<unsigned char>;

// Widening each byte to uint32_t first keeps a high top byte from shifting into an int's sign bit.
// The bytes 78 56 34 12 give 0x12345678.
inline int32_t Le32(const Bytes& b, size_t at) {
    return static_cast<int32_t>(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                                uint32_t(b[at + 3]) << 24);
}
inline int16_t Le16(const Bytes& b, size_t at) {
    return static_cast<int16_t>(uint16_t(b[at]) | uint16_t(b[at + 1]) << 8);
}
// Starts at the last byte, so b[at] ends up lowest; memcpy then moves the bit pattern into the
// double unconverted.
inline double LeDouble(const Bytes& b, size_t at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | b[at + i];
    double d;
    std::memcpy(&d, &v, 8);
    return d;
}
// Overwrites four bytes that must already exist, as the vector is not grown; -2 becomes FE FF FF
// FF.
inline void Put32(Bytes& b, size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(uint32_t(value) >> (8 * i));
}
inline void Put16(Bytes& b, size_t at, int16_t value) {
    b[at] = static_cast<unsigned char>(uint16_t(value));
    b[at + 1] = static_cast<unsigned char>(uint16_t(value) >> 8);
}
inline void PutDouble(Bytes& b, size_t at, double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    for (int i = 0; i < 8; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
