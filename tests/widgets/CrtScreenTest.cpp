#include "widgets/CombResponse.h"
#include "widgets/CrtScreen.h"
#include "widgets/ScreenPlot.h"
#include "widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qcui
{
struct CrtScreenTestAccess
{
    static std::vector<float>& response (CrtScreen& s) { return s.response; }
    static const std::vector<float>& oldResponse (const CrtScreen& s) { return s.oldResponse; }
    static bool dirty (const CrtScreen& s) { return s.dirty; }
};
} // namespace qcui

using Access = qcui::CrtScreenTestAccess;

namespace
{
// The strongest value of one channel (0 red, 1 green, 2 blue) in a small square
// around a point in component coordinates of an image painted at `scale`.
// Strokes are antialiased, so a square finds them where one pixel could miss.
int channelNear (const juce::Image& image, float scale, float x, float y, int channel, int radius = 1)
{
    const int cx = (int) std::floor (x * scale), cy = (int) std::floor (y * scale);
    int best = 0;
    for (int py = cy - radius; py <= cy + radius; ++py)
        for (int px = cx - radius; px <= cx + radius; ++px)
        {
            if (px < 0 || py < 0 || px >= image.getWidth() || py >= image.getHeight())
                continue;
            const auto c = image.getPixelAt (px, py);
            best = std::max (best, (int) (channel == 0 ? c.getRed() : (channel == 1 ? c.getGreen() : c.getBlue())));
        }
    return best;
}

constexpr int screenWidth = 565, screenHeight = 200; // the editor's size of the screen

// A time at which the scan bar has just wrapped off the top, so it lies over nothing.
constexpr double paintTime = 13.0;

CombSettings still()
{
    CombSettings s;
    s.drift = 0.0f;
    return s;
}

std::vector<float> expectedResponse (const CombSettings& s, double rate, double seconds)
{
    std::vector<float> levels;
    qcui::computeCombResponse (s, rate, seconds, levels);
    return levels;
}

// A response that no computation produces, to see whether one ran.
void poison (qcui::CrtScreen& screen)
{
    Access::response (screen).assign ((size_t) qcui::responsePointCount, 123.0f);
}

bool poisoned (qcui::CrtScreen& screen)
{
    const auto& r = Access::response (screen);
    return ! r.empty() && r.front() == 123.0f;
}

struct Screen
{
    Screen()
    {
        screen.setBounds (0, 0, screenWidth, screenHeight);
        screen.infoRightInset = 148.0f;
        screen.setInfo ("110.0 HZ  6 VOICES  FB 85%", "COMB 1  SPECIMEN 00001", "");
    }
    qcui::CrtScreen screen;
    qcui::ScreenPlot plot { (float) screenWidth, (float) screenHeight };
};
} // namespace

