#include "widgets/LayeredStroke.h"
#include "widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct Difference
{
    double mean = 0.0; // per channel, in 8-bit levels
    int bigger = 0;    // pixels with a channel more than 48 levels apart
    int pixels = 0;
};

Difference compare (const juce::Image& a, const juce::Image& b)
{
    Difference d;
    double sum = 0.0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            // Premultiplied, as stored: a faint pixel's colour is noise.
            const auto p = a.getPixelAt (x, y).getPixelARGB(), q = b.getPixelAt (x, y).getPixelARGB();
            const int da = std::abs ((int) p.getAlpha() - (int) q.getAlpha());
            const int dr = std::abs ((int) p.getRed() - (int) q.getRed());
            const int dg = std::abs ((int) p.getGreen() - (int) q.getGreen());
            const int db = std::abs ((int) p.getBlue() - (int) q.getBlue());
            sum += da + dr + dg + db;
            d.bigger += std::max ({ da, dr, dg, db }) > 48;
        }
    d.pixels = a.getWidth() * a.getHeight();
    d.mean = sum / (4.0 * d.pixels);
    return d;
}

// A response-like line, points 0.8 px apart: gentle slopes, then (when spiky)
// spikes that swing across many rows from one point to the next.
std::vector<juce::Point<float>> responseLine (float scale, float yLow, float yHigh, bool spiky)
{
    std::vector<juce::Point<float>> points;
    for (int i = 0; i < 240; ++i)
    {
        const float x = (10.0f + 0.8f * (float) i) * scale;
        const bool spike = spiky && i >= 80;
        const float wave = ! spike ? std::sin ((float) i * 0.15f) : (i % 2 == 0 ? 1.0f : -0.6f * std::cos ((float) i));
        points.emplace_back (x, (0.5f * (yLow + yHigh) + 0.5f * (yLow - yHigh) * wave) * scale);
    }
    return points;
}
} // namespace

// The layered stroke must look like stroking the path once per layer with the
// framework's stroker (round joints and ends), which it stands in for. Between
// spikes a pixel apart the stroker's inner joints spill into the narrow valleys
// and fill a few pixels the exact stroke only grazes, so spikes are held to a
// looser bound.
TEST (LayeredStroke, MatchesTheFrameworkStroker)
{
    const juce::Colour green (0xff33ff66);
    struct Case
    {
        const char* name;
        float scale;
        float yLow, yHigh; // the line's swing; beyond the image it must be clipped
        bool spiky;
        double meanBelow;     // mean difference per channel, 8-bit levels
        double fewerBigThan;  // share of pixels with a channel more than 48 levels off
    };
    const Case cases[] = {
        { "smooth-x1", 1.0f, 90.0f, 20.0f, false, 0.5, 1.0e-9 },
        { "smooth-x2", 2.0f, 90.0f, 20.0f, false, 0.5, 1.0e-9 },
        { "smooth-x1.37", 1.37f, 90.0f, 20.0f, false, 0.5, 1.0e-9 },
        { "beyond-the-edges", 1.0f, 400.0f, -300.0f, false, 0.5, 1.0e-9 },
        { "spiky-x1", 1.0f, 90.0f, 20.0f, true, 2.0, 0.01 },
        { "spiky-x2", 2.0f, 90.0f, 20.0f, true, 1.0, 0.01 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto points = responseLine (c.scale, c.yLow, c.yHigh, c.spiky);
        const qcui::StrokeLayer layers[] = { { 7.0f * c.scale, green.withAlpha (0.1f) },
                                             { 3.6f * c.scale, green.withAlpha (0.28f) },
                                             { 1.6f * c.scale, green.brighter (0.4f) } };

        const int w = juce::roundToInt (220.0f * c.scale), h = juce::roundToInt (110.0f * c.scale);
        juce::Image expected (juce::Image::ARGB, w, h, true), painted (juce::Image::ARGB, w, h, true);
        {
            juce::Path path;
            path.startNewSubPath (points.front());
            for (size_t i = 1; i < points.size(); ++i)
                path.lineTo (points[i]);
            juce::Graphics g (expected);
            for (const auto& layer : layers)
            {
                g.setColour (layer.colour);
                g.strokePath (path, juce::PathStrokeType (layer.width, juce::PathStrokeType::curved,
                                                          juce::PathStrokeType::rounded));
            }
        }
        qcui::paintLayeredStroke (painted, points, layers, 3);
        qcwidgettest::savePng (painted, juce::String ("layered-stroke-") + c.name + ".png");

        const auto d = compare (expected, painted);
        EXPECT_LT (d.mean, c.meanBelow);
        EXPECT_LE (d.bigger, c.fewerBigThan * d.pixels);
    }
}

TEST (LayeredStroke, FewerThanTwoPointsPaintNothing)
{
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    const qcui::StrokeLayer layer { 4.0f, juce::Colours::white };
    qcui::paintLayeredStroke (image, {}, &layer, 1);
    qcui::paintLayeredStroke (image, { { 20.0f, 20.0f } }, &layer, 1);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
}
