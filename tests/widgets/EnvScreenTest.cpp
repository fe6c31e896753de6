/*
 * Tests qcui::EnvScreen, an envelope editor over four 0..1 parameters held by a ParameterHost. The
 * tests check where the attack, decay-sustain and release handles sit, which handle a press picks,
 * and how drags and double-clicks write parameters inside host gestures. They also check the
 * caption and cursor, and where the live stage marker lands. EnvFixture builds the parameters and
 * the screen, and set changes values through the host. Geometry is then read back through
 * envelopePoints, handleAt and markerX, while GestureLog records each begin, value and end so that
 * whole gesture sequences can be compared.
 */
#include "widgets/EnvScreen.h"
#include "widgets/Palette.h"

#include "widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qcwidgettest;
using Events = std::vector<std::string>;
using P = juce::Point<float>;

namespace
{
// Four plain 0..1 parameters (plain = normalised), attack with a unit text.
struct EnvFixture
{
    // Registers the four parameters with the host and keeps pointers to them, which last while
    // host does. Each text function shows v * 100: index 2 (sustain) with no decimals and " %",
    // the rest with one decimal and " ms". So 0.25 reads "25.0 ms" and 0.75 reads "75 %".
    explicit EnvFixture (int width = 200, int height = 66)
    {
        const char* ids[] = { "envAttack", "envDecay", "envSustain", "envRelease" };
        const float defaults[] = { 0.1f, 0.3f, 0.6f, 0.4f };
        for (int i = 0; i < 4; ++i)
        {
            auto attributes = juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                [i] (float v, int) { return i == 2 ? juce::String (v * 100.0f, 0) + " %" : juce::String (v * 100.0f, 1) + " ms"; });
            params[(size_t) i] = &host.add (std::make_unique<juce::AudioParameterFloat> (
                juce::ParameterID { ids[i], 1 }, ids[i], juce::NormalisableRange<float> (0.0f, 1.0f), defaults[i],
                attributes));
        }
        screen = std::make_unique<qcui::EnvScreen>();
        screen->setParameters (params[0], params[1], params[2], params[3]);
        screen->setSize (width, height);
    }

    // Writes through setValueNotifyingHost, the path a host edit takes, so an attached GestureLog
    // records each write.
    void set (float a, float d, float s, float r)
    {
        const float v[] = { a, d, s, r };
        for (int i = 0; i < 4; ++i)
            params[(size_t) i]->setValueNotifyingHost (v[i]);
    }

    // Reads the normalised value through the AudioProcessorParameter interface; for these 0..1
    // ranges it equals the plain value.
    float value (int i) const { return static_cast<juce::AudioProcessorParameter*> (params[(size_t) i])->getValue(); }

    std::vector<juce::RangedAudioParameter*> all() const { return { params.begin(), params.end() }; }

    ParameterHost host;
    std::array<juce::AudioParameterFloat*, 4> params {};
    std::unique_ptr<qcui::EnvScreen> screen;
};

// Compares both coordinates within 0.01 px and tags any failure with the point's name.
void expectPoint (P actual, P expected, const char* what)
{
    SCOPED_TRACE (what);
    EXPECT_NEAR (actual.x, expected.x, 0.01f);
    EXPECT_NEAR (actual.y, expected.y, 0.01f);
}
} // namespace

// The expected points fit a plot 182 px wide. Attack, decay and release each span 0.02 to 0.27 of
// the width (3.64 px at 0, 49.14 px at 1), and the sustain hold is a fixed 0.16 (29.12 px). For
// 0.5, peak x = 9 + 3.64 + 0.5 * 45.5 = 35.39, and knee y = 58 - 0.5 * 42 = 37.
TEST (EnvScreen, HandlePositionsOnTheEditorsScreen)
{
    struct Case
    {
        float a, d, s, r;
        P peak, knee, sustainEnd, end;
    };
    const Case cases[] = {
        { 0, 0, 1, 0, { 12.64f, 16 }, { 16.28f, 16 }, { 45.4f, 16 }, { 49.04f, 58 } },
        { 1, 1, 1, 1, { 58.14f, 16 }, { 107.28f, 16 }, { 136.4f, 16 }, { 185.54f, 58 } },
        { 0.5f, 0.5f, 0.5f, 0.5f, { 35.39f, 16 }, { 61.78f, 37 }, { 90.9f, 37 }, { 117.29f, 58 } },
    };

    EnvFixture f;
    // Margins are 9 px left and right, 16 above and 8 below: 200 - 18 = 182 wide and 66 - 24 = 42
    // high.
    EXPECT_EQ (f.screen->plotArea(), juce::Rectangle<float> (9, 16, 182, 42));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.a);
        f.set (c.a, c.d, c.s, c.r);
        const auto pts = f.screen->envelopePoints();
        expectPoint (pts.start, { 9, 58 }, "start");
        expectPoint (pts.peak, c.peak, "peak");
        expectPoint (pts.knee, c.knee, "knee");
        expectPoint (pts.sustainEnd, c.sustainEnd, "sustain end");
        expectPoint (pts.end, c.end, "end");
    }

    // Empty slots read as zero.
    qcui::EnvScreen empty;
    // A screen never given parameters reads each value as zero. The knee therefore lies two
    // minimum segments right of the start (9 + 3.64 + 3.64 = 16.28), and on the bottom edge.
    empty.setSize (200, 66);
    expectPoint (empty.envelopePoints().knee, { 16.28f, 58 }, "empty knee");
}

