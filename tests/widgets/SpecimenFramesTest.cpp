/*
 * Tests that parse and decode a specimen-frame container: a 20-byte little-endian header (magic
 * "QCFR", version, frame count, loop milliseconds, margin), then one 16-byte table entry per frame
 * giving the offset and size of a colour image file and of a mask image file. Helpers build such
 * containers in memory from flat-colour PNG frames, and the tests check that parseSpecimenFrames
 * rejects faulty headers and entries, that decodeSpecimenFrame joins colour and mask into one ARGB
 * image, and that SpecimenFrameCache wraps indices and reuses raw and scaled frames, counted
 * through decodeCount and rescaleCount. The last three tests read the shipped resource and check
 * its layout and pixels.
 */
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "ImageFileHeaders.h"
#include "widgets/SpecimenFrames.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Writes v least significant byte first at byte `at`; the block must already hold at least at + 4
// bytes.
void putU32 (juce::MemoryBlock& b, size_t at, juce::uint32 v)
{
    auto* p = static_cast<unsigned char*> (b.getData()) + at;
    for (int i = 0; i < 4; ++i)
        p[i] = (unsigned char) (v >> (8 * i));
}

// Builds a zero-filled header with room for the frame table, leaving every entry zero, which is an
// offset and size of 0.
juce::MemoryBlock header (juce::uint32 count, juce::uint32 loopMs = 5950, juce::uint32 margin = 12,
                          juce::uint32 version = 2)
{
    // The table room is capped at 64 entries so that counts such as 0xffffffff still give a small
    // block; for count 3 the block is 20 + 48 = 68 bytes.
    juce::MemoryBlock b (20 + 16 * std::min<size_t> (count, 64), true);
    b.copyFrom ("QCFR", 0, 4);
    putU32 (b, 4, version);
    putU32 (b, 8, count);
    putU32 (b, 12, loopMs);
    putU32 (b, 16, margin);
    return b;
}

// A failed write is recorded as a test failure, but whatever bytes were written are still
// returned.
juce::MemoryBlock encode (const juce::Image& image, juce::ImageFileFormat& format)
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE (format.writeImageToStream (image, out));
    return out.getMemoryBlock();
}

// A frame of a flat colour and a flat mask, both lossless.
struct FrameSpec
{
    juce::Colour colour;
    juce::uint8 mask;
    // The mask size can differ from the colour size, which lets a test build a frame whose mask
    // does not match.
    int w = 4, h = 3, maskW = 4, maskH = 3;
};

// Each frame's colour PNG and then its mask PNG are appended after the table, and each file's
// offset is the block size just before it is appended, so the files lie back to back; with one
// frame the colour file starts at byte 36.
juce::MemoryBlock container (const std::vector<FrameSpec>& specs, juce::uint32 loopMs = 5950)
{
    auto b = header ((juce::uint32) specs.size(), loopMs);
    for (size_t i = 0; i < specs.size(); ++i)
    {
        juce::PNGImageFormat png;
        juce::Image colour (juce::Image::RGB, specs[i].w, specs[i].h, false);
        colour.clear (colour.getBounds(), specs[i].colour);
        juce::Image mask (juce::Image::RGB, specs[i].maskW, specs[i].maskH, false);
        // The grey level is the mask byte over 255, so the decoded alpha is expected to equal the
        // mask byte.
        mask.clear (mask.getBounds(), juce::Colour::greyLevel (specs[i].mask / 255.0f));
        const auto c = encode (colour, png);
        const auto m = encode (mask, png);
        // Entry i starts at 20 + 16 i and holds colour offset, colour size, mask offset and mask
        // size, in that order.
        putU32 (b, 20 + 16 * i, (juce::uint32) b.getSize());
        putU32 (b, 24 + 16 * i, (juce::uint32) c.getSize());
        b.append (c.getData(), c.getSize());
        putU32 (b, 28 + 16 * i, (juce::uint32) b.getSize());
        putU32 (b, 32 + 16 * i, (juce::uint32) m.getSize());
        b.append (m.getData(), m.getSize());
    }
    return b;
}

