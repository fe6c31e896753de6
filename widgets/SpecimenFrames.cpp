/*
 * Parses an embedded animation container, where each frame is a colour image plus a grey mask, and
 * serves the frames through caches. parseSpecimenFrames checks the header and the entry table
 * against the buffer size, and only then sets a frame count. decodeSpecimenFrame joins one entry's
 * two images into premultiplied ARGB. SpecimenFrameCache keeps recently decoded frames and whole
 * loops rescaled to a display size. The free functions at the end parse the embedded resource once
 * and route their callers through one process-wide cache that refers to those parsed frames.
 */
#include "widgets/SpecimenFrames.h"

#include "widgets/CheckedImageDecoder.h"

#include "BinaryData.h"

#include <algorithm>
#include <cstring>

namespace qcui
{
namespace
{
// The header is the magic tag followed by four little-endian 32-bit words: version, frame count,
// loop length in milliseconds and margin. Each table entry after it is four such words.
constexpr int headerSize = 20;
constexpr int entrySize = 16;
constexpr std::uint32_t containerVersion = 2;
constexpr std::uint32_t maxMarginUnits = 360;

// Assembles the bytes little-endian whatever the host's byte order, and needs no alignment.
std::uint32_t readU32 (const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*> (p);
    return (std::uint32_t) b[0] | ((std::uint32_t) b[1] << 8) | ((std::uint32_t) b[2] << 16)
           | ((std::uint32_t) b[3] << 24);
}

juce::Image loadImage (const SpecimenFrames& frames, std::uint32_t offset, std::uint32_t size)
{
    // An entry with no bytes for an image yields a null image, which decodeSpecimenFrame then
    // rejects.
    if (size == 0)
        return {};
    // A damaged file must give no image, never take the process down inside the decoder.
    return decodeCheckedImage (frames.data + offset, (size_t) size);
}

// Reads one channel value of a decoded image pixel: single-channel images hold
// only alpha, the others are read by their red channel (equal to grey).
inline juce::uint8 maskValue (const juce::Image::BitmapData& bd, int x, int y)
{
    const auto* p = bd.getPixelPointer (x, y);
    switch (bd.pixelFormat)
    {
        case juce::Image::SingleChannel: return *p;
        case juce::Image::RGB:           return reinterpret_cast<const juce::PixelRGB*> (p)->getRed();
        case juce::Image::ARGB:          return reinterpret_cast<const juce::PixelARGB*> (p)->getRed();
        case juce::Image::UnknownFormat:
        default:                         return 0;
    }
}

inline void colourValue (const juce::Image::BitmapData& bd, int x, int y,
                         juce::uint8& r, juce::uint8& g, juce::uint8& b)
{
    // A single-channel pixel is spread to grey, and an unknown format reads as black.
    const auto* p = bd.getPixelPointer (x, y);
    switch (bd.pixelFormat)
    {
        case juce::Image::RGB:
        {
            const auto* px = reinterpret_cast<const juce::PixelRGB*> (p);
            r = px->getRed(); g = px->getGreen(); b = px->getBlue();
            return;
        }
        case juce::Image::ARGB:
        {
            const auto* px = reinterpret_cast<const juce::PixelARGB*> (p);
            r = px->getRed(); g = px->getGreen(); b = px->getBlue();
            return;
        }
        case juce::Image::SingleChannel:
            r = g = b = *p;
            return;
        case juce::Image::UnknownFormat:
        default:
            r = g = b = 0;
            return;
    }
}
} // namespace

SpecimenFrames parseSpecimenFrames (const char* data, int size)
{
    // The pointer and size are kept even when validation fails, but info keeps its defaults, so
    // frameCount stays 0.
    SpecimenFrames frames;
    frames.data = data;
    frames.size = size;

    if (data == nullptr || size < headerSize || std::memcmp (data, "QCFR", 4) != 0)
        return frames;

    const auto version = readU32 (data + 4);
    // The count is read as signed, so a value with the top bit set is refused below instead of
    // driving a huge loop.
    const auto count = (std::int32_t) readU32 (data + 8);
    const auto loopMs = readU32 (data + 12);
    const auto margin = readU32 (data + 16);

    if (version != containerVersion || count <= 0 || margin > maxMarginUnits)
        return frames;
    // The sum is widened to 64 bits so a large count cannot overflow; three frames, for example,
    // need at least 20 + 3 × 16 = 68 bytes.
    if ((std::int64_t) size < (std::int64_t) headerSize + (std::int64_t) entrySize * count)
        return frames;

    frames.table.reserve ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        const char* e = data + headerSize + entrySize * i;
        SpecimenFrameEntry entry { readU32 (e), readU32 (e + 4), readU32 (e + 8), readU32 (e + 12) };
        // Each image range must end inside the buffer, summed in 64 bits so an offset near the
        // 32-bit limit cannot wrap and pass. One bad entry ends the parse with the count still 0,
        // although earlier entries stay in the table.
        if ((std::uint64_t) entry.colourOffset + entry.colourSize > (std::uint64_t) size
            || (std::uint64_t) entry.maskOffset + entry.maskSize > (std::uint64_t) size)
            return frames;
        frames.table.push_back (entry);
    }

    frames.info.frameCount = count;
    // A loop shorter than half a second is lengthened to it: 200 ms gives 0.5 s, while 6000 ms
    // stays 6 s.
    frames.info.loopSeconds = std::max ((double) loopMs / 1000.0, 0.5);
    frames.info.marginUnits = (int) margin;
    return frames;
}

