/*
 * Tests qcui::KeySwitch and qcui::SelectorKnob, two controls over AudioParameterChoice parameters
 * held in a ParameterHost. Mouse and wheel input is driven through the WidgetTestSupport helpers.
 * GestureLog checks that each change is one begin, write, end, that a drag which steps nothing
 * still opens and closes a gesture, and that clicks blocked at an end stop log nothing. The
 * painting tests render at scales 1 and 2 and count pixels in design-space boxes around labels and
 * knob.
 */
#include "widgets/KeySwitch.h"
#include "widgets/SelectorKnob.h"
#include "widgets/Palette.h"

#include "widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace qcwidgettest;
using Events = std::vector<std::string>;

namespace
{
// Members initialise in declaration order, so host exists before wildness is added to it, and key
// is built after the parameter it reads. The switch starts at ARMED, index 1.
struct SwitchFixture
{
    SwitchFixture()
        : wildness (host.add (std::make_unique<juce::AudioParameterChoice> (
              juce::ParameterID { "wildness", 1 }, "Wildness", juce::StringArray { "SAFE", "ARMED", "NUKE" }, 1))),
          key (wildness)
    {
        key.setSize (132, 132);
    }

    // Converts a choice index to its normalised value and writes it the way a host edit would.
    void setPosition (int p) { wildness.setValueNotifyingHost (wildness.convertTo0to1 ((float) p)); }

    ParameterHost host;
    juce::AudioParameterChoice& wildness;
    qcui::KeySwitch key;
};

struct SelectorFixture
{
    // Item names are passed separately from the parameter's four choices, so a test can give the
    // knob no names.
    explicit SelectorFixture (juce::StringArray items = { "OFF", "SOFT", "MID", "HARD" })
        : clip (host.add (std::make_unique<juce::AudioParameterChoice> (
              juce::ParameterID { "clip", 1 }, "Clip", juce::StringArray { "OFF", "SOFT", "MID", "HARD" }, 0))),
          selector (clip, items, qcui::Palette::lfoColour)
    {
        selector.setSize (108, 113);
    }

    void setIndex (int i) { clip.setValueNotifyingHost (clip.convertTo0to1 ((float) i)); }

    ParameterHost host;
    juce::AudioParameterChoice& clip;
    qcui::SelectorKnob selector;
};

using P = juce::Point<float>;
} // namespace