TEST (CrtScreen, RecomputesOnlyWhenTheResponseCanHaveMoved)
{
    struct Case
    {
        const char* name;
        float drift;
        double newRate;
        bool changeSettings;
        bool recomputes;
    };
    const Case cases[] = {
        { "unchanged, drift 0: repaint only", 0.0f, 48000.0, false, false },
        { "rate moved by 0.5: ignored", 0.0f, 48000.5, false, false },
        { "rate moved by 0.6", 0.0f, 48000.6, false, true },
        { "one byte of the settings changed", 0.0f, 48000.0, true, true },
        { "drift above 0: the loops move with time", 0.2f, 48000.0, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Screen f;
        auto s = still();
        s.drift = c.drift;
        f.screen.setSettings (s, 48000.0);
        f.screen.setTime (1.0);
        ASSERT_FALSE (Access::dirty (f.screen));
        ASSERT_EQ (Access::response (f.screen), expectedResponse (s, 48000.0, 1.0));

        if (c.changeSettings)
        {
            s.voicing[47] = 0.999f;
        }
        f.screen.setSettings (s, c.newRate);
        EXPECT_EQ (Access::dirty (f.screen), c.changeSettings || std::abs (c.newRate - 48000.0) > 0.5);

        poison (f.screen);
        f.screen.setTime (2.0);
        EXPECT_EQ (! poisoned (f.screen), c.recomputes);
        EXPECT_FALSE (Access::dirty (f.screen));
        if (c.recomputes)
        {
            EXPECT_EQ (Access::response (f.screen), expectedResponse (s, c.newRate, 2.0));
        }
    }
}

TEST (CrtScreen, SweepBeforeAnyTimeComputesTheOldCurveFirst)
{
    Screen f;
    EXPECT_TRUE (Access::response (f.screen).empty());
    f.screen.beginSweep();
    EXPECT_EQ (Access::oldResponse (f.screen), expectedResponse (CombSettings(), 48000.0, 0.0));
    EXPECT_EQ (Access::response (f.screen), Access::oldResponse (f.screen));
    EXPECT_TRUE (Access::dirty (f.screen)); // left as it was
}

TEST (CrtScreen, SweepHoldsThenDrawsLeftToRightWithAShortFlash)
{
    struct Case { double elapsed; float reveal, flash; };
    const Case cases[] = {
        { -0.01, 1.0f, 0.0f },     // before the sweep: nothing runs
        { 0.0, 0.0f, 1.0f },       // old curve only, full noise
        { 0.15, 0.0f, 0.5f },      // still holding
        { 0.22, 0.0f, 0.2667f },   // drawing starts while the noise fades
        { 0.3, 0.0964f, 0.0f },
        { 0.635, 0.5f, 0.0f },
        { 1.0499, 0.99988f, 0.0f },
        { 1.05, 1.0f, 0.0f },      // over
        { 5.0, 1.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        const auto sweep = qcui::CrtScreen::sweepAt (c.elapsed);
        EXPECT_NEAR (sweep.reveal, c.reveal, 1e-3f) << c.elapsed;
        EXPECT_NEAR (sweep.flash, c.flash, 1e-3f) << c.elapsed;
    }
}

// Each layer leaves pixels that only it can leave: the grid, the settled curve,
// the dimmed old curve with the new one drawn over it part way, the voicing
// overlay, the texts and the bypass plate. Painted at scale 1 and 2, each
// compared with the same screen showing a curve that lies flat on the bottom.
TEST (CrtScreen, PaintsItsLayersAtEveryScale)
{
    auto before = still();
    auto after = still();
    after.freq = 700.0f;
    after.density = 3;
    after.feedback = 0.7f;
    for (size_t k = 18; k < 30; ++k)
        after.voicing[k] = 0.3f;
    auto silent = still();
    silent.voicing.fill (0.0f);

    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto suffix = "-x" + juce::String ((int) scale);
        const auto paint = [scale] (const CombSettings& s, bool bypassed = false, bool voicing = false)
        {
            Screen f;
            if (voicing)
                f.screen.setInfo ("700.0 HZ  3 VOICES  FB 70%", "COMB 2  SPECIMEN 04711", "GRIT 40%  THIN 25%  TILT -20%");
            f.screen.setSettings (s, 48000.0);
            f.screen.bypassed = bypassed;
            f.screen.showVoicing = voicing;
            f.screen.setTime (paintTime);
            return qcwidgettest::paintAtScale (f.screen, scale);
        };
        const auto green = [scale] (const juce::Image& im, float x, float y) { return channelNear (im, scale, x, y, 1); };
        const qcui::ScreenPlot plot ((float) screenWidth, (float) screenHeight);
        const auto levels = expectedResponse (before, 48000.0, paintTime);
        const auto newLevels = expectedResponse (after, 48000.0, paintTime);
        const auto at = [&] (const std::vector<float>& values, int j)
        {
            return juce::Point<float> (plot.pointX (j, qcui::responsePointCount), plot.levelToY (values[(size_t) j]));
        };

        const auto blank = paint (silent);
        const auto image = paint (before);
        qcwidgettest::savePng (image, "crt-screen-settled" + suffix + ".png");
        ASSERT_EQ (image.getWidth(), (int) (screenWidth * scale));

        // Grid: the 1 kHz line above the curve's reach, against the plain screen beside it.
        const float kiloX = (float) (int) plot.frequencyToX (1000.0) + 0.5f;
        EXPECT_GT (green (blank, kiloX, plot.y + 6.0f), green (blank, kiloX + 5.0f, plot.y + 6.0f) + 8);

        // Curve: bright on its line, where the blank screen is dark.
        const auto c = at (levels, 200);
        const int curveGreen = green (image, c.x, c.y);
        EXPECT_GT (curveGreen, 180);
        EXPECT_LT (green (blank, c.x, c.y), 100);

        // Texts: the title in the header strip.
        int title = 0;
        for (float x = 16.0f; x < 120.0f; x += 1.0f)
            title = std::max (title, green (image, x, 14.0f));
        EXPECT_GT (title, 150);

        // Sweep 0.6 s in: the old curve dimmed all the way, the new one drawn to
        // 46 % of the width only.
        Screen sweeping;
        sweeping.screen.setSettings (before, 48000.0);
        sweeping.screen.setTime (paintTime - 0.6);
        sweeping.screen.beginSweep();
        sweeping.screen.setSettings (after, 48000.0);
        sweeping.screen.setTime (paintTime);
        const auto sweepImage = qcwidgettest::paintAtScale (sweeping.screen, scale);
        qcwidgettest::savePng (sweepImage, "crt-screen-sweep" + suffix + ".png");

        int late = 430; // past the sweep's front, where the two curves lie far apart
        for (int k = 430; k < 620; ++k)
            if (std::abs (newLevels[(size_t) k] - levels[(size_t) k]) > std::abs (newLevels[(size_t) late] - levels[(size_t) late]))
                late = k;
        ASSERT_GT (std::abs (newLevels[(size_t) late] - levels[(size_t) late]), 6.0f);
        const auto old = at (levels, late);
        const int dimmed = green (sweepImage, old.x, old.y);
        EXPECT_LT (dimmed, green (image, old.x, old.y) - 60);
        EXPECT_GT (dimmed, green (blank, old.x, old.y) + 15);
        const auto notYet = at (newLevels, late);
        EXPECT_LT (green (sweepImage, notYet.x, notYet.y), green (blank, notYet.x, notYet.y) + 50);

        const auto drawnNew = at (newLevels, 150); // behind the front: the new curve at full strength
        EXPECT_GT (green (sweepImage, drawnNew.x, drawnNew.y), 170);

        // Right as a sweep begins: flash noise across the screen, even where
        // nothing else is drawn.
        Screen starting;
        starting.screen.setSettings (before, 48000.0);
        starting.screen.setTime (paintTime);
        starting.screen.beginSweep();
        starting.screen.setTime (paintTime);
        const auto startImage = qcwidgettest::paintAtScale (starting.screen, scale);
        qcwidgettest::savePng (startImage, "crt-screen-sweep-start" + suffix + ".png");
        int noise = 0;
        for (float y = plot.bottom - 20.0f; y < plot.bottom - 2.0f; y += 1.0f)
            for (float x = plot.x + 4.0f; x < plot.x + plot.w - 4.0f; x += 1.0f)
                noise += channelNear (startImage, scale, x, y, 1, 0) > channelNear (blank, scale, x, y, 1, 0) + 30 ? 1 : 0;
        EXPECT_GT (noise, 20);

        // Voicing overlay in DRAW mode: whitish dashes, bluer than the curve, on
        // the 0.3 level over the lowered bands.
        const auto withVoicing = paint (after, false, true);
        qcwidgettest::savePng (withVoicing, "crt-screen-voicing" + suffix + ".png");
        const auto withoutVoicing = paint (after);
        const float lowered = plot.bottom + (plot.zeroDbY - plot.bottom) * 0.3f;
        int blueGain = 0;
        for (float x = plot.x + plot.w * 20.0f / 47.0f; x < plot.x + plot.w * 27.0f / 47.0f; x += 1.0f)
            blueGain = std::max (blueGain, channelNear (withVoicing, scale, x, lowered, 2) - channelNear (withoutVoicing, scale, x, lowered, 2));
        EXPECT_GT (blueGain, 60);

        // Bypass: the hazard plate in the middle, red over green; the curve
        // still shows, darkened.
        const auto bypassImage = paint (before, true);
        const auto bypassBlank = paint (silent, true);
        qcwidgettest::savePng (bypassImage, "crt-screen-bypass" + suffix + ".png");
        const float bandTop = (screenHeight - 104.0f) / 2.0f;
        const float plateX = (screenWidth - 360.0f) / 2.0f;
        const auto outline = bypassImage.getPixelAt ((int) (plateX * scale), (int) ((bandTop + 50.0f) * scale));
        EXPECT_GT (outline.getRed(), 150);
        EXPECT_GT (outline.getRed(), outline.getGreen() + 60);
        int stripes = 0;
        for (int x = 0; x < (int) (plateX * scale) - 10; ++x)
        {
            const auto p = bypassImage.getPixelAt (x, (int) ((bandTop + 52.0f) * scale));
            stripes += p.getRed() > p.getGreen() + 20 ? 1 : 0;
        }
        EXPECT_GT (stripes, (int) (10 * scale));
        const auto left = at (levels, 30); // beside the plate
        const int darkened = green (bypassImage, left.x, left.y);
        EXPECT_LT (darkened, green (image, left.x, left.y) - 60);
        EXPECT_GT (darkened, green (bypassBlank, left.x, left.y) + 10);
    }
}

// Drawing at scale 2 builds its images at scale 2: thin lines stay one design
// pixel (two device pixels) wide instead of being stretched from scale 1.
TEST (CrtScreen, CachedLayersFollowTheDisplayScale)
{
    Screen f;
    f.screen.setSettings (still(), 48000.0);
    f.screen.setTime (paintTime);
    (void) qcwidgettest::paintAtScale (f.screen, 1.0f);
    const auto image = qcwidgettest::paintAtScale (f.screen, 2.0f);

    const int lineX = 2 * (int) f.plot.frequencyToX (1000.0);
    const int y = (int) (2.0f * (f.plot.y + 6.0f));
    const auto on = image.getPixelAt (lineX, y).getGreen(), next = image.getPixelAt (lineX + 1, y).getGreen();
    const auto off = image.getPixelAt (lineX + 2, y).getGreen(), before = image.getPixelAt (lineX - 1, y).getGreen();
    EXPECT_NEAR (on, next, 2);
    EXPECT_GT (on, off + 8);
    EXPECT_GT (on, before + 8);
}

// A screen too small for its plot, or of no size at all, still paints.
TEST (CrtScreen, PaintsAtAnySize)
{
    for (auto [w, h] : { std::pair { 0, 0 }, std::pair { 20, 30 }, std::pair { 600, 40 } })
    {
        qcui::CrtScreen screen;
        screen.setBounds (0, 0, w, h);
        screen.bypassed = true;
        screen.showVoicing = true;
        screen.setInfo ("A", "B", "C");
        screen.setTime (1.0);
        screen.beginSweep();
        screen.setTime (1.5);
        const auto image = qcwidgettest::paintAtScale (screen, 2.0f);
        EXPECT_EQ (image.getWidth(), 2 * w);
    }
}

// A sweep started during another dims the curve that the first one was
// drawing, not the one before it: the screen looks just like one that only saw
// the second sweep.
TEST (CrtScreen, ASecondSweepDimsTheCurveTheFirstDrew)
{
    auto first = still(), second = still(), third = still();
    second.density = 3;
    third.feedback = 0.5f;

    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        Screen both, fresh;
        both.screen.setSettings (first, 48000.0);
        both.screen.setTime (paintTime);
        both.screen.beginSweep();
        both.screen.setSettings (second, 48000.0);
        both.screen.setTime (paintTime + 0.5);
        (void) qcwidgettest::paintAtScale (both.screen, scale);

        fresh.screen.setSettings (second, 48000.0);
        fresh.screen.setTime (paintTime + 0.5);

        for (auto* f : { &both, &fresh })
        {
            f->screen.beginSweep(); // the first sweep is still running
            f->screen.setSettings (third, 48000.0);
            f->screen.setTime (paintTime + 1.1); // past the flash, whose noise is random
        }

        const auto a = qcwidgettest::paintAtScale (both.screen, scale);
        const auto b = qcwidgettest::paintAtScale (fresh.screen, scale);
        int differing = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                differing += a.getPixelAt (x, y) != b.getPixelAt (x, y);
        EXPECT_EQ (differing, 0);
    }
}

