/*
 * Tests the Tube widget's bubble simulation, frame timing, repaint requests, arc geometry and
 * painting by driving `tick` with absolute times in seconds and reading private state through
 * `TubeTestAccess`. Each test builds a fresh tube placed as in the editor, either on its own
 * (`TubeFixture`) or over its part of the panel background (`PaintedTube`). Frames can be swapped
 * with `setFrames`, or removed with `withoutFrames` so the tube shows its still image. Painting
 * tests render at 1x and 2x, save PNGs for a person to look at, and probe pixels at design-space
 * points. The first `tick` starts the clock and the first burst, so every test ticks once before
 * reading state.
 */
#include "widgets/Tube.h"
#include "widgets/ImageResources.h"

#include "widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace qcwidgettest;

namespace qcui
{
// Reads the tube's animation state and swaps its frame source.
struct TubeTestAccess
{
    // Returned by reference so tests can overwrite the bubble list and watch the next tick act on
    // it.
    static std::vector<Tube::Bubble>& bubbles (Tube& t) { return t.bubbles; }
    static double framePhase (const Tube& t) { return t.framePhase; }
    static int frameIndex (const Tube& t) { return t.frameIndex; }
    static double frameInterval (const Tube& t) { return t.frameInterval; }
    // A reference, so a test can force a burst on the next tick by moving this into the past, or
    // hold bursts off by moving it far ahead.
    static double& nextBurstTime (Tube& t) { return t.nextBurstTime; }
    static juce::Point<float> mouth (const Tube& t) { return t.mouthPoint (t.glass()); }
    // Depends on the tube's current `now`, so it reflects the last tick.
    static juce::Rectangle<float> specimenRect (const Tube& t) { return t.specimenRect (t.glass(), t.now); }

    // The `info` lambda returns a copy captured by value, and `scaled` is used as the frame source
    // in place of the tube's own.
    static void setFrames (Tube& t, SpecimenInfo info, std::function<juce::Image (int, int, int)> scaled)
    {
        t.frames.info = [info] { return info; };
        t.frames.scaledFrame = std::move (scaled);
    }

    // Empty timing info and null images: the shape the tests use for a tube without frames.
    static void withoutFrames (Tube& t) { setFrames (t, {}, [] (int, int, int) { return juce::Image(); }); }
};
} // namespace qcui

using qcui::TubeTestAccess;

namespace
{
// The editor's placement: tube at (925, 92), glass at (955, 125, 140, 295), i.e. (30, 33) inside the tube.
struct TubeFixture
{
    TubeFixture()
    {
        tube.setBounds (925, 92, 200, 362);
        // Given in the same coordinates as the bounds, which places the glass at (30, 33) inside
        // the tube.
        tube.glassArea = { 955, 125, 140, 295 };
    }
    qcui::Tube tube;
};

// The shipped loop's timing, without needing any pixels.
const qcui::SpecimenInfo shippedLoop { 178, 5.95, 12 };
} // namespace

// The kick envelope rises linearly from 0 at zero delay to 1 at 0.08 s (0.04 s gives 0.5), then
// falls (0.611 at 0.35 s, 0.428 at 0.5 s) to zero by 1.1 s. Negative delays give 0.
TEST (Tube, KickEnvelope)
{
    const std::pair<double, float> cases[] = {
        { -0.01, 0.0f }, { 0.0, 0.0f }, { 0.04, 0.5f }, { 0.08, 1.0f }, { 0.35, 0.611f },
        { 0.5, 0.428f }, { 1.0999, 0.0f }, { 1.1, 0.0f }, { 5.0, 0.0f },
    };
    for (auto [d, expected] : cases)
    {
        SCOPED_TRACE (d);
        // A tolerance of 0.002 lets the tabled decay values be rounded to three places.
        EXPECT_NEAR (qcui::Tube::kickEnvelope (d), expected, 0.002f);
    }
}