// A drag steps once per 24 px of travel, with rightward and upward travel both counting (12 right
// plus 12 up is 24). The result is clamped at SAFE and NUKE. Steps count from the press, so going
// 30 down and back writes 0 then 1. Travel of 4 px or more opens the gesture even without a step.
TEST (KeySwitch, DragsStepPerTwentyFourPixelsAsOneGesture)
{
    struct Case
    {
        const char* name;
        int start;
        std::vector<P> offsets; // travel from the press, one drag event each
        Events expected;
    };
    const Case cases[] = {
        { "24 up", 0, { { 0, -24 } }, { "begin wildness", "wildness=1.0000", "end wildness" } },
        { "48 up through each step", 0, { { 0, -24 }, { 0, -48 } },
          { "begin wildness", "wildness=1.0000", "wildness=2.0000", "end wildness" } },
        { "past the end stop", 0, { { 0, -200 } }, { "begin wildness", "wildness=2.0000", "end wildness" } },
        { "right and up add", 0, { { 12, -12 } }, { "begin wildness", "wildness=1.0000", "end wildness" } },
        { "23 px steps nothing", 0, { { 0, -23 } }, { "begin wildness", "end wildness" } },
        { "4 px opens the gesture", 1, { { 0, -4 } }, { "begin wildness", "end wildness" } },
        { "down and back returns", 1, { { 0, 30 }, { 0, 0 } },
          { "begin wildness", "wildness=0.0000", "wildness=1.0000", "end wildness" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SwitchFixture f;
        f.setPosition (c.start);
        GestureLog log ({ &f.wildness });
        const P press { 66, 76 };
        std::vector<P> path;
        for (auto o : c.offsets)
            path.push_back (press + o);
        pressDragRelease (f.key, press, path);
        EXPECT_EQ (log.events, c.expected);
    }
}

// A press and release less than 4 px apart is a click: from x 66 rightward it steps up, and left
// of that it steps down. A positive wheel delta steps up, while a negative or zero one steps down.
// A step blocked by an end stop logs nothing.
TEST (KeySwitch, ClicksAndWheelStepByOneAsCompleteGestures)
{
    struct Case
    {
        const char* name;
        int start;
        P press, release; // a click when they lie less than 4 px apart
        float wheelDelta; // used when press is negative
        int expected;
        bool writes;
    };
    // At x 66 the click is on the centre line and counts as the right half, while 65 counts as the
    // left. A 3 px wobble stays a click, but 7 px is a drag, which opens a gesture without
    // stepping.
    const Case cases[] = {
        { "click on the centre line steps up", 0, { 66, 60 }, { 66, 60 }, 0, 1, true },
        { "click just left of it steps down", 1, { 65, 60 }, { 65, 60 }, 0, 0, true },
        { "a 3 px wobble is still a click", 0, { 100, 60 }, { 100, 57 }, 0, 1, true },
        { "a 7 px move is a drag that steps nothing", 1, { 70, 60 }, { 63, 60 }, 0, 1, false }, // 7 px: a drag
        { "right half at NUKE writes nothing", 2, { 120, 60 }, { 120, 60 }, 0, 2, false },
        { "left half at SAFE writes nothing", 0, { 5, 60 }, { 5, 60 }, 0, 0, false },
        { "wheel up", 1, { -1, 0 }, {}, 0.1f, 2, true },
        { "wheel down", 1, { -1, 0 }, {}, -0.1f, 0, true },
        { "sideways-only wheel steps down", 2, { -1, 0 }, {}, 0.0f, 1, true },
        { "wheel up at NUKE writes nothing", 2, { -1, 0 }, {}, 0.3f, 2, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SwitchFixture f;
        f.setPosition (c.start);
        GestureLog log ({ &f.wildness });
        if (c.press.x < 0)
            wheel (f.key, c.wheelDelta);
        else
            pressDragRelease (f.key, c.press, c.release == c.press ? std::vector<P> {} : std::vector<P> { c.release });

        EXPECT_EQ ((int) f.key.getPosition(), c.expected);
        const auto v = "wildness=" + juce::String ((float) c.expected, 4).toStdString();
        // Applies the same 4 px rule, because a drag that steps nothing still logs begin and end.
        const bool dragged = c.press.x >= 0 && c.release.getDistanceFrom (c.press) >= 4;
        const Events expected = c.writes ? Events { "begin wildness", v, "end wildness" }
                                         : dragged ? Events { "begin wildness", "end wildness" } : Events {};
        EXPECT_EQ (log.events, expected);
    }
}

// With no input, the switch follows the parameter: the position equals the index, and the key
// angle is -0.85, 0 and 0.85 for SAFE, ARMED and NUKE.
TEST (KeySwitch, FollowsTheParameterWithoutTheMouse)
{
    SwitchFixture f;
    EXPECT_FLOAT_EQ (f.key.getPosition(), 1.0f);
    EXPECT_FLOAT_EQ (f.key.getKeyAngle(), 0.0f);
    f.setPosition (2);
    EXPECT_FLOAT_EQ (f.key.getPosition(), 2.0f);
    EXPECT_FLOAT_EQ (f.key.getKeyAngle(), 0.85f);
    f.setPosition (0);
    EXPECT_FLOAT_EQ (f.key.getKeyAngle(), -0.85f);
    EXPECT_TRUE (f.key.getTooltip().startsWith ("Launch key = WILDNESS."));
}

// A click around the knob picks the item whose angle is nearest, taking the lower index on a tie.
// A click on the knob advances, wrapping from HARD to OFF. Drags and the wheel clamp at the ends
// instead of wrapping.
TEST (SelectorKnob, ClicksDragsAndWheel)
{
    struct Case
    {
        const char* name;
        int start;
        P press;
        std::vector<P> drag; // empty: a click at press
        float wheelDelta;    // used when press is negative
        int expected;
    };
    // (54, 30) is straight above the knob centre (54, 75), half way between SOFT and MID, so SOFT
    // wins. Moving 30 px down from MID reaches SOFT, while 23 px right changes nothing.
    const Case cases[] = {
        { "click above picks the nearer of a tie: SOFT", 0, { 54, 30 }, {}, 0, 1 },
        { "click far left picks OFF", 3, { 6, 50 }, {}, 0, 0 },
        { "click far right picks HARD", 0, { 104, 50 }, {}, 0, 3 },
        { "click on the knob advances", 1, { 60, 80 }, {}, 0, 2 },
        { "click on the knob wraps HARD to OFF", 3, { 54, 75 }, {}, 0, 0 },
        { "drag 60 up from MID clamps at HARD", 2, { 54, 75 }, { { 54, 15 } }, 0, 3 },
        { "drag 30 down from MID", 2, { 54, 75 }, { { 54, 105 } }, 0, 1 },
        { "drag 23 right steps nothing", 2, { 54, 75 }, { { 77, 75 } }, 0, 2 },
        { "wheel up", 1, { -1, 0 }, {}, 0.5f, 2 },
        { "wheel down clamps at OFF", 0, { -1, 0 }, {}, -0.5f, 0 },
        { "wheel up clamps at HARD", 3, { -1, 0 }, {}, 0.5f, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SelectorFixture f;
        f.setIndex (c.start);
        GestureLog log ({ &f.clip });
        if (c.press.x < 0)
            wheel (f.selector, c.wheelDelta);
        else
            pressDragRelease (f.selector, c.press, c.drag);

        EXPECT_EQ (f.selector.getIndex(), c.expected);
        EXPECT_EQ (f.clip.getIndex(), c.expected);
        // A change is one gesture with one write. With no change, only a drag leaves an empty
        // begin and end; a click or the wheel logs nothing.
        const bool changed = c.expected != c.start;
        const bool dragged = ! c.drag.empty();
        if (changed)
        {
            ASSERT_EQ (log.events.size(), 3u);
            EXPECT_EQ (log.events.front(), "begin clip");
            EXPECT_EQ (log.events.back(), "end clip");
        }
        else
        {
            const Events expected = dragged ? Events { "begin clip", "end clip" } : Events {};
            EXPECT_EQ (log.events, expected);
        }
    }
}

// Items are spread evenly from -0.95 to 0.95, so for four items the step is 1.9 / 3 and the inner
// two sit at ±0.316667. A single item sits at -0.95.
TEST (SelectorKnob, AnglesAndRoundedParameterValues)
{
    const float expected[] = { -0.95f, -0.316667f, 0.316667f, 0.95f };
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (qcui::SelectorKnob::itemAngle (i, 4), expected[i], 1e-5f);
    EXPECT_FLOAT_EQ (qcui::SelectorKnob::itemAngle (0, 1), -0.95f);

    ParameterHost host;
    auto& free = host.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "free", 1 }, "Free", juce::NormalisableRange<float> (0.0f, 3.0f), 0.0f));
    qcui::SelectorKnob knob (free, { "A", "B", "C", "D" }, qcui::Palette::lfoColour);
    // A float parameter at 2.4 rounds to index 2.
    free.setValueNotifyingHost (free.convertTo0to1 (2.4f));
    EXPECT_EQ (knob.getIndex(), 2);
}

TEST (SelectorKnob, WithoutItemsIgnoresInput)
{
    // The parameter has four choices but the knob has no names, so each click, drag and wheel is
    // ignored. Painting still draws the knob.
    SelectorFixture f { juce::StringArray() };
    f.setIndex (1);
    GestureLog log ({ &f.clip });
    pressDragRelease (f.selector, { 54, 75 }, {});
    pressDragRelease (f.selector, { 54, 75 }, { { 54, 0 } });
    wheel (f.selector, 1.0f);
    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (f.selector.getIndex(), 1);
    auto image = paintAtScale (f.selector, 1.0f); // paints the shadow and knob without names
    EXPECT_GT (pixelAt (image, 54, 75, 1.0f).getAlpha(), 200);
}

namespace
{
// Counts pixels in a design-space box whose colour passes a test.
template <typename Pred>
int countPixels (const juce::Image& image, juce::Rectangle<float> box, float scale, Pred pred)
{
    // Scales the box to image pixels, rounds it and clips it to the image before counting.
    int n = 0;
    const auto r = (box * scale).toNearestInt().getIntersection (image.getBounds());
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            if (pred (image.getPixelAt (x, y)))
                ++n;
    return n;
}

// Red text means visible with red more than twice green.
bool isRedText (juce::Colour c) { return c.getAlpha() > 100 && c.getRed() > 2 * c.getGreen(); }
bool isCreamText (juce::Colour c) { return c.getAlpha() > 100 && c.getRed() > 150 && c.getGreen() > 140 && c.getBlue() > 100; }
} // namespace

// At NUKE, the corners stay clear, the body is opaque and shadowed, NUKE is lit red, and ARMED is
// visible but below alpha 200. Repainting at ARMED must change over 20 * scale² pixels in the 30
// px disc while the bezel 34 px below stays the same. ARMED then reads cream.
TEST (KeySwitchPainting, ChromeBodyTurningKeyAndLitLabels)
{
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        SwitchFixture f;
        f.setPosition (2);
        auto image = paintAtScale (f.key, scale);
        savePng (image, "keyswitch-nuke-x" + juce::String ((int) scale) + ".png");

        // Corners stay clear; the body is opaque and shadowed below right.
        EXPECT_EQ (pixelAt (image, 2, 128, scale).getAlpha(), 0);
        EXPECT_EQ (pixelAt (image, 66, 76, scale).getAlpha(), 255);
        EXPECT_GT (pixelAt (image, 92, 102.5f, scale).getAlpha(), 80);
        // NUKE lit red at full strength; ARMED dimmed cream.
        const auto nukeBox = juce::Rectangle<float> (60, 14).withCentre ({ 111.08f, 45.64f });
        EXPECT_GT (countPixels (image, nukeBox, scale, isRedText), 8);
        const auto armedBox = juce::Rectangle<float> (60, 14).withCentre ({ 66, 30 });
        EXPECT_GT (countPixels (image, armedBox, scale, [] (juce::Colour c) { return c.getAlpha() > 60; }), 8);
        EXPECT_EQ (countPixels (image, armedBox, scale, [] (juce::Colour c) { return c.getAlpha() > 200; }), 0);

        // The key in the disc turns: the painting differs from ARMED inside the disc but not on the bezel.
        f.setPosition (1);
        auto upright = paintAtScale (f.key, scale);
        savePng (upright, "keyswitch-armed-x" + juce::String ((int) scale) + ".png");
        const auto disc = juce::Rectangle<float> (30, 30).withCentre ({ 66, 76 });
        int changedInDisc = 0;
        for (int y = (int) (disc.getY() * scale); y < (int) (disc.getBottom() * scale); ++y)
            for (int x = (int) (disc.getX() * scale); x < (int) (disc.getRight() * scale); ++x)
                changedInDisc += image.getPixelAt (x, y) != upright.getPixelAt (x, y) ? 1 : 0;
        EXPECT_GT (changedInDisc, 20 * scale * scale);
        EXPECT_EQ (pixelAt (image, 66, 76 + 34, scale), pixelAt (upright, 66, 76 + 34, scale));
        EXPECT_GT (countPixels (upright, armedBox, scale, isCreamText), 8);
    }
}