// handleAt returns the nearest handle strictly closer than 9 px, the earlier one on a tie, else
// none.
TEST (EnvScreen, PicksTheNearestHandleWithinNinePixels)
{
    // 218 wide: plot 200 wide, so the peak sits at x 13 and the knee at 17 with attack and decay at 0.
    EnvFixture f (218, 66);
    f.set (0, 0, 1, 0);
    struct Case
    {
        P at;
        int expected;
    };
    // With attack, decay and release at 0 and sustain at 1 in a 200 px plot, the peak is (13, 16),
    // the knee (17, 16), the sustain end at x 17 + 32 = 49 and the end (53, 58). The point (13,
    // 25) is exactly 9 px from the peak, so equality is excluded.
    const Case cases[] = {
        { { 15, 16 }, qcui::EnvScreen::peakHandle }, // exactly between: the earlier one
        { { 14.5f, 16 }, qcui::EnvScreen::peakHandle },
        { { 15.5f, 16 }, qcui::EnvScreen::kneeHandle },
        { { 13, 24.9f }, qcui::EnvScreen::peakHandle },
        { { 13, 25 }, qcui::EnvScreen::none }, // 9 px away
        { { 53, 58 }, qcui::EnvScreen::endHandle },
        { { 100, 40 }, qcui::EnvScreen::none },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.at.toString());
        EXPECT_EQ (f.screen->handleAt (c.at), c.expected);
    }

    // Screens smaller than their plot have no handles and write nothing.
    for (auto size : { juce::Point<int> (10, 20), juce::Point<int> (0, 0), juce::Point<int> (200, 24) })
    {
        // Each size leaves a plot with no width or height; a height of 24 leaves 24 - 16 - 8 = 0.
        // So nothing is picked, and a drag and a double-click open no gesture and leave attack at
        // its 0.1 default.
        SCOPED_TRACE (size.toString());
        EnvFixture small (size.x, size.y);
        GestureLog log (small.all());
        const auto peak = small.screen->envelopePoints().peak;
        EXPECT_EQ (small.screen->handleAt (peak), qcui::EnvScreen::none);
        pressDragRelease (*small.screen, peak, { peak + P (30, -30) });
        small.screen->mouseDoubleClick (mouseEvent (*small.screen, peak, peak, {}, 2));
        EXPECT_TRUE (log.events.empty());
        EXPECT_FLOAT_EQ (small.value (0), 0.1f);
    }
}