TEST (Tube, FirstTickBurstsFourBubblesFromTheMouthAndMovesNothing)
{
    TubeFixture f;
    // There is no earlier time to step from, so the first tick only sets the clock and bursts.
    f.tube.tick (1000.0);
    const auto& bubbles = TubeTestAccess::bubbles (f.tube);
    const auto mouth = TubeTestAccess::mouth (f.tube);
    ASSERT_EQ (bubbles.size(), 4u);
    for (const auto& b : bubbles)
    {
        EXPECT_FLOAT_EQ (b.y, mouth.y);
        EXPECT_LE (std::abs (b.x - mouth.x), 5.0f);
        EXPECT_GE (b.size, 1.5f);
        EXPECT_LE (b.size, 3.5f);
        // An age of -1 marks a bubble that has not popped; the pop test below sees it become 0.
        EXPECT_EQ (b.age, -1.0f);
    }
    EXPECT_DOUBLE_EQ (f.tube.now, 1000.0);
    // The next burst is scheduled between 3 and 9 s after the first tick.
    EXPECT_GE (TubeTestAccess::nextBurstTime (f.tube), 1003.0);
    EXPECT_LE (TubeTestAccess::nextBurstTime (f.tube), 1009.0);
}

TEST (Tube, TimeStepIsClampedAndNeverRunsBackwards)
{
    TubeFixture f;
    TubeTestAccess::withoutFrames (f.tube);
    f.tube.tick (1000.0);
    const auto before = TubeTestAccess::bubbles (f.tube);

    // One rising step: speed grows by (2·size + 5)·dt, capped at 34, and y falls by the new speed
    // times dt. For example, size 2 and speed 0 give speed 0.9 and a rise of 0.09 px at dt 0.1.
    f.tube.tick (1000.5); // a stall: moves as if 0.1 s had passed
    EXPECT_FLOAT_EQ ((float) TubeTestAccess::frameInterval (f.tube), 0.1f);
    auto after = TubeTestAccess::bubbles (f.tube);
    // Existing bubbles keep their indices, so the first `before.size()` entries compare one to
    // one.
    ASSERT_GE (after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
    {
        const auto& b = before[i];
        const float speed = std::min (b.speed + (2.0f * b.size + 5.0f) * 0.1f, 34.0f);
        EXPECT_NEAR (after[i].y, b.y - speed * 0.1f, 1e-4f);
        EXPECT_NEAR (after[i].phase, b.phase + (b.wobble + 2.0f) * 0.1f, 1e-5f);
    }

    // A backwards step gives dt 0: the clock follows, but positions and `frameInterval` keep their
    // last values.
    f.tube.tick (1000.2); // an earlier time: the clock follows, nothing moves
    EXPECT_DOUBLE_EQ (f.tube.now, 1000.2);
    const auto& again = TubeTestAccess::bubbles (f.tube);
    ASSERT_EQ (again.size(), after.size());
    for (size_t i = 0; i < after.size(); ++i)
    {
        EXPECT_EQ (again[i].y, after[i].y);
        EXPECT_EQ (again[i].x, after[i].x);
    }
    EXPECT_FLOAT_EQ ((float) TubeTestAccess::frameInterval (f.tube), 0.1f);
}

// The loop plays 178 frames in 5.95 s, about 29.9 frames a second, so at 60 Hz each frame should
// cover two ticks. `framePhase` is a multiple of 0.25 added to the loop position. It is nonzero
// only at 60 Hz and moves frame boundaries away from tick times.
TEST (Tube, FramePhaseKeepsFrameChangesBetweenSixtyHertzTicks)
{
    struct Case
    {
        double rate;
        bool nudges;
    };
    for (auto c : { Case { 60.0, true }, Case { 50.0, false }, Case { 144.0, false } })
    {
        SCOPED_TRACE (c.rate);
        TubeFixture f;
        TubeTestAccess::setFrames (f.tube, shippedLoop, [] (int, int, int) { return juce::Image(); });
        bool nudged = false;
        int lateChanges = 0, changes = 0, previous = -1;
        for (int k = 0; k < 900; ++k)
        {
            const double t = 1000.0 + k / c.rate;
            f.tube.tick (t);
            const double phase = TubeTestAccess::framePhase (f.tube);
            nudged = nudged || phase != 0.0;
            EXPECT_DOUBLE_EQ (std::fmod (phase * 4.0, 1.0), 0.0);

            // The unshifted position in frames: the fraction of the current loop times 178.
            const double p = (t / shippedLoop.loopSeconds - std::floor (t / shippedLoop.loopSeconds)) * 178.0;
            const int frame = TubeTestAccess::frameIndex (f.tube);
            EXPECT_EQ (frame, (int) std::floor (p + phase) % 178);
            // The first 31 ticks are skipped. That leaves 869 ticks, or about 434 frame changes at
            // two ticks each.
            if (k > 30 && frame != previous)
            {
                ++changes;
                const double seen = p + phase - std::floor (p + phase);
                // A change counts as late when the shifted position lies within 0.12 of a frame
                // boundary, i.e. a tick landed close to where the frame flips.
                lateChanges += (seen < 0.12 || seen > 0.88) ? 1 : 0;
            }
            previous = frame;
        }
        EXPECT_EQ (nudged, c.nudges);
        if (c.nudges)
        {
            EXPECT_NEAR (changes, 869 / 2, 10); // every frame shows for two ticks
            EXPECT_LE (lateChanges, 3);
        }
    }
}

TEST (Tube, NeverHoldsMoreThanNinetyOneBubbles)
{
    TubeFixture f;
    TubeTestAccess::withoutFrames (f.tube);
    f.tube.tick (1000.0);
    auto& bubbles = TubeTestAccess::bubbles (f.tube);
    // Starts 2 below the limit, so a four-bubble burst has to be cut to fit.
    bubbles.assign (89, qcui::Tube::Bubble { 100, 300, 2, 0, 0, 1, -1 });
    TubeTestAccess::nextBurstTime (f.tube) = 999.0;
    // With dt 0 no bubble moves or pops, so 89 + 4 capped at 91 gives exactly 91.
    f.tube.tick (1000.0); // dt 0: only the burst adds
    EXPECT_EQ (bubbles.size(), 91u);

    // A long kick pours bubbles in; the limit holds throughout.
    size_t most = 0;
    for (int k = 1; k < 600; ++k)
    {
        // Once a second the kick restarts at the current time, which keeps bubbles pouring in for
        // the whole ten seconds.
        if (k % 60 == 0)
            f.tube.kickTime = f.tube.now;
        f.tube.tick (1000.0 + k / 60.0);
        most = std::max (most, bubbles.size());
    }
    EXPECT_EQ (most, 91u);

    // Bubbles pop 3 px under the glass top, and vanish 0.3 s later.
    bubbles.assign (1, qcui::Tube::Bubble { 100, 125 - 92 + 6.5f, 3, 30, 0, 1, -1 });
    // Kick long past and bursts held off, so the single bubble is the only one that can change.
    f.tube.kickTime = -10.0;
    TubeTestAccess::nextBurstTime (f.tube) = 1e9;
    f.tube.tick (f.tube.now + 1.0 / 60.0);
    EXPECT_EQ (bubbles.front().age, 0.0f);
}

namespace
{
// The tube at the backdrop's origin, so its glass area (30, 33, 140, 295) is also in backdrop
// coordinates.
struct PaintedTube
{
    // The tube over its part of the panel background, as the editor shows it.
    struct Backdrop : juce::Component
    {
        // The background is read at twice design resolution: the tube's 200 × 362 area at (925,
        // 92) is the source rectangle 400 × 724 at (1850, 184).
        void paint (juce::Graphics& g) override
        {
            const auto& bg = qcui::backgroundImage();
            if (bg.isValid())
                g.drawImage (bg, 0, 0, getWidth(), getHeight(), 925 * 2, 92 * 2, 400, 724);
        }
    };

    PaintedTube()
    {
        backdrop.setSize (200, 362);
        backdrop.addAndMakeVisible (tube);
        tube.setBounds (0, 0, 200, 362);
        tube.glassArea = { 30, 33, 140, 295 };
    }

    Backdrop backdrop;
    qcui::Tube tube;
};

// Alpha above 200 of 255 counts as drawn solid.
bool opaque (juce::Colour c) { return c.getAlpha() > 200; }
} // namespace

TEST (TubePainting, GlassLiquidSpecimenAndArcs)
{
    struct Case
    {
        const char* name;
        bool frames;
        bool kick;
    };
    for (auto c : { Case { "frames", true, false }, Case { "still", false, false }, Case { "kick", true, true } })
    {
        for (float scale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE (juce::String (c.name) + " x" + juce::String (scale));
            PaintedTube p;
            if (! c.frames)
                TubeTestAccess::withoutFrames (p.tube);
            // Two ticks 50 ms apart, so a time step has been taken before painting.
            p.tube.tick (1000.0);
            p.tube.tick (1000.05);
            if (c.kick)
                p.tube.kickTime = p.tube.now - 0.08;

            // For example "kick-x2.png", so each case and scale gets its own file.
            const auto suffix = juce::String (c.name) + "-x" + juce::String ((int) scale) + ".png";
            savePng (paintAtScale (p.backdrop, scale), "tube-panel-" + suffix);
            auto image = paintAtScale (p.tube, scale);
            savePng (image, "tube-" + suffix);

            // The specimen's body near the middle of the glass is drawn solid.
            EXPECT_TRUE (opaque (pixelAt (image, 100, 190, scale)));
            // Glass and liquid veil the empty corners of the glass lightly; outside it nothing is drawn.
            const auto veil = pixelAt (image, 36, 320, scale);
            EXPECT_GT (veil.getAlpha(), 5);
            EXPECT_LT (veil.getAlpha(), 120);
            EXPECT_GT (veil.getGreen(), veil.getBlue());
            EXPECT_EQ (pixelAt (image, 10, 10, scale).getAlpha(), 0);
            // Electrode glow above the glass only during a kick.
            EXPECT_EQ (pixelAt (image, 100, 28, scale).getAlpha() > 30, c.kick);
        }
    }

    // The still image breathes and its tail waves: two moments differ, frames or not.
    PaintedTube a, b;
    TubeTestAccess::withoutFrames (a.tube);
    TubeTestAccess::withoutFrames (b.tube);
    a.tube.tick (1000.0);
    b.tube.tick (1001.3);
    // 1.3 s apart: without frames, the still image still changes over time at this point of its
    // tail.
    EXPECT_NE (paintAtScale (a.tube, 1.0f).getPixelAt (100, 280), paintAtScale (b.tube, 1.0f).getPixelAt (100, 280));
}

// A null or zero-width glass must hide the specimen, even with frames and during a kick.
TEST (TubePainting, EmptyGlassDrawsNoSpecimen)
{
    for (auto glass : { juce::Rectangle<float> {}, juce::Rectangle<float> (30, 33, 0, 295) })
    {
        for (bool frames : { true, false })
        {
            PaintedTube p;
            p.tube.glassArea = glass;
            if (! frames)
                TubeTestAccess::withoutFrames (p.tube);
            p.tube.tick (1000.0);
            p.tube.kickTime = p.tube.now - 0.5;
            auto image = paintAtScale (p.tube, 2.0f);
            // Pixel (200, 380) at 2x is design point (100, 190), where a normal glass shows the
            // specimen solid.
            EXPECT_EQ (image.getPixelAt (200, 380).getAlpha(), 0);
        }
    }
}

namespace
{
// Counts the repaint requests that reach a component.
struct RepaintCounter final : juce::CachedComponentImage
{
    // Set as a component's cached image, it receives that component's repaint requests and only
    // counts them.
    explicit RepaintCounter (int& n) : count (n) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++count; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
    void releaseResources() override {}
    int& count;
};
} // namespace

// The still image repaints on every one of 120 ticks. The 29.9 fps frames repaint about 60 times
// in 2 s. The kick's 1.1 s covers 66 ticks, about half of which already repaint for a frame
// change, adding about 33 plus the tick after it ends.
TEST (Tube, RepaintsFollowFrameChangesKicksOrEveryTickWithoutFrames)
{
    struct Case
    {
        const char* name;
        bool frames;
        bool kick;
        int expectedMin, expectedMax; // repaints over 120 ticks at 60 Hz
    };
    const Case cases[] = {
        { "still image: every tick", false, false, 120, 120 },
        { "frames: at frame changes", true, false, 58, 62 },
        { "frames with a kick: every tick of the kick and one after", true, true, 58 + 66 / 2, 62 + 66 / 2 + 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TubeFixture f;
        if (c.frames)
            TubeTestAccess::setFrames (f.tube, shippedLoop, [] (int, int, int) { return juce::Image(); });
        else
            TubeTestAccess::withoutFrames (f.tube);
        int repaints = 0;
        // Repaint requests only reach a visible component.
        f.tube.setVisible (true);
        // The component takes ownership of the counter.
        f.tube.setCachedComponentImage (new RepaintCounter (repaints));
        f.tube.tick (1000.0);
        // The first tick's repaint is excluded from the count.
        repaints = 0;
        if (c.kick)
            f.tube.kickTime = 1000.0;
        for (int k = 1; k <= 120; ++k)
            f.tube.tick (1000.0 + k / 60.0);
        EXPECT_GE (repaints, c.expectedMin);
        EXPECT_LE (repaints, c.expectedMax);
    }
}

// The arc runs from `a` to `b` in `segments` straight pieces. Each inner point is moved only along
// the chord's normal, by at most amplitude·sin(π·t), so the bound is 0 at both ends and peaks at
// the middle (49 px on the main arc).
TEST (Tube, ArcPathJagsAcrossTheChordAndMeetsBothElectrodes)
{
    struct Case
    {
        juce::Point<float> a, b;
        int segments;
        float amplitude;
    };
    const Case cases[] = {
        { { 60, 31 }, { 130, 330 }, 14, 49.0f }, // a main arc across the editor's glass
        { { 81, 120 }, { 40, 200 }, 6, 10.0f },  // a branch
        { { 50, 50 }, { 50, 50 }, 6, 10.0f },    // no length: stays on the point
    };
    // A fixed seed keeps the jags the same on every run.
    juce::Random random (7);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.segments);
        const auto path = qcui::Tube::arcPath (c.a, c.b, c.segments, c.amplitude, random);
        const auto d = c.b - c.a;
        // Clamped to 1 so a zero-length chord gives a zero normal instead of a division by zero;
        // its inner points must then lie on the point itself.
        const float length = juce::jmax (d.getDistanceFromOrigin(), 1.0f);
        const juce::Point<float> normal { -d.y / length, d.x / length };

        std::vector<juce::Point<float>> points;
        for (juce::Path::Iterator it (path); it.next();)
            points.push_back ({ it.x1, it.y1 });
        ASSERT_EQ (points.size(), (size_t) c.segments + 1);
        EXPECT_EQ (points.front(), c.a);
        EXPECT_EQ (points.back(), c.b);
        for (int i = 1; i < c.segments; ++i)
        {
            const float t = (float) i / (float) c.segments;
            const auto offset = points[(size_t) i] - (c.a + d * t);
            const float along = offset.x * normal.x + offset.y * normal.y;
            EXPECT_NEAR (offset.getDistanceFromOrigin(), std::abs (along), 1e-3f); // only across the chord
            EXPECT_LE (std::abs (along), c.amplitude * std::sin (juce::MathConstants<float>::pi * t) + 1e-3f);
        }
    }
}