qcui::SpecimenFrames parse (const juce::MemoryBlock& b)
{
    return qcui::parseSpecimenFrames (static_cast<const char*> (b.getData()), (int) b.getSize());
}

// Frames told apart by their mask value: frame i has mask 10 + 20 i.
std::vector<FrameSpec> numberedFrames (int n)
{
    std::vector<FrameSpec> specs;
    for (int i = 0; i < n; ++i)
        specs.push_back ({ juce::Colours::white, (juce::uint8) (10 + 20 * i) });
    return specs;
}

// Inverts the numbering of numberedFrames through the alpha at the top-left pixel: alpha 90 gives
// (90 - 10) / 20 = 4; an invalid image gives -1.
int frameNumber (const juce::Image& image)
{
    return image.isValid() ? (image.getPixelAt (0, 0).getAlpha() - 10) / 20 : -1;
}
} // namespace

// Every faulty header must leave no frames, the default loop of 6 seconds and a margin of 0, while
// a margin of exactly 360 is still accepted.
TEST (SpecimenFrames, HeaderFaultsLeaveNoFrames)
{
    struct Case { const char* what; juce::MemoryBlock bytes; };
    std::vector<Case> cases;
    // Only 12 bytes, short of the 20-byte header.
    cases.push_back ({ "shorter than a header", juce::MemoryBlock ("QCFR\2\0\0\0\1\0\0\0", 12) });
    { auto b = header (1); b[0] = 'X'; cases.push_back ({ "wrong magic", b }); }
    cases.push_back ({ "version 1", header (1, 5950, 12, 1) });
    cases.push_back ({ "version 3", header (1, 5950, 12, 3) });
    cases.push_back ({ "no frames", header (0) });
    // 0xffffffff read as a signed 32-bit count is -1.
    cases.push_back ({ "negative count", header (0xffffffffu) });
    { auto b = header (3); b.setSize (20 + 16 * 2); cases.push_back ({ "table cut short", b }); }
    { auto b = header (1); putU32 (b, 8, 0x10000000u); cases.push_back ({ "table size past 32 bits", b }); }
    cases.push_back ({ "margin above 360", header (1, 5950, 361) });
    // 0x80000000 is negative when read as a signed 32-bit value.
    cases.push_back ({ "huge margin", header (1, 5950, 0x80000000u) });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto f = parse (c.bytes);
        EXPECT_EQ (f.info.frameCount, 0);
        EXPECT_DOUBLE_EQ (f.info.loopSeconds, 6.0);
        EXPECT_EQ (f.info.marginUnits, 0);
    }
    // A null pointer with size 0 must also give no frames.
    EXPECT_EQ (qcui::parseSpecimenFrames (nullptr, 0).info.frameCount, 0);

    const auto edgeMargin = parse (header (1, 5950, 360));
    EXPECT_EQ (edgeMargin.info.frameCount, 1);
    EXPECT_EQ (edgeMargin.info.marginUnits, 360);
}

