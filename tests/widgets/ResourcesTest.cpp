/*
 * Checks the embedded resource table against the files in the source tree's resources folder, then
 * the loaders built on those bytes: image decoding and the kept image accessors, the derived key
 * and launch pictures, the red key recolouring, the embedded fonts and their name reader, and the
 * logo cache. The raw lookups come first because every later test reads the same BinaryData bytes
 * through the qcui helpers. The pixel tests then pin properties the drawing code depends on: an
 * opaque turning disc, a constant key middle that can be stretched, and launch states that differ
 * only inside one rectangle. Several tests compare addresses, so the accessors must return
 * references to images they keep.
 */
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "ImageFileHeaders.h"
#include "widgets/Fonts.h"
#include "widgets/NamedTypeface.h"
#include "widgets/ImageResources.h"
#include "widgets/Logo.h"
#include "widgets/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
// Resolves a name inside the resources folder under QC_SOURCE_DIR, which the build must define; a
// missing file makes loadFileAsData fail, and each caller's ASSERT_TRUE then stops the test.
juce::File resourceFile (const char* name)
{
    return juce::File (QC_SOURCE_DIR).getChildFile ("resources").getChildFile (name);
}
} // namespace

TEST (Resources, NamedLookupGivesTheFileBytesOrNothing)
{
    // size is set to 123 before each failed lookup, so the test can tell that a miss writes 0 back
    // instead of leaving the old value.
    int size = 123;
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
    size = 123;
    EXPECT_EQ (BinaryData::getNamedResource ("", size), nullptr);
    EXPECT_EQ (size, 0);
    size = 123;
    // The file name with its dot is not an identifier; lookups take the identifier form,
    // knob_comb_png, which is used next.
    EXPECT_EQ (BinaryData::getNamedResource ("knob_comb.png", size), nullptr);
    EXPECT_EQ (size, 0);

    const char* data = BinaryData::getNamedResource ("knob_comb_png", size);
    ASSERT_NE (data, nullptr);
    juce::MemoryBlock onDisk;
    ASSERT_TRUE (resourceFile ("knob_comb.png").loadFileAsData (onDisk));
    // Sizes are compared before memcmp, and the ASSERT stops the test on a mismatch, so memcmp
    // never reads past the shorter buffer.
    ASSERT_EQ ((size_t) size, onDisk.getSize());
    EXPECT_EQ (std::memcmp (data, onDisk.getData(), onDisk.getSize()), 0);
}