// A mutation line too long for its room is shrunk and then cut off where the
// controls over the screen's top right corner begin; it never runs under them.
TEST (CrtScreen, ALongMutationLineStaysOutOfTheControlsCorner)
{
    const auto longLine = juce::String::repeatedString ("GRIT 40%  THIN 25%  TILT -20%  ", 6);
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto paintWith = [scale] (const juce::String& mutation)
        {
            Screen f;
            f.screen.setInfo ("110.0 HZ  6 VOICES  FB 85%", "COMB 1  SPECIMEN 00001", mutation);
            f.screen.setSettings (still(), 48000.0);
            f.screen.setTime (paintTime);
            return qcwidgettest::paintAtScale (f.screen, scale);
        };
        const auto withLine = paintWith (longLine), without = paintWith ({});
        const qcui::ScreenPlot plot ((float) screenWidth, (float) screenHeight);
        const int corner = (int) std::ceil ((plot.x + plot.w - 148.0f) * scale);

        int inside = 0, beyond = 0;
        for (int y = (int) (plot.y * scale); y < (int) ((plot.y + 17.0f) * scale); ++y)
            for (int x = (int) (plot.x * scale); x < withLine.getWidth(); ++x)
                if (withLine.getPixelAt (x, y) != without.getPixelAt (x, y))
                    ++(x < corner ? inside : beyond);
        EXPECT_GT (inside, 100);
        EXPECT_EQ (beyond, 0);
    }
}