// Builds a two-frame header with 10 spare bytes after the table and rewrites only the second
// entry, so a fault there is found after the first entry was read.
TEST (SpecimenFrames, EntriesMustLieInsideTheContainer)
{
    struct Case { const char* what; juce::uint32 offset, size; bool mask; bool ok; };
    // 20 + 32 + 10 = 62 bytes, so the spare bytes run from 52 to 62.
    const juce::uint32 total = 20 + 16 * 2 + 10;
    const Case cases[] = {
        { "colour ends at the end", total - 10, 10, false, true },
        { "colour one byte past the end", total - 10, 11, false, false },
        { "mask ends at the end", 52, 10, true, true },
        { "mask one byte past the end", 53, 10, true, false },
        { "offset past the end", total + 1, 0, false, false },
        { "sum wraps 32 bits", 0xfffffff0u, 0x20u, false, false },
        { "mask sum wraps 32 bits", 16, 0xfffffff8u, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto b = header (2);
        b.setSize (total, true);
        // The second entry starts at 36: colour offset and size at 36 and 40, mask offset and size
        // at 44 and 48.
        putU32 (b, 20 + 16 + (c.mask ? 8 : 0), c.offset);
        putU32 (b, 20 + 16 + (c.mask ? 12 : 4), c.size);
        const auto f = parse (b);
        // The first entry stays all zero and is accepted, so only the rewritten entry decides the
        // outcome.
        EXPECT_EQ (f.info.frameCount, c.ok ? 2 : 0);
        if (! c.ok)
        {
            EXPECT_EQ (f.table.size(), 1u); // entries before the faulty one were kept, but unused
        }
    }
}

// All-zero entries pass parsing, yet each decodes to a null image, as do indices outside 0..2,
// which decodeSpecimenFrame does not wrap.
TEST (SpecimenFrames, EmptyEntriesPassButDecodeToNothing)
{
    const auto b = header (3);
    const auto f = parse (b);
    ASSERT_EQ (f.info.frameCount, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (qcui::decodeSpecimenFrame (f, i).isNull());
    EXPECT_TRUE (qcui::decodeSpecimenFrame (f, 3).isNull());
    EXPECT_TRUE (qcui::decodeSpecimenFrame (f, -1).isNull());
}

TEST (SpecimenFrames, LoopTime)
{
    // Times below 500 ms, including 0, become 0.5 seconds; others are the milliseconds over 1000,
    // so 5950 gives 5.95.
    const std::pair<juce::uint32, double> cases[] = { { 0, 0.5 }, { 499, 0.5 }, { 500, 0.5 },
                                                      { 501, 0.501 }, { 5950, 5.95 }, { 60000, 60.0 } };
    for (const auto& [ms, seconds] : cases)
        EXPECT_DOUBLE_EQ (parse (header (1, ms)).info.loopSeconds, seconds) << ms;
}

TEST (SpecimenFrames, DecodeClampsColourToTheMask)
{
    // The fourth frame has a 4x2 mask under a 4x3 colour image.
    const auto b = container ({ { juce::Colour (0xffc86432), 150 },
                                { juce::Colour (0xff102030), 255 },
                                { juce::Colour (0xffffffff), 0 },
                                { juce::Colour (0xff808080), 100, 4, 3, 4, 2 } });
    const auto f = parse (b);
    ASSERT_EQ (f.info.frameCount, 4);

    struct Expect { juce::uint8 a, r, g, b; };
    // Each colour channel is clamped to the alpha rather than scaled by it: 200, 100, 50 under
    // mask 150 becomes 150, 100, 50, and white under mask 0 becomes all zero.
    const Expect expected[] = { { 150, 150, 100, 50 }, { 255, 0x10, 0x20, 0x30 }, { 0, 0, 0, 0 } };
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        const auto image = qcui::decodeSpecimenFrame (f, i);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
        EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (4, 3));
        const juce::Image::BitmapData bd (image, juce::Image::BitmapData::readOnly);
        // The pixel is read straight from the bitmap so the stored channel values are compared as
        // they are.
        const auto* px = reinterpret_cast<const juce::PixelARGB*> (bd.getPixelPointer (2, 1));
        EXPECT_EQ (px->getAlpha(), expected[i].a);
        EXPECT_EQ (px->getRed(), expected[i].r);
        EXPECT_EQ (px->getGreen(), expected[i].g);
        EXPECT_EQ (px->getBlue(), expected[i].b);
    }
    // a mask of another size gives no frame
    EXPECT_TRUE (qcui::decodeSpecimenFrame (f, 3).isNull());

    // bytes that are no image give no frame
    auto broken = b;
    // Overwrites the second byte of frame 0's colour PNG, inside its file signature.
    static_cast<char*> (broken.getData())[f.table[0].colourOffset + 1] = 'X';
    EXPECT_TRUE (qcui::decodeSpecimenFrame (parse (broken), 0).isNull());
}