TEST (Resources, ShippedFilesMatchTheirTable)
{
    // identifier, file, and the kind and pixel size the panel code was drawn for
    enum Kind { baselineJpeg, rgbaPng, svg, font, frames };
    // w and h are 0 for the kinds whose header size is not checked.
    struct Case { const char* id; const char* file; Kind kind; int w, h; };
    const Case cases[] = {
        { "bg_comb_jpg", "bg_comb.jpg", baselineJpeg, 2480, 1446 },
        { "knob_comb_png", "knob_comb.png", rgbaPng, 320, 320 },
        { "keyswitch_png", "keyswitch.png", rgbaPng, 320, 320 },
        { "key_grey_png", "key_grey.png", rgbaPng, 256, 256 },
        { "key_lit_png", "key_lit.png", rgbaPng, 256, 256 },
        { "launch_closed_png", "launch_closed.png", rgbaPng, 808, 646 },
        { "launch_open_png", "launch_open.png", rgbaPng, 808, 646 },
        { "launch_pressed_png", "launch_pressed.png", rgbaPng, 808, 646 },
        { "specimen_comb_png", "specimen_comb.png", rgbaPng, 360, 661 },
        { "specimen_frames_bin", "specimen_frames.bin", frames, 0, 0 },
        { "zubo_logo_sphere_svg", "zubo_logo_sphere.svg", svg, 0, 0 },
        { "JetBrainsMonoBold_ttf", "JetBrainsMono-Bold.ttf", font, 0, 0 },
        { "JetBrainsMonoMedium_ttf", "JetBrainsMono-Medium.ttf", font, 0, 0 },
    };
    // The table must hold exactly these 13 resources, so an embedded file with no row here fails
    // this count before any per-file check runs.
    ASSERT_EQ (BinaryData::namedResourceListSize, (int) std::size (cases));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        int size = 0;
        const char* data = BinaryData::getNamedResource (c.id, size);
        ASSERT_NE (data, nullptr);
        // The original file name ties the identifier to the file whose bytes are compared below.
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (c.id), c.file);

        juce::MemoryBlock onDisk;
        ASSERT_TRUE (resourceFile (c.file).loadFileAsData (onDisk));
        ASSERT_EQ ((size_t) size, onDisk.getSize());
        EXPECT_EQ (std::memcmp (data, onDisk.getData(), onDisk.getSize()), 0);

        // The header is parsed for every kind, but only the two image branches read it.
        const auto header = qctest::readImageFileHeader (data, (size_t) size);
        switch (c.kind)
        {
            case baselineJpeg:
                EXPECT_EQ (header.kind, qctest::ImageFileHeader::jpeg);
                // In the JPEG standard 0xc0 marks a baseline frame, and 3 components means a
                // colour image, as the baselineJpeg kind requires.
                EXPECT_EQ (header.jpegFrameMarker, 0xc0);
                EXPECT_EQ (header.jpegComponents, 3);
                EXPECT_EQ (header.width, c.w);
                EXPECT_EQ (header.height, c.h);
                break;
            case rgbaPng:
                EXPECT_EQ (header.kind, qctest::ImageFileHeader::png);
                // In the PNG standard, colour type 6 at bit depth 8 is 8-bit RGBA, as the rgbaPng
                // kind requires.
                EXPECT_EQ (header.pngColourType, 6);
                EXPECT_EQ (header.pngBitDepth, 8);
                EXPECT_EQ (header.width, c.w);
                EXPECT_EQ (header.height, c.h);
                break;
            case svg:
            {
                const auto text = juce::String::fromUTF8 (data, size);
                // The svg is checked as text: its view box, one <path element (its first and last
                // index agree), a clip path, and a white fill and stroke.
                EXPECT_TRUE (text.contains ("viewBox=\"0 0 3810 3811\""));
                EXPECT_EQ (text.indexOf ("<path"), text.lastIndexOf ("<path")); // one path
                EXPECT_TRUE (text.contains ("clipPath"));
                EXPECT_TRUE (text.contains ("fill=\"#fff\""));
                EXPECT_TRUE (text.contains ("stroke=\"#fff\""));
                break;
            }
            case font:
            {
                // A font row passes when loadTypeface builds a typeface from the identifier and
                // that face reports the family name.
                const auto typeface = qcui::loadTypeface (c.id);
                ASSERT_NE (typeface, nullptr);
                EXPECT_EQ (typeface->getName(), "JetBrains Mono");
                break;
            }
            case frames:
                // The frames file is recognised only by its four-byte QCFR tag.
                EXPECT_EQ (std::memcmp (data, "QCFR", 4), 0);
                break;
        }
    }
}