// Drags apply the offset from the press to the values held at the press, rather than adding up per
// move. In a 200 px plot, 50 px of segment span is one unit of attack, decay or release, and the
// 42 px height is one unit of sustain. Ctrl scales the movement by a quarter.
TEST (EnvScreen, DragsMoveFromTheStartValues)
{
    // 218 x 66: a segment is 50 px, the plot 42 px high.
    struct Case
    {
        const char* name;
        int handle;
        std::vector<P> travel;
        bool ctrl;
        Events expected;
    };
    // Starting from 0.2 / 0.2 / 0.5 / 0.2, moving 25 px right gives 0.2 + 25 / 50 = 0.7, or 0.2 +
    // 0.125 with Ctrl; 17 px out gives 0.54, and coming back gives exactly 0.2. The knee maps x to
    // decay and y to sustain: 21 px up gives 0.5 + 21 / 42 = 1.0, with decay rewritten unchanged.
    // With Ctrl, 20 left and 21 down give 0.1 and 0.375. Results clamp to 0..1.
    const Case cases[] = {
        { "peak right", 0, { { 25, 0 } }, false, { "begin envAttack", "envAttack=0.7000", "end envAttack" } },
        { "peak right fine", 0, { { 25, 0 } }, true, { "begin envAttack", "envAttack=0.3250", "end envAttack" } },
        { "peak far right clamps", 0, { { 200, 7 } }, false, { "begin envAttack", "envAttack=1.0000", "end envAttack" } },
        { "peak out and back is exact", 0, { { 17, 0 }, { 0, 0 } }, false,
          { "begin envAttack", "envAttack=0.5400", "envAttack=0.2000", "end envAttack" } },
        { "knee up", 1, { { 0, -21 } }, false,
          { "begin envDecay", "begin envSustain", "envDecay=0.2000", "envSustain=1.0000", "end envDecay", "end envSustain" } },
        { "knee down left fine", 1, { { -20, 21 } }, true,
          { "begin envDecay", "begin envSustain", "envDecay=0.1000", "envSustain=0.3750", "end envDecay", "end envSustain" } },
        { "end left clamps", 2, { { -50, 0 } }, false, { "begin envRelease", "envRelease=0.0000", "end envRelease" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EnvFixture f (218, 66);
        f.set (0.2f, 0.2f, 0.5f, 0.2f);
        const auto pts = f.screen->envelopePoints();
        // Handle 0, 1 and 2 start the press on the peak, knee and end points.
        const P at = c.handle == 0 ? pts.peak : c.handle == 1 ? pts.knee : pts.end;
        GestureLog log (f.all());
        std::vector<P> path;
        for (auto t : c.travel)
            path.push_back (at + t);
        pressDragRelease (*f.screen, at, path, c.ctrl ? juce::ModifierKeys::ctrlModifier : 0);
        EXPECT_EQ (log.events, c.expected);
    }

    // A press away from every handle drags nothing.
    EnvFixture f (218, 66);
    GestureLog log (f.all());
    // At the default values, (150, 20) is far from each handle.
    pressDragRelease (*f.screen, { 150, 20 }, { { 100, 0 } });
    EXPECT_TRUE (log.events.empty());
}

// A double-click on the knee resets decay and sustain to their defaults (0.3 and 0.6), each in its
// own begin, write, end, and leaves attack and release at 0.5. Each press first opens and closes
// the knee's two gestures without writing.
TEST (EnvScreen, DoubleClickResetsEachParameterInItsOwnGesture)
{
    // The framework calls mouseDoubleClick after the second release; a double-click that
    // arrives while the second press still holds its drag gesture must close it first.
    struct Case
    {
        const char* name;
        bool releaseFirst;
    };
    for (auto c : { Case { "framework order: release, then double-click", true },
                    Case { "double-click during the second press", false } })
    {
        SCOPED_TRACE (c.name);
        EnvFixture f;
        f.set (0.5f, 0.5f, 0.5f, 0.5f);
        const auto knee = f.screen->envelopePoints().knee;
        GestureLog log (f.all());

        auto& s = *f.screen;
        s.mouseDown (mouseEvent (s, knee, knee));
        s.mouseUp (mouseEvent (s, knee, knee));
        s.mouseDown (mouseEvent (s, knee, knee, {}, 2));
        if (c.releaseFirst)
            s.mouseUp (mouseEvent (s, knee, knee, {}, 2));
        s.mouseDoubleClick (mouseEvent (s, knee, knee, {}, 2));
        if (! c.releaseFirst)
            s.mouseUp (mouseEvent (s, knee, knee, {}, 2));

        // In both orders, the second press's gestures end before the resets begin.
        const Events press { "begin envDecay", "begin envSustain", "end envDecay", "end envSustain" };
        Events expected = press;
        expected.insert (expected.end(), press.begin(), press.end());
        expected.insert (expected.end(), { "begin envDecay", "envDecay=0.3000", "end envDecay", "begin envSustain",
                                           "envSustain=0.6000", "end envSustain" });
        EXPECT_EQ (log.events, expected);
        EXPECT_FLOAT_EQ (f.value (0), 0.5f);
        EXPECT_FLOAT_EQ (f.value (3), 0.5f);
    }
}

// Each way of losing the screen mid-drag must end the attack gesture: the log holds exactly begin,
// the one value from the 10 px move, and end.
TEST (EnvScreen, GoingAwayMidDragClosesTheGesture)
{
    enum Way { hide, removeFromParent, newComb, destroy };
    for (auto way : { hide, removeFromParent, newComb, destroy })
    {
        SCOPED_TRACE (way);
        EnvFixture f;
        juce::Component parent;
        parent.setSize (300, 100);
        parent.addAndMakeVisible (*f.screen);
        const auto peak = f.screen->envelopePoints().peak;
        GestureLog log (f.all());
        f.screen->mouseDown (mouseEvent (*f.screen, peak, peak));
        f.screen->mouseDrag (mouseEvent (*f.screen, peak + P (10, 0), peak));

        switch (way)
        {
            case hide: f.screen->setVisible (false); break;
            case removeFromParent: parent.removeChildComponent (f.screen.get()); break;
            case newComb: f.screen->setParameters (nullptr, nullptr, nullptr, nullptr); break;
            case destroy: f.screen.reset(); break;
        }
        if (f.screen != nullptr) // the late release finds nothing left to close
            f.screen->mouseUp (mouseEvent (*f.screen, peak + P (10, 0), peak));

        ASSERT_EQ (log.events.size(), 3u);
        EXPECT_EQ (log.events.front(), "begin envAttack");
        EXPECT_EQ (log.events.back(), "end envAttack");
    }
}

// Without hover, the caption shows the MIDI state: "ENV" with no callback or when the callback
// reports a note, and red "NO MIDI" when it reports none. Hovering a handle names its parameters
// with each value text upper-cased and its spaces removed. It also sets a cursor for the
// directions that handle moves.
TEST (EnvScreen, CaptionNamesTheHandleOrTheMidiState)
{
    struct Case
    {
        const char* name;
        int midi; // -1: no callback, 0: no note yet, 1: a note arrived
        P hover;  // where the mouse rests; negative: outside
        std::string text;
        bool red;
        juce::MouseCursor::StandardCursorType cursor;
    };
    using C = juce::MouseCursor;
    // Handle points come from a probe of the same size and values, so they match each fixture
    // built in the loop.
    EnvFixture probe;
    probe.set (0.25f, 0.5f, 0.75f, 0.125f);
    const auto pts = probe.screen->envelopePoints();
    const Case cases[] = {
        { "no callback", -1, { -1, -1 }, "ENV", false, C::NormalCursor },
        { "no note yet", 0, { -1, -1 }, "NO MIDI", true, C::NormalCursor },
        { "a note arrived", 1, { -1, -1 }, "ENV", false, C::NormalCursor },
        { "over the peak", 0, pts.peak, "A 25.0MS", false, C::LeftRightResizeCursor },
        { "over the knee", 0, pts.knee, "D 50.0MS  S 75%", false, C::UpDownLeftRightResizeCursor },
        { "over the end", 1, pts.end, "R 12.5MS", false, C::LeftRightResizeCursor },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EnvFixture f;
        f.set (0.25f, 0.5f, 0.75f, 0.125f);
        if (c.midi >= 0)
            f.screen->hasMidi = [m = c.midi] { return m == 1; };
        // A negative hover means the mouse never enters, so the cursor stays normal.
        if (c.hover.x >= 0)
            f.screen->mouseMove (mouseEvent (*f.screen, c.hover, c.hover));
        const auto caption = f.screen->caption();
        EXPECT_EQ (caption.text.toStdString(), c.text);
        EXPECT_TRUE (f.screen->getMouseCursor() == c.cursor);
        EXPECT_EQ (caption.colour, c.red ? qcui::Palette::alarmRed.withAlpha (0.85f)
                                         : qcui::Palette::envColour.withAlpha (0.9f));
        f.screen->mouseExit (mouseEvent (*f.screen, {}, {}));
        EXPECT_EQ (f.screen->caption().text, c.midi == 0 ? "NO MIDI" : "ENV");
        EXPECT_TRUE (f.screen->getMouseCursor() == c.cursor); // leaving keeps the cursor
        f.screen->mouseMove (mouseEvent (*f.screen, { 150, 30 }, { 150, 30 })); // back in, away from the handles
        EXPECT_TRUE (f.screen->getMouseCursor() == C::NormalCursor);
    }

    // While dragging, the dragged handle is named wherever the mouse is.
    EnvFixture f;
    f.set (0.25f, 0.5f, 0.75f, 0.125f);
    // A press on the end handle holds it, so hovering over the peak still names release.
    f.screen->mouseDown (mouseEvent (*f.screen, pts.end, pts.end));
    f.screen->mouseMove (mouseEvent (*f.screen, pts.peak, pts.peak));
    EXPECT_EQ (f.screen->caption().text, "R 12.5MS");
    f.screen->mouseUp (mouseEvent (*f.screen, pts.end, pts.end));
    EXPECT_EQ (f.screen->valueText (1), "50.0MS");

    qcui::EnvScreen empty;
    empty.setSize (200, 66);
    // With no parameters, the hovered knee shows its labels with empty value texts.
    empty.mouseMove (mouseEvent (empty, { 16.28f, 58 }, { 16.28f, 58 }));
    EXPECT_EQ (empty.caption().text, "D   S ");
}

// markerX places the marker on the drawn envelope. Stage 0 gives none. In attack, the marker moves
// from start to peak in proportion to level (9 + 0.5 * 26.39 = 22.195). In decay, it is half way
// to the knee when level is s + (1 - s) * exp(-2.3). In sustain, it sits at the middle of the
// hold, (61.78 + 90.9) / 2 = 76.34, at any level. In release, it runs from the sustain end at the
// sustain level to the end at silence.
TEST (EnvScreen, LiveMarkerRidesTheDrawnEnvelope)
{
    struct Case
    {
        const char* name;
        float sustain;
        int stage;
        float level;
        float expectedX; // negative: no marker
    };
    // Attack, decay and release at 0.5: peak 35.39, knee 61.78, sustain end 90.9, end 117.29.
    const Case cases[] = {
        { "idle", 0.5f, 0, 0.7f, -1 },
        { "attack half way", 0.5f, 1, 0.5f, 22.195f },
        { "decay at its top", 0.5f, 2, 1.0f, 35.39f },
        { "decay half way", 0.5f, 2, 0.5f + 0.5f * std::exp (-2.3f), 48.585f },
        { "sustain", 0.5f, 3, 0.5f, 76.34f },
        { "sustain, any level", 0.5f, 3, 0.1f, 76.34f },
        { "release start", 0.5f, 4, 0.5f, 90.9f },
        { "release to silence", 0.5f, 4, 0.0f, 117.29f },
        { "nothing to decay sits at the knee", 1.0f, 2, 1.0f, 61.78f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EnvFixture f;
        f.set (0.5f, 0.5f, c.sustain, 0.5f);
        // Both lambdas capture the case by reference and are only called within this iteration.
        f.screen->getStage = [&c] { return c.stage; };
        f.screen->getLevel = [&c] { return c.level; };
        const auto x = f.screen->markerX();
        if (c.expectedX < 0)
            EXPECT_FALSE (x.has_value());
        else
        {
            ASSERT_TRUE (x.has_value());
            EXPECT_NEAR (*x, c.expectedX, 0.02f);
        }
    }

    // A stage alone does not place a marker; markerX also needs getLevel.
    EnvFixture f;
    f.screen->getStage = [] { return 3; };
    EXPECT_FALSE (f.screen->markerX().has_value()); // no level callback
}

// Paints at scales 1 and 2 in sustain, with the mouse over the knee, then probes design-space
// pixels. It checks the clipped corner, the opaque body, the sustain line and the dim fill below
// it, the marker disc at 76.34, and the hovered handle's dark centre with a bright ring 3.5 px
// out.
TEST (EnvScreenPainting, ScreenEnvelopeHandlesAndMarker)
{
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        EnvFixture f;
        f.set (0.5f, 0.5f, 0.5f, 0.5f);
        f.screen->getStage = [] { return 3; };
        f.screen->getLevel = [] { return 0.5f; };
        f.screen->hasMidi = [] { return true; };
        f.screen->mouseMove (mouseEvent (*f.screen, { 61.78f, 37 }, { 61.78f, 37 }));
        auto image = paintAtScale (*f.screen, scale);
        savePng (image, "envscreen-x" + juce::String ((int) scale) + ".png");

        // A loose colour test, so that antialiasing at either scale still passes.
        const auto cyanish = [] (juce::Colour c) { return c.getBlue() > 150 && c.getGreen() > 130 && c.getRed() < 170; };
        EXPECT_EQ (pixelAt (image, 0, 0, scale).getAlpha(), 0);         // rounded corner clipped away
        EXPECT_EQ (pixelAt (image, 100, 60, scale).getAlpha(), 255);    // opaque screen
        EXPECT_TRUE (cyanish (pixelAt (image, 68, 37, scale)));         // sustain line
        EXPECT_LT (pixelAt (image, 68, 47, scale).getBrightness(), 0.35f); // below it, dim fill
        EXPECT_GT (pixelAt (image, 76.34f, 37, scale).getBrightness(), 0.8f); // marker disc
        const auto knobCentre = pixelAt (image, 61.78f, 37, scale);       // handle: dark centre
        EXPECT_LT (knobCentre.getBrightness(), 0.25f);
        EXPECT_GT (pixelAt (image, 61.78f + 3.5f, 37, scale).getBrightness(), 0.6f); // white hover ring
    }
}