TEST (SpecimenFrames, IndicesWrapAroundTheLoop)
{
    // Wrapping is a true modulo: -1 of 5 gives 4, -6 gives 4, 12 gives 2, and a count of 0 gives
    // 0.
    const std::tuple<int, int, int> cases[] = { { 0, 5, 0 }, { 4, 5, 4 }, { 5, 5, 0 }, { -1, 5, 4 },
                                                { -5, 5, 0 }, { -6, 5, 4 }, { 12, 5, 2 }, { 3, 0, 0 } };
    for (const auto& [index, count, wrapped] : cases)
        EXPECT_EQ (qcui::wrapFrameIndex (index, count), wrapped) << index << " of " << count;

    const auto b = container (numberedFrames (5));
    const auto f = parse (b);
    qcui::SpecimenFrameCache cache (f);
    // The cache wraps indices itself before decoding, so -1 reaches frame 4.
    EXPECT_EQ (frameNumber (cache.getFrame (-1)), 4);
    EXPECT_EQ (frameNumber (cache.getFrame (5)), 0);
    EXPECT_EQ (frameNumber (cache.getFrame (7)), 2);

    const auto none = parse (header (0));
    qcui::SpecimenFrameCache empty (none);
    EXPECT_TRUE (empty.getFrame (0).isNull());
    EXPECT_TRUE (empty.getFrameScaled (0, 10, 10).isNull());
}

// The raw-frame cache holds four decoded frames and refills its slots in a fixed rotation, not by
// recency of use.
TEST (SpecimenFrames, RawFramesCachedRoundRobinInFourSlots)
{
    const auto b = container (numberedFrames (6));
    const auto f = parse (b);
    qcui::SpecimenFrameCache cache (f);

    for (int i = 0; i < 4; ++i)
        cache.getFrame (i);
    EXPECT_EQ (cache.decodeCount, 4);

    // a hit shares the decoded pixels and does not change the replacement order
    const auto again = cache.getFrame (0);
    EXPECT_EQ (cache.decodeCount, 4);
    EXPECT_EQ (again.getPixelData(), cache.getFrame (0).getPixelData());

    cache.getFrame (4); // replaces frame 0's slot, although frame 0 was used last
    EXPECT_EQ (cache.decodeCount, 5);
    // Frame 1 is still in its slot and costs no decode, but frame 0 was displaced by frame 4 and
    // is decoded again, raising the count to 6.
    cache.getFrame (1);
    EXPECT_EQ (cache.decodeCount, 5);
    EXPECT_EQ (frameNumber (cache.getFrame (0)), 0);
    EXPECT_EQ (cache.decodeCount, 6);
}

// The cache keeps scaled loops for two sizes at a time, evicting the size used least recently.
TEST (SpecimenFrames, ScaledLoopsForTwoSizes)
{
    const auto b = container (numberedFrames (3));
    const auto f = parse (b);
    qcui::SpecimenFrameCache cache (f);

    const auto a = cache.getFrameScaled (1, 8, 6);
    ASSERT_TRUE (a.isValid());
    EXPECT_EQ (a.getBounds(), juce::Rectangle<int> (8, 6));
    EXPECT_EQ (frameNumber (a), 1);
    EXPECT_EQ (cache.rescaleCount, 1);

    // two sizes alternate without re-rendering
    cache.getFrameScaled (1, 5, 5);
    cache.getFrameScaled (1, 8, 6);
    cache.getFrameScaled (-2, 5, 5); // wraps to frame 1
    // Only the first use of each size rescales: 8x6 and then 5x5.
    EXPECT_EQ (cache.rescaleCount, 2);
    EXPECT_EQ (cache.getFrameScaled (1, 8, 6).getPixelData(), a.getPixelData());

    // three sizes in turn: each switch evicts the least recently used loop
    for (int round = 0; round < 2; ++round)
        for (auto size : { juce::Point<int> (8, 6), juce::Point<int> (5, 5), juce::Point<int> (7, 7) })
            cache.getFrameScaled (1, size.x, size.y);
    EXPECT_EQ (cache.rescaleCount, 2 + 4);

    // a frame of no area is nothing; a loop past the memory bound falls back to the unscaled frame
    EXPECT_TRUE (cache.getFrameScaled (0, 0, 10).isNull());
    EXPECT_TRUE (cache.getFrameScaled (0, 10, -1).isNull());
    // 10000x10000 is past the memory bound, so the raw 4x3 frame comes back instead.
    const auto big = cache.getFrameScaled (2, 10000, 10000);
    ASSERT_TRUE (big.isValid());
    EXPECT_EQ (big.getBounds(), juce::Rectangle<int> (4, 3));
    EXPECT_EQ (frameNumber (big), 2);
    // 46341 x 46341 overflows 32 bits per frame; the bound is still applied
    EXPECT_EQ (cache.getFrameScaled (0, 46341, 46341).getWidth(), 4);
}