int wrapFrameIndex (int index, int count)
{
    if (count <= 0)
        return 0;
    // The C++ remainder keeps the index's sign, so a second step folds negatives in: index -1 with
    // count 5 gives m = -1 and then 4, and index 7 gives 2.
    const int m = index % count;
    return (count + m) % count;
}

juce::Image decodeSpecimenFrame (const SpecimenFrames& frames, int index)
{
    // The index is checked against both the count and the table, so a table left partly filled by
    // a failed parse is never read.
    if (index < 0 || index >= frames.info.frameCount || index >= (int) frames.table.size())
        return {};

    const auto& entry = frames.table[(size_t) index];
    const auto colour = loadImage (frames, entry.colourOffset, entry.colourSize);
    const auto mask = loadImage (frames, entry.maskOffset, entry.maskSize);
    // Each colour pixel is paired with the mask pixel at the same place, so both images must
    // decode and match in size.
    if (! colour.isValid() || ! mask.isValid() || colour.getBounds() != mask.getBounds())
        return {};

    const int w = colour.getWidth(), h = colour.getHeight();
    juce::Image result (juce::Image::ARGB, w, h, false);
    const juce::Image::BitmapData src (colour, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData alpha (mask, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (result, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const auto m = maskValue (alpha, x, y);
            juce::uint8 r, g, b;
            colourValue (src, x, y, r, g, b);
            // colour is stored premultiplied: clamp, never multiply again
            reinterpret_cast<juce::PixelARGB*> (dst.getPixelPointer (x, y))
                ->setARGB (m, std::min (r, m), std::min (g, m), std::min (b, m));
        }
    }
    return result;
}

SpecimenFrameCache::SpecimenFrameCache (const SpecimenFrames& f) : frames (f) {}

juce::Image SpecimenFrameCache::getFrame (int index)
{
    const int n = frames.info.frameCount;
    if (n <= 0)
        return {};

    // Slots are keyed by the wrapped index, so indices 2, 7 and -3 of a five-frame loop share one
    // slot.
    const int i = wrapFrameIndex (index, n);
    for (const auto& slot : raw)
        if (slot.index == i)
            return slot.image;

    ++decodeCount;
    // On a miss, slots are overwritten in turn regardless of recent use. A frame that fails to
    // decode is stored as a null image and is served from its slot until it is overwritten.
    auto& slot = raw[nextSlot];
    slot.index = i;
    slot.image = decodeSpecimenFrame (frames, i);
    nextSlot = (nextSlot + 1) % 4;
    return slot.image;
}

juce::Image SpecimenFrameCache::getFrameScaled (int index, int width, int height)
{
    // A frame of no area is nothing to draw.
    if (width <= 0 || height <= 0)
        return {};

    const int n = frames.info.frameCount;
    // A loop too large to hold rescaled falls back to the unscaled frame. The product is widened
    // to 64 bits first: 400 × 700 pixels over 60 frames is 67,200,000 bytes, which is under the
    // limit and cached.
    if (n <= 0 || (std::int64_t) width * height * n * 4 > maxScaledCacheBytes)
        return getFrame (index);

    const int i = wrapFrameIndex (index, n);

    ScaledLoop* loop = nullptr;
    for (auto& s : scaled)
        if (s.width == width && s.height == height)
            loop = &s;

    if (loop == nullptr)
    {
        // A new size takes the loop used less recently, or the first one on a tie, as when both
        // are unused. Its old images are dropped and one null image is kept per frame.
        loop = scaled[1].lastUse < scaled[0].lastUse ? &scaled[1] : &scaled[0];
        loop->width = width;
        loop->height = height;
        loop->images.clear();
        loop->images.resize ((size_t) n);
    }

    loop->lastUse = ++useCounter;

    auto& entry = loop->images[(size_t) i];
    // Frames are rescaled one at a time as they are asked for. A failed decode leaves the entry
    // null, so that frame is tried again on the next request.
    if (entry.isNull())
    {
        const auto frame = getFrame (i);
        if (frame.isNull())
            return {};
        ++rescaleCount;
        entry = frame.rescaled (width, height, juce::Graphics::highResamplingQuality);
    }
    return entry;
}

void loadSpecimenFrames (SpecimenFrames& into)
{
    int size = 0;
    // getNamedResource gives null for a missing resource, which the parse treats as an empty
    // container.
    const char* data = BinaryData::getNamedResource ("specimen_frames_bin", size);
    into = parseSpecimenFrames (data, size);
}

const SpecimenFrames& specimenFrames()
{
    static const SpecimenFrames frames = []
    {
        SpecimenFrames f;
        loadSpecimenFrames (f);
        return f;
    }();
    return frames;
}

const SpecimenInfo& specimenInfo()
{
    return specimenFrames().info;
}

juce::Image decodeSpecimenFrame (int index)
{
    return decodeSpecimenFrame (specimenFrames(), index);
}

namespace
{
SpecimenFrameCache& sharedFrameCache()
{
    // The constructor calls specimenFrames first, so the parsed frames are built before this cache
    // and destroyed after it, and the cache's reference stays valid.
    static SpecimenFrameCache cache (specimenFrames());
    return cache;
}
} // namespace

juce::Image getSpecimenFrame (int index)
{
    return sharedFrameCache().getFrame (index);
}

juce::Image getSpecimenFrameScaled (int index, int width, int height)
{
    return sharedFrameCache().getFrameScaled (index, width, height);
}
} // namespace qcui