TEST (SelectorKnobPainting, KnobPointsAtTheAccentedName)
{
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        SelectorFixture f;
        f.setIndex (2);
        auto image = paintAtScale (f.selector, scale);
        savePng (image, "selector-mid-x" + juce::String ((int) scale) + ".png");
        EXPECT_EQ (pixelAt (image, 54, 75, scale).getAlpha(), 255);
        const auto isAccent = [] (juce::Colour c)
        { return c.getAlpha() > 150 && c.getRed() > 200 && c.getGreen() > 120 && c.getBlue() < 120; };
        // The boxes sit around the MID and OFF labels, offset from the knob centre (54, 75). Only
        // MID's label may show accent-coloured pixels.
        const auto midBox = juce::Rectangle<float> (44, 13).withCentre ({ 54 + 15.88f, 75 - 41.86f });
        const auto offBox = juce::Rectangle<float> (44, 13).withCentre ({ 54 - 41.48f, 75 - 26.01f });
        EXPECT_GT (countPixels (image, midBox, scale, isAccent), 8);
        EXPECT_EQ (countPixels (image, offBox, scale, isAccent), 0);
        EXPECT_GT (countPixels (image, offBox, scale, [] (juce::Colour c) { return c.getAlpha() > 60; }), 8);
    }
}