TEST (SpecimenFrames, ShippedContainer)
{
    // The shipped container holds 178 frames of 288x514; the first file starts right after the
    // table at 20 + 16 * 178 = 2868, and the last mask ends at the last byte.
    const auto& info = qcui::specimenInfo();
    ASSERT_EQ (info.frameCount, 178);
    EXPECT_DOUBLE_EQ (info.loopSeconds, 5.95);
    EXPECT_EQ (info.marginUnits, 12);
    EXPECT_EQ (qcui::specimenFrames().table.front().colourOffset, 2868u);
    const auto& last = qcui::specimenFrames().table.back();
    EXPECT_EQ ((int) (last.maskOffset + last.maskSize), qcui::specimenFrames().size);

    for (int i = 0; i < info.frameCount; ++i)
    {
        SCOPED_TRACE (i);
        const auto frame = qcui::decodeSpecimenFrame (i);
        ASSERT_TRUE (frame.isValid());
        ASSERT_EQ (frame.getWidth(), 288);
        ASSERT_EQ (frame.getHeight(), 514);
        const juce::Image::BitmapData bd (frame, juce::Image::BitmapData::readOnly);
        // Every other pixel in each direction is checked so that no colour channel exceeds the
        // alpha, as the clamp requires.
        for (int y = 0; y < 514; y += 2)
            for (int x = 0; x < 288; x += 2)
            {
                const auto* p = reinterpret_cast<const juce::PixelARGB*> (bd.getPixelPointer (x, y));
                ASSERT_LE (std::max ({ p->getRed(), p->getGreen(), p->getBlue() }), p->getAlpha());
            }
    }

    // Index -1 wraps to 177, and both calls must share the same cached pixels.
    EXPECT_EQ (qcui::getSpecimenFrame (-1).getPixelData(), qcui::getSpecimenFrame (177).getPixelData());
    const auto scaled = qcui::getSpecimenFrameScaled (0, 143, 256);
    ASSERT_TRUE (scaled.isValid());
    EXPECT_EQ (scaled.getBounds(), juce::Rectangle<int> (143, 256));
    // 358x639 is past the memory bound, so the unscaled 288-pixel-wide frame comes back.
    EXPECT_EQ (qcui::getSpecimenFrameScaled (0, 358, 639).getWidth(), 288); // above the memory bound
}