TEST (Resources, EveryImageDecodesToItsListedSize)
{
    struct Case { const char* name; int w, h; };
    const Case cases[] = {
        { "bg_comb_jpg", 2480, 1446 },      { "knob_comb_png", 320, 320 },
        { "keyswitch_png", 320, 320 },      { "key_grey_png", 256, 256 },
        { "key_lit_png", 256, 256 },        { "launch_closed_png", 808, 646 },
        { "launch_open_png", 808, 646 },    { "launch_pressed_png", 808, 646 },
        { "specimen_comb_png", 360, 661 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each image is decoded by identifier; the sizes repeat the header table above, so
        // decoding and header must agree.
        const auto image = qcui::loadImageResource (c.name);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.w);
        EXPECT_EQ (image.getHeight(), c.h);
    }
    // An unknown identifier gives an invalid image, and so do bytes that exist but are not an
    // image (a font here).
    EXPECT_FALSE (qcui::loadImageResource ("no_such_image_png").isValid());
    // bytes that are not an image
    EXPECT_FALSE (qcui::loadImageResource ("JetBrainsMonoBold_ttf").isValid());

    // Equal addresses on two calls: knobImage returns a reference to one kept image instead of
    // decoding again.
    EXPECT_EQ (&qcui::knobImage(), &qcui::knobImage());
    EXPECT_EQ (qcui::backgroundImage().getWidth(), 2480);
    EXPECT_EQ (qcui::specimenImage().getHeight(), 661);
    EXPECT_EQ (qcui::keyswitchImage().getWidth(), 320);
}

TEST (Resources, KeySwitchTurningDiscIsOpaque)
{
    // The code turns the central 62 % of the image inside a circular clip.
    const auto& image = qcui::keyswitchImage();
    ASSERT_TRUE (image.isValid());
    // c is the centre and r is 0.31 of the width, the radius of the central 62 % disc; for the
    // 320-pixel keyswitch, c = 160 and r = 99.2.
    const float c = image.getWidth() * 0.5f, r = image.getWidth() * 0.31f;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // A pixel is tested by its centre (x + 0.5, y + 0.5), so it counts as inside when its
            // centre is on or within the circle.
            if (std::hypot (x + 0.5f - c, y + 0.5f - c) <= r)
            {
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 255) << x << "," << y;
            }
        }
}

TEST (Resources, KeysStretchOnlyAConstantMiddle)
{
    for (bool lit : { false, true })
    {
        const auto& key = qcui::keyImage (lit, false);
        ASSERT_TRUE (key.isValid());
        // srcCap is 42 % of the width, truncated: for a 256-pixel key, (int) 107.52 = 107, so
        // columns 107 to 148 must equal column 107 on every row.
        const int srcCap = (int) (0.42 * key.getWidth());
        for (int y = 0; y < key.getHeight(); ++y)
            for (int x = srcCap; x < key.getWidth() - srcCap; ++x)
                ASSERT_EQ (key.getPixelAt (x, y).getARGB(), key.getPixelAt (srcCap, y).getARGB()) << x << "," << y;
    }
    // The grey and lit keys must have the same bounds.
    EXPECT_EQ (qcui::keyImage (false, false).getBounds(), qcui::keyImage (true, false).getBounds());
}

TEST (Resources, LaunchAndKeyAccessorsClampAndShare)
{
    // launchImage clamps its state: -1 gives state 0 and 7 gives state 2, and each clamped call
    // returns the same kept image by address.
    EXPECT_EQ (&qcui::launchImage (-1), &qcui::launchImage (0));
    EXPECT_EQ (&qcui::launchImage (7), &qcui::launchImage (2));
    EXPECT_NE (&qcui::launchImage (0), &qcui::launchImage (1));
    EXPECT_NE (&qcui::launchImage (1), &qcui::launchImage (2));
    for (int s = 0; s < 3; ++s)
        EXPECT_TRUE (qcui::launchImage (s).isValid());

    // the first call builds all three keys, also when it asks for the grey one
    const auto& grey = qcui::keyImage (false, false);
    // For the grey key the second flag is ignored: asking for it red returns the grey image
    // itself.
    EXPECT_EQ (&qcui::keyImage (false, true), &grey);
    EXPECT_NE (&qcui::keyImage (true, false), &grey);
    // The lit key and its red version are two separate kept images.
    EXPECT_NE (&qcui::keyImage (true, true), &qcui::keyImage (true, false));
    EXPECT_TRUE (qcui::keyImage (true, true).isValid());
}