// Each control is destroyed in its own scope with a 30 px drag open. Each parameter must get
// exactly one end, with the log opening on begin wildness and closing on end clip.
TEST (KeySwitch, ClosedMidDragEndsItsGesture)
{
    ParameterHost host;
    auto& wildness = host.add (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { "wildness", 1 }, "Wildness", juce::StringArray { "SAFE", "ARMED", "NUKE" }, 1));
    auto& clip = host.add (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { "clip", 1 }, "Clip", juce::StringArray { "OFF", "SOFT", "MID", "HARD" }, 0));
    GestureLog log ({ &wildness, &clip });

    const P press { 60, 60 };
    {
        qcui::KeySwitch key (wildness);
        key.setSize (132, 132);
        key.mouseDown (mouseEvent (key, press, press));
        key.mouseDrag (mouseEvent (key, press + P { 0, -30 }, press));
    }
    {
        qcui::SelectorKnob selector (clip, { "OFF", "SOFT", "MID", "HARD" }, qcui::Palette::lfoColour);
        selector.setSize (108, 113);
        selector.mouseDown (mouseEvent (selector, press, press));
        selector.mouseDrag (mouseEvent (selector, press + P { 0, -30 }, press));
    }
    ASSERT_GE (log.events.size(), 4u);
    EXPECT_EQ (log.events.front(), "begin wildness");
    EXPECT_EQ (std::count (log.events.begin(), log.events.end(), "end wildness"), 1);
    EXPECT_EQ (std::count (log.events.begin(), log.events.end(), "begin clip"), 1);
    EXPECT_EQ (log.events.back(), "end clip");
}