TEST (SpecimenFrames, ShippedContainerLayout)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource ("specimen_frames_bin", size);
    ASSERT_NE (data, nullptr);
    ASSERT_GE (size, 20);
    const auto* p = reinterpret_cast<const unsigned char*> (data);
    // Reads a little-endian 32-bit value at byte `at`, independent of the parser under test.
    auto u32 = [p] (size_t at)
    { return (juce::uint32) p[at] | ((juce::uint32) p[at + 1] << 8) | ((juce::uint32) p[at + 2] << 16) | ((juce::uint32) p[at + 3] << 24); };

    EXPECT_EQ (std::memcmp (data, "QCFR", 4), 0);
    EXPECT_EQ (u32 (4), 2u);
    ASSERT_EQ (u32 (8), 178u);
    EXPECT_EQ (u32 (12), 5950u);
    EXPECT_EQ (u32 (16), 12u);

    // each frame's colour file, then its mask file, frame after frame, no gaps
    juce::uint32 expectedOffset = 20 + 16 * 178;
    EXPECT_EQ (expectedOffset, 2868u);
    for (juce::uint32 i = 0; i < 178; ++i)
    {
        SCOPED_TRACE (i);
        const size_t e = 20 + 16 * i;
        const auto colourOffset = u32 (e), colourSize = u32 (e + 4), maskOffset = u32 (e + 8), maskSize = u32 (e + 12);
        ASSERT_EQ (colourOffset, expectedOffset);
        ASSERT_EQ (maskOffset, colourOffset + colourSize);
        expectedOffset = maskOffset + maskSize;
        // Compared in 64 bits so that an end past the resource is reported rather than hidden.
        ASSERT_LE ((juce::int64) expectedOffset, (juce::int64) size);

        const auto colour = qctest::readImageFileHeader (data + colourOffset, colourSize);
        EXPECT_EQ (colour.kind, qctest::ImageFileHeader::jpeg);
        EXPECT_EQ (colour.jpegFrameMarker, 0xc0); // baseline
        EXPECT_EQ (colour.jpegComponents, 3);
        EXPECT_EQ (colour.width, 288);
        EXPECT_EQ (colour.height, 514);

        const auto mask = qctest::readImageFileHeader (data + maskOffset, maskSize);
        EXPECT_EQ (mask.kind, qctest::ImageFileHeader::png);
        EXPECT_EQ (mask.pngColourType, 0); // grey
        EXPECT_EQ (mask.pngBitDepth, 8);
        EXPECT_EQ (mask.width, 288);
        EXPECT_EQ (mask.height, 514);
    }
    EXPECT_EQ ((int) expectedOffset, size);
}

// For frames 0, 89 and 177 the decoded alpha must match the mask's grey level at every pixel.
TEST (SpecimenFrames, ShippedFramesTakeTheirOpacityFromTheGreyMask)
{
    // The mask file is 8-bit grey: its level, not a constant, must become the alpha.
    const auto& frames = qcui::specimenFrames();
    ASSERT_EQ (frames.info.frameCount, 178);
    for (int i : { 0, 89, 177 })
    {
        SCOPED_TRACE (i);
        const auto& entry = frames.table[(size_t) i];
        const auto mask = juce::ImageFileFormat::loadFrom (frames.data + entry.maskOffset, entry.maskSize);
        const auto frame = qcui::decodeSpecimenFrame (i);
        ASSERT_TRUE (mask.isValid());
        ASSERT_TRUE (frame.isValid());
        int clear = 0, opaque = 0, between = 0;
        for (int y = 0; y < frame.getHeight(); ++y)
            for (int x = 0; x < frame.getWidth(); ++x)
            {
                const auto m = mask.getPixelAt (x, y);
                // Red equal to blue confirms the mask pixel is grey.
                ASSERT_EQ (m.getRed(), m.getBlue());
                const auto a = frame.getPixelAt (x, y).getAlpha();
                ASSERT_EQ (a, m.getRed()) << x << "," << y;
                (a == 0 ? clear : a == 255 ? opaque : between) += 1;
            }
        // a specimen in empty margins, with soft edges
        EXPECT_GT (opaque, 288 * 514 / 10);
        // Both clear and opaque pixels must each cover more than a tenth of the frame, and more
        // than 100 pixels must lie between, so a constant alpha fails.
        EXPECT_GT (clear, 288 * 514 / 10);
        EXPECT_GT (between, 100);
    }
}