TEST (Resources, LaunchStatesShareEverythingOutsideCoverAndButton)
{
    // Cross-fading the states must not show a seam: only the area of the
    // key and its cover may differ.
    const auto& closed = qcui::launchImage (0);
    // moving is the area where the key and cover may change; every sampled pixel outside it must
    // be identical in state 0 and in states 1 and 2.
    const juce::Rectangle<int> moving (100, 0, 620, 560);
    for (int s : { 1, 2 })
    {
        const auto& other = qcui::launchImage (s);
        // Only every third column and row is sampled, a ninth of the 808 by 646 pixels.
        for (int y = 0; y < closed.getHeight(); y += 3)
            for (int x = 0; x < closed.getWidth(); x += 3)
            {
                if (! moving.contains (x, y))
                {
                    ASSERT_EQ (closed.getPixelAt (x, y).getARGB(), other.getPixelAt (x, y).getARGB()) << x << "," << y;
                }
            }
    }
}

TEST (Resources, RedKeyKeepsSizeAndAlphaAndTakesOneHue)
{
    const auto& lit = qcui::keyImage (true, false);
    const auto& red = qcui::keyImage (true, true);
    ASSERT_TRUE (red.isValid());
    ASSERT_EQ (red.getBounds(), lit.getBounds());
    int coloured = 0;
    for (int y = 0; y < lit.getHeight(); ++y)
    {
        for (int x = 0; x < lit.getWidth(); ++x)
        {
            const auto l = lit.getPixelAt (x, y);
            const auto r = red.getPixelAt (x, y);
            // Alpha must be copied unchanged for every pixel, including the ones the hue check
            // skips.
            ASSERT_EQ (r.getAlpha(), l.getAlpha());
            // Only nearly opaque, clearly coloured pixels of the lit key are hue-checked: alpha
            // above 200, saturation and brightness above 0.3.
            if (l.getAlpha() > 200 && l.getSaturation() > 0.3f && l.getBrightness() > 0.3f)
            {
                ++coloured;
                const float hue = r.getHue();
                // Hue wraps at 1, so the distance to 0.995 is the smaller of the direct gap and
                // one minus it; a hue of 0.002 has a gap of 0.993, so its distance is 0.007 and it
                // passes.
                EXPECT_LT (std::min (std::abs (hue - 0.995f), 1.0f - std::abs (hue - 0.995f)), 0.01f);
            }
        }
    }
    // More than 1000 checked pixels, so the hue check cannot pass on an almost empty set.
    EXPECT_GT (coloured, 1000);
}

TEST (Resources, RedKeyFromAnImage)
{
    // An invalid source gives an invalid result.
    EXPECT_FALSE (qcui::makeRedKeyImage (juce::Image()).isValid());

    // Two probe pixels: an opaque amber and a half-transparent grey.
    juce::Image amber (juce::Image::ARGB, 2, 1, true);
    amber.setPixelAt (0, 0, juce::Colour (0xffffb63b));
    amber.setPixelAt (1, 0, juce::Colour (0x80808080));
    const auto red = qcui::makeRedKeyImage (amber);
    ASSERT_TRUE (red.isValid());
    EXPECT_EQ (amber.getPixelAt (0, 0), juce::Colour (0xffffb63b)); // source untouched
    const auto p = red.getPixelAt (0, 0);
    EXPECT_NEAR (p.getHue(), 0.995f, 0.01f);
    EXPECT_NEAR (p.getBrightness(), 0.92f, 0.01f);
    // Expected saturation for the amber: its lowest channel is 0x3b = 59, so (255 - 59) / 255 =
    // 0.769; times 1.1 that is 0.845, under the cap of 1.
    EXPECT_NEAR (p.getSaturation(), std::min (1.1f * (255 - 0x3b) / 255.0f, 1.0f), 0.02f);
    const auto g = red.getPixelAt (1, 0); // grey stays grey, darker, same alpha
    EXPECT_EQ (g.getAlpha(), 0x80);
    EXPECT_NEAR (g.getSaturation(), 0.0f, 0.02f);
    // Grey brightness is 0x80 / 255 = 0.502, scaled by 0.92 to about 0.462, with saturation still
    // 0.
    EXPECT_NEAR (g.getBrightness(), 0.92f * 0x80 / 255.0f, 0.02f);
}