TEST (CrtScreen, ALongFrequencyLineStaysRightOfTheHeaderKeys)
{
    const juce::String longLine ("9994.9 HZ  KBD --  x16  FB -100  9994.9 HZ  KBD --");
    const float keysEnd = 414.0f; // the header's screen keys end left of this
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto paintWith = [scale, keysEnd] (const juce::String& frequency)
        {
            Screen f;
            f.screen.infoLeftInset = keysEnd;
            f.screen.setInfo (frequency, "COMB 1  SPECIMEN 00001", "");
            f.screen.setSettings (still(), 48000.0);
            f.screen.setTime (paintTime);
            return qcwidgettest::paintAtScale (f.screen, scale);
        };
        const auto withLine = paintWith (longLine), without = paintWith ({});
        const int limit = (int) std::floor (keysEnd * scale);

        int right = 0, left = 0;
        for (int y = (int) (4.0f * scale); y < (int) (24.0f * scale); ++y)
            for (int x = 0; x < withLine.getWidth(); ++x)
                if (withLine.getPixelAt (x, y) != without.getPixelAt (x, y))
                    ++(x < limit ? left : right);
        EXPECT_GT (right, 100);
        EXPECT_EQ (left, 0);
    }
}

namespace
{
// Keeps the areas that repaint requests ask for, instead of painting.
struct RepaintRecorder final : juce::CachedComponentImage
{
    explicit RepaintRecorder (juce::RectangleList<int>& list) : asked (list) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { asked.add ({ 0, 0, 1 << 16, 1 << 16 }); return true; }
    bool invalidate (const juce::Rectangle<int>& area) override { asked.add (area); return true; }
    void releaseResources() override {}
    juce::RectangleList<int>& asked;
};

float flickerAt (double t) { return (float) (0.93 + 0.07 * std::sin (47.0 * t) * std::sin (13.0 * t)); }
} // namespace

