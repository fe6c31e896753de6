#pragma once

// Reads what an image file says about itself from its own header bytes, so a
// test can check a shipped file's kind without trusting the decoder.

#include <cstdint>
#include <cstring>

namespace qctest
{
struct ImageFileHeader
{
    enum Kind { unknown, jpeg, png } kind = unknown;
    int width = 0, height = 0;
    int jpegFrameMarker = 0;   // 0xc0 baseline, 0xc2 progressive, ...
    int jpegComponents = 0;
    int pngBitDepth = 0;
    int pngColourType = -1;    // 0 grey, 2 RGB, 6 RGBA
    int pngInterlace = -1;
};

inline int readBigEndian16 (const unsigned char* p) { return (p[0] << 8) | p[1]; }

inline std::uint32_t readBigEndian32 (const unsigned char* p)
{
    return ((std::uint32_t) p[0] << 24) | ((std::uint32_t) p[1] << 16) | ((std::uint32_t) p[2] << 8) | p[3];
}

inline ImageFileHeader readImageFileHeader (const void* data, std::size_t size)
{
    ImageFileHeader h;
    const auto* p = static_cast<const unsigned char*> (data);
    if (p == nullptr)
        return h;

    static const unsigned char pngSignature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    if (size >= 29 && std::memcmp (p, pngSignature, 8) == 0 && std::memcmp (p + 12, "IHDR", 4) == 0)
    {
        h.kind = ImageFileHeader::png;
        h.width = (int) readBigEndian32 (p + 16);
        h.height = (int) readBigEndian32 (p + 20);
        h.pngBitDepth = p[24];
        h.pngColourType = p[25];
        h.pngInterlace = p[28];
        return h;
    }

    if (size < 4 || p[0] != 0xff || p[1] != 0xd8)
        return h;

    // walk the marker segments up to the first start-of-frame
    std::size_t at = 2;
    while (at + 4 <= size && p[at] == 0xff)
    {
        const int marker = p[at + 1];
        const auto length = (std::size_t) readBigEndian16 (p + at + 2);
        const bool startOfFrame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (startOfFrame && at + 10 <= size)
        {
            h.kind = ImageFileHeader::jpeg;
            h.jpegFrameMarker = marker;
            h.height = readBigEndian16 (p + at + 5);
            h.width = readBigEndian16 (p + at + 7);
            h.jpegComponents = p[at + 9];
            return h;
        }
        at += 2 + length;
    }
    return h;
}
} // namespace qctest