TEST (Resources, FontOfHeightAndWeight)
{
    // false picks the medium face; the font must carry the same typeface pointer that getTypeface
    // returns.
    const auto medium = qcui::getFont (13.5f, false);
    EXPECT_FLOAT_EQ (medium.getHeight(), 13.5f);
    EXPECT_EQ (medium.getTypefaceName(), "JetBrains Mono");
    EXPECT_EQ (medium.getTypefacePtr(), qcui::getTypeface (false));
    ASSERT_NE (qcui::getTypeface (false), nullptr);
    EXPECT_TRUE (qcui::getTypeface (false)->getStyle().containsIgnoreCase ("Medium"));

    const auto bold = qcui::getFont (12.0f, true);
    EXPECT_FLOAT_EQ (bold.getHeight(), 12.0f);
    EXPECT_EQ (bold.getTypefacePtr(), qcui::getTypeface (true));
    EXPECT_TRUE (qcui::getTypeface (true)->getStyle().containsIgnoreCase ("Bold"));
    // getTypeface returns a reference to one kept pointer, so its address does not change between
    // calls.
    EXPECT_EQ (&qcui::getTypeface (true), &qcui::getTypeface (true));
    // the look-and-feel picks the typeface by the font's bold flag
    EXPECT_TRUE (bold.isBold());
    EXPECT_FALSE (medium.isBold());

    // without the typeface: the default monospaced font of that height and weight
    const auto fallback = qcui::makeFont (nullptr, 13.5f, false);
    EXPECT_EQ (fallback.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_FLOAT_EQ (fallback.getHeight(), 13.5f);
    EXPECT_FALSE (fallback.isBold());
    EXPECT_TRUE (qcui::makeFont (nullptr, 10.0f, true).isBold());

    // loadTypeface gives nullptr for an unknown id, for a null id, and for an embedded resource
    // that is not a font.
    EXPECT_EQ (qcui::loadTypeface ("no_such_font_ttf"), nullptr);
    EXPECT_EQ (qcui::loadTypeface (nullptr), nullptr);
    EXPECT_EQ (qcui::loadTypeface ("zubo_logo_sphere_svg"), nullptr); // not a font
}

TEST (Resources, LogoRasterisedOncePerTint)
{
    qcui::LogoCache cache;
    const auto cream = qcui::Palette::labelCream;
    const auto& first = cache.imageFor (cream);
    cache.imageFor (cream);
    EXPECT_EQ (cache.renderCount, 1);
    // The raster is 256 by 256.
    ASSERT_EQ (first.getWidth(), 256);
    ASSERT_EQ (first.getHeight(), 256);

    // the shape is drawn in the tint, on transparency
    int opaque = 0, clear = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            const auto c = first.getPixelAt (x, y);
            // Fully opaque pixels must match the tint within 2 per channel, and fully clear pixels
            // are counted; edge pixels in between are ignored.
            if (c.getAlpha() == 255)
            {
                ++opaque;
                EXPECT_NEAR (c.getRed(), cream.getRed(), 2);
                EXPECT_NEAR (c.getGreen(), cream.getGreen(), 2);
                EXPECT_NEAR (c.getBlue(), cream.getBlue(), 2);
            }
            else if (c.getAlpha() == 0)
                ++clear;
        }
    // More than 10000 of each among the 65536 pixels, so the picture is neither blank nor a filled
    // square.
    EXPECT_GT (opaque, 10000);
    EXPECT_GT (clear, 10000);

    cache.imageFor (qcui::Palette::alarmRed);
    EXPECT_EQ (cache.renderCount, 2);
    // The cache keeps only the last tint it drew: cream, then red, then cream again brings
    // renderCount to 3.
    cache.imageFor (cream);
    EXPECT_EQ (cache.renderCount, 3);

    // drawLogo puts it into the area, centred
    juce::Image target (juce::Image::ARGB, 64, 32, true);
    {
        juce::Graphics g (target);
        // The largest centred square in a 64 by 32 area runs from x = 16 to 48, so x = 4 lies
        // outside it.
        qcui::drawLogo (g, { 0.0f, 0.0f, 64.0f, 32.0f }, cream);
    }
    EXPECT_EQ (target.getPixelAt (4, 16).getAlpha(), 0);    // outside the centred square
    EXPECT_GT (target.getPixelAt (30, 18).getAlpha(), 0);   // on the sphere
}