// One tick of a settled screen repaints every pixel that the tick changes (the flickering
// curve and texts, the scan bar, a text that changed), and leaves the header row between its
// two texts, where the editor's screen keys lie, alone. The faint lower fill under the curve
// is repainted where its flicker has moved it far enough to show.
TEST (CrtScreen, ASettledTickRepaintsWhatItChangesAndNotTheKeysRow)
{
    struct Case
    {
        float scale;
        const char* frequencyLine; // the next tick's, or null for the same
        const char* mutationLine;
    };
    const Case cases[] { { 1.0f, nullptr, nullptr },
                         { 1.75f, nullptr, nullptr },
                         { 1.0f, "112 HZ  6 VOICES  FB 85%", nullptr },
                         { 1.75f, "9.99 KHZ  16 VOICES  FB -100%", "MUTATION: GRIT  THIN" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.scale) + " " + (c.frequencyLine != nullptr ? c.frequencyLine : "same texts"));
        Screen f;
        f.screen.setVisible (true);
        f.screen.setSettings (still(), 48000.0);
        // Two ticks between which the flicker moves the most, the scan bar still high.
        double t1 = paintTime + 0.05;
        for (double t = paintTime + 0.05; t < paintTime + 0.2; t += 0.001)
            if (std::abs (flickerAt (t + 1.0 / 30.0) - flickerAt (t)) > std::abs (flickerAt (t1 + 1.0 / 30.0) - flickerAt (t1)))
                t1 = t;
        const double t2 = t1 + 1.0 / 30.0;

        f.screen.setTime (t1);
        const auto before = qcwidgettest::paintAtScale (f.screen, c.scale);
        juce::RectangleList<int> asked;
        f.screen.setCachedComponentImage (new RepaintRecorder (asked));
        asked.clear(); // setting the recorder asks for a whole repaint
        if (c.frequencyLine != nullptr)
            f.screen.setInfo (c.frequencyLine, "COMB 1  SPECIMEN 00001", c.mutationLine != nullptr ? c.mutationLine : "");
        f.screen.setTime (t2);
        f.screen.setCachedComponentImage (nullptr);
        const auto after = qcwidgettest::paintAtScale (f.screen, c.scale);

        juce::RectangleList<int> device;
        for (const auto& r : asked)
            device.add ((r.toFloat() * c.scale).getSmallestIntegerContainer());
        int changed = 0, outside = 0;
        for (int y = 0; y < after.getHeight(); ++y)
            for (int x = 0; x < after.getWidth(); ++x)
            {
                const auto a = before.getPixelAt (x, y), b = after.getPixelAt (x, y);
                const int d = std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                          std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
                changed += d > 0 ? 1 : 0;
                outside += d > 2 && ! device.containsPoint (x, y) ? 1 : 0;
            }
        EXPECT_GT (changed, 1000);
        EXPECT_EQ (outside, 0);
        EXPECT_TRUE (asked.containsPoint (30, 14));               // "COMB RESPONSE"
        EXPECT_TRUE (asked.containsPoint (screenWidth - 30, 14)); // the frequency line
        EXPECT_FALSE (asked.containsPoint (screenWidth / 2, 14)); // between them
    }
}