namespace
{
// Centre of the specimen's pupil on one side of its still image: the topmost dark spot
// (the shade under the head further down is dark too).
juce::Point<float> pupilCentre (const juce::Image& image, bool leftSide)
{
    // The eye is searched for in the chosen half of the image, upper half only.
    const int w = image.getWidth(), h = image.getHeight();
    const auto dark = [&] (int x, int y)
    {
        const auto c = image.getPixelAt (x, y);
        // Dark means almost fully opaque with every channel under 110.
        return c.getAlpha() > 250 && c.getRed() < 110 && c.getGreen() < 110 && c.getBlue() < 110;
    };
    const int x0 = leftSide ? 0 : w / 2, x1 = leftSide ? w / 2 : w;
    int top = -1;
    // The first row in the upper half with a dark pixel is the top of the pupil.
    for (int y = 0; y < h / 2 && top < 0; ++y)
        for (int x = x0; x < x1 && top < 0; ++x)
            if (dark (x, y))
                top = y;
    double sx = 0, sy = 0;
    int n = 0;
    // Averages dark pixels over 16 rows from that top. With no dark pixel, `top` stays -1, the
    // scan covers rows 0 to 14 and finds nothing, and the far-off result fails the caller's x > 0
    // check.
    for (int y = std::max (top, 0); y < top + 16; ++y)
        for (int x = x0; x < x1; ++x)
            if (dark (x, y))
            {
                sx += x;
                sy += y;
                ++n;
            }
    return n > 0 ? juce::Point<float> ((float) (sx / n), (float) (sy / n)) : juce::Point<float> (-1000.0f, -1000.0f);
}
} // namespace