// Fonts choose their typeface by family and style, whatever name the platform's loader gives a
// face read from memory; the glyphs must still be the embedded files' own.
TEST (Resources, EmbeddedFacesKeepTheirNamesAndGlyphs)
{
    struct Case { const char* id; const char* style; };
    for (const auto& c : { Case { "JetBrainsMonoMedium_ttf", "Medium" }, Case { "JetBrainsMonoBold_ttf", "Bold" } })
    {
        SCOPED_TRACE (c.id);
        int size = 0;
        const char* data = BinaryData::getNamedResource (c.id, size);
        ASSERT_NE (data, nullptr);
        // readFontFileNames takes the family and style from the file bytes, not from the name the
        // platform loader gives the face.
        const auto names = qcui::readFontFileNames (data, (size_t) size);
        EXPECT_EQ (names.family, "JetBrains Mono");
        EXPECT_EQ (names.style, c.style);

        const auto typeface = qcui::loadTypeface (c.id);
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), "JetBrains Mono");
        // The loaded typeface must report the file's own family and style.
        EXPECT_EQ (typeface->getStyle(), c.style);
        // A monospaced face: a stand-in font would give these different widths.
        EXPECT_GT (typeface->getStringWidth ("W"), 0.0f);
        // In a monospaced face i and W advance equally; the positive width of W stops two zero
        // widths from passing.
        EXPECT_FLOAT_EQ (typeface->getStringWidth ("i"), typeface->getStringWidth ("W"));
        juce::Path outline;
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        // Q must map to one glyph with a non-empty outline.
        typeface->getGlyphPositions ("Q", glyphs, offsets);
        ASSERT_EQ (glyphs.size(), 1);
        EXPECT_TRUE (typeface->getOutlineForGlyph (glyphs[0], outline));
        EXPECT_FALSE (outline.isEmpty());
    }

    // The two weights draw different outlines.
    const auto area = [] (const juce::Typeface::Ptr& t)
    {
        // Draws a 48-pixel l into a one-channel image and sums its alpha as a measure of ink.
        juce::Image image (juce::Image::SingleChannel, 64, 64, true);
        {
            juce::Graphics g (image);
            g.setFont (juce::Font (t).withHeight (48.0f));
            g.drawSingleLineText ("l", 8, 48);
        }
        int ink = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                ink += image.getPixelAt (x, y).getAlpha();
        return ink;
    };
    // Bold must lay down at least 10 % more ink than medium; the integer product * 11 / 10 gives
    // that threshold.
    EXPECT_GT (area (qcui::getTypeface (true)), area (qcui::getTypeface (false)) * 11 / 10);

    const char garbage[] = "not a font file at all";
    // Bytes that are not a font, and a null pointer with size 0, both give an empty family.
    EXPECT_TRUE (qcui::readFontFileNames (garbage, sizeof (garbage)).family.isEmpty());
    EXPECT_TRUE (qcui::readFontFileNames (nullptr, 0).family.isEmpty());
}