// What a window shows after many ticks in which only the asked regions were painted stays
// the screen's whole picture: the curve's flicker, the scan bar's travel, texts that change.
TEST (CrtScreen, RegionRepaintsKeepTheWholePictureOverManyTicks)
{
    for (float scale : { 1.0f, 1.75f })
    {
        SCOPED_TRACE (scale);
        Screen f;
        f.screen.setVisible (true);
        f.screen.setSettings (still(), 48000.0);
        double t = paintTime + 0.5;
        f.screen.setTime (t);
        auto shown = qcwidgettest::paintAtScale (f.screen, scale);
        int worst = 0;
        for (int tick = 0; tick < 45; ++tick)
        {
            juce::RectangleList<int> asked;
            f.screen.setCachedComponentImage (new RepaintRecorder (asked));
            asked.clear();
            t += 1.0 / 30.0;
            if (tick == 15)
                f.screen.setInfo ("112 HZ  6 VOICES  FB 85%", "COMB 1  SPECIMEN 00001", "MUTATION: GRIT  THIN");
            if (tick == 30)
                f.screen.setInfo ("9.99 KHZ  16 VOICES  FB -100%", "COMB 2 (OFF)  SPECIMEN 00047", "");
            f.screen.setTime (t);
            f.screen.setCachedComponentImage (nullptr);
            const auto whole = qcwidgettest::paintAtScale (f.screen, scale);
            juce::RectangleList<int> device;
            for (const auto& r : asked)
                device.add ((r.toFloat() * scale).getSmallestIntegerContainer().getIntersection (whole.getBounds()));
            for (const auto& area : device)
                for (int y = area.getY(); y < area.getBottom(); ++y)
                    for (int x = area.getX(); x < area.getRight(); ++x)
                        shown.setPixelAt (x, y, whole.getPixelAt (x, y));
            for (int y = 0; y < whole.getHeight(); ++y)
                for (int x = 0; x < whole.getWidth(); ++x)
                {
                    // As composited over what lies behind: premultiplied.
                    const auto a = shown.getPixelAt (x, y).getPixelARGB(), b = whole.getPixelAt (x, y).getPixelARGB();
                    worst = std::max ({ worst, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                        std::abs (a.getBlue() - b.getBlue()) });
                }
        }
        EXPECT_LE (worst, 2);
    }
}