TEST (Tube, BubblesLeaveFromTheMouthUnderTheEyesNotFromAnEye)
{
    const auto& still = qcui::specimenImage();
    ASSERT_TRUE (still.isValid());
    const float w = (float) still.getWidth(), h = (float) still.getHeight();
    const auto leftEye = pupilCentre (still, true), rightEye = pupilCentre (still, false);
    ASSERT_GT (leftEye.x, 0.0f);
    ASSERT_GT (rightEye.x, 0.0f);
    SCOPED_TRACE ("eyes at " + leftEye.toString() + " and " + rightEye.toString());

    TubeFixture f;
    const auto s = TubeTestAccess::specimenRect (f.tube);
    const auto m = TubeTestAccess::mouth (f.tube);
    // Maps the mouth from tube coordinates into still-image pixels through the specimen rectangle:
    // its offset from the rectangle, as a fraction of the rectangle's size, times the image's
    // size.
    const juce::Point<float> mouth { (m.x - s.getX()) / s.getWidth() * w, (m.y - s.getY()) / s.getHeight() * h };

    // Between the eyes, clearly below them, well away from either, and on the body.
    EXPECT_GT (mouth.x, leftEye.x + 0.25f * (rightEye.x - leftEye.x));
    EXPECT_LT (mouth.x, rightEye.x - 0.25f * (rightEye.x - leftEye.x));
    EXPECT_GT (mouth.y, std::max (leftEye.y, rightEye.y) + 0.04f * h);
    EXPECT_LT (mouth.y, std::max (leftEye.y, rightEye.y) + 0.12f * h);
    EXPECT_GT (mouth.getDistanceFrom (leftEye), 0.2f * w);
    EXPECT_GT (mouth.getDistanceFrom (rightEye), 0.2f * w);
    // The mouth must fall on a fully opaque pixel of the specimen.
    EXPECT_EQ (still.getPixelAt ((int) mouth.x, (int) mouth.y).getAlpha(), 255);
}
