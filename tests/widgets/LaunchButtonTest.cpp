/*
 * Exercises LaunchButton through its hit test, mouse handling and painting, mostly through the
 * EditorLaunchButton fixture, which places the button at (10, 20) inside a visible 400 x 300
 * parent and gives it the editor's key area. The tests check three things. Only the key area,
 * grown by 6 px, takes the mouse, and a right-button press fires onLaunch. The painted bitmap
 * cross-fades its three launch images by openAmount and pressAmount, checked against references
 * drawn here, and the vector form drawn by paintVector moves the cover. Layers a reused button
 * built at one scale or size must match a fresh button's.
 */
#include <gtest/gtest.h>

#include "widgets/ImageResources.h"
#include "widgets/LaunchButton.h"
#include "widgets/Palette.h"
#include "widgets/SyntheticMouse.h"
#include "widgets/WidgetPainting.h"

#include <cmath>

using namespace qcui;

namespace
{
// Given in the button's own coordinates, not the parent's. Grown by 6 px it spans x from 34 - 6 =
// 28 up to 34 + 137 + 6 = 177 and y from 29 up to 35 + 98 + 6 = 139, both ends exclusive.
const juce::Rectangle<float> editorKeyArea (34.0f, 35.0f, 137.0f, 98.0f);

struct EditorLaunchButton
{
    // The parent needs a size and must be visible, because getComponentAt returns null for a
    // hidden component, and the fall-through checks below ask the parent.
    EditorLaunchButton()
    {
        behind.setSize (400, 300);
        behind.setVisible (true);
        behind.addAndMakeVisible (button);
        // The button's origin (10, 20) is added to every case point when the parent is asked,
        // since getComponentAt takes parent coordinates.
        button.setBounds (10, 20, 202, 160);
        button.keyArea = editorKeyArea;
    }

    juce::Component behind;
    LaunchButton button;
};

// Opacity 0 gives under and 1 gives over. Between them it models painting over at that opacity
// onto an opaque under, which is how the expected crossfade colour is built.
juce::Colour mix (juce::Colour under, juce::Colour over, float opacity)
{
    return under.interpolatedWith (over, opacity);
}
} // namespace

TEST (LaunchButton, OnlyTheKeyTakesTheMouse)
{
    EditorLaunchButton panel;
    struct Case
    {
        int x, y;
        bool taken;
    };
    // The key area grown by 6 px: 28 <= x < 177, 29 <= y < 139.
    const Case cases[] = {
        { 28, 29, true },   { 176, 138, true }, { 100, 80, true },  { 27, 80, false },
        { 177, 80, false }, { 100, 28, false }, { 100, 139, false }, { 5, 5, false },
        { 200, 155, false },
    };
    // The cases sit on both edges of the grown key area, one pixel inside and one outside, plus
    // points far off in the corners.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + "," + juce::String (c.y));
        EXPECT_EQ (panel.button.hitTest (c.x, c.y), c.taken);
        // Seen from the parent: a miss falls through to what lies behind.
        auto* hit = panel.behind.getComponentAt (panel.button.getX() + c.x, panel.button.getY() + c.y);
        // A point the button refuses must come back as the parent itself, not as null, which shows
        // the miss passes through rather than being swallowed.
        EXPECT_EQ (hit, c.taken ? static_cast<juce::Component*> (&panel.button) : &panel.behind);
    }

    // The first press comes while onLaunch is still empty and must do nothing harmful. Only the
    // right-button press after it can be counted, so exactly one launch is expected.
    int launches = 0;
    panel.button.mouseDown (qctest::mouseEventAt (panel.button, { 100.0f, 80.0f }));
    panel.button.onLaunch = [&] { ++launches; };
    panel.button.mouseDown (qctest::mouseEventAt (panel.button, { 100.0f, 80.0f }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (launches, 1);
}

TEST (LaunchButton, CoverAndKeyImagesCrossFade)
{
    // States 0, 1 and 2 are the closed, open and pressed images the crossfade mixes.
    for (int s = 0; s < 3; ++s)
        ASSERT_TRUE (launchImage (s).isValid());

    for (const float scale : { 1.0f, 2.0f })
    {
        EditorLaunchButton panel;
        auto& button = panel.button;
        // Sets the amounts straight on the public fields and paints the whole component at the
        // given display scale.
        auto paintWith = [&] (float open, float press) {
            button.openAmount = open;
            button.pressAmount = press;
            return qctest::paintComponent (button, scale);
        };
        // Each image alone, drawn where the button draws it: 202 x 161.6 from the top left.
        auto reference = [&] (int state) {
            // The height is 202 x 0.8 = 161.6, so the image follows the width and runs 1.6 px past
            // the 160 px canvas, as the button is expected to draw it.
            return qctest::paintScaled (202, 160, scale, [&] (juce::Graphics& g) {
                g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
                g.drawImage (launchImage (state), { 0.0f, 0.0f, 202.0f, 161.6f }, juce::RectanglePlacement::stretchToFit);
            });
        };
        const juce::Image images[] = { reference (0), reference (1), reference (2) };

        struct Case
        {
            float open, press;
            float openLayer, pressedLayer; // opacities of the open and pressed images
        };
        // The open image's opacity is the open amount clamped to 0..1, and the pressed image's is
        // that times the clamped press amount: 0.4 x 0.5 = 0.2. A negative amount and NaN both
        // count as 0, so the closed image then shows alone.
        const Case cases[] = {
            { 0.0f, 0.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 0.0f, 0.0f }, // a closed cover hides the pushed key
            { 1.0f, 0.0f, 1.0f, 0.0f }, { 1.0f, 1.0f, 1.0f, 1.0f },
            { 0.4f, 0.5f, 0.4f, 0.2f }, { 1.5f, 2.0f, 1.0f, 1.0f },
            { -1.0f, 0.5f, 0.0f, 0.0f }, { std::nanf (""), std::nanf (""), 0.0f, 0.0f },
        };
        // The dome's rim (dark where the pushed key sinks), the dome's flank and the
        // cover's lower corner.
        const juce::Point<float> probes[] = { { 102.0f, 45.0f }, { 130.0f, 70.0f }, { 60.0f, 120.0f } };

        juce::Array<juce::Image> painted;
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (scale) + ": open " + juce::String (c.open) + " press " + juce::String (c.press));
            const auto image = paintWith (c.open, c.press);
            for (const auto p : probes)
            {
                const auto closed = qctest::pixelAt (images[0], scale, p.x, p.y);
                const auto open = qctest::pixelAt (images[1], scale, p.x, p.y);
                const auto pressed = qctest::pixelAt (images[2], scale, p.x, p.y);
                // Worked example: closed red 100, open 200, pressed 50 at openLayer 0.4 and
                // pressedLayer 0.2 gives 100 + 0.4 x 100 = 140, then 140 + 0.2 x (50 - 140) = 122.
                // The 3-level tolerance absorbs resampling and rounding.
                const auto expected = mix (mix (closed, open, c.openLayer), pressed, c.pressedLayer);
                const auto got = qctest::pixelAt (image, scale, p.x, p.y);
                EXPECT_NEAR (got.getRed(), expected.getRed(), 3) << p.toString();
                EXPECT_NEAR (got.getGreen(), expected.getGreen(), 3) << p.toString();
                EXPECT_NEAR (got.getBlue(), expected.getBlue(), 3) << p.toString();
            }
            painted.add (image);
        }
        // The probes must tell the images apart, or the test proves nothing.
        const auto rim = [&] (int state) { return qctest::pixelAt (images[state], scale, 102.0f, 45.0f); };
        // Closed and open differ only somewhat at the rim, while open and pressed differ strongly
        // there, so the probe sees both the crossfade and the pushed key.
        EXPECT_GT (std::abs (rim (0).getRed() - rim (1).getRed()), 15);
        EXPECT_GT (std::abs (rim (1).getRed() - rim (2).getRed()), 100);

        EXPECT_TRUE (qctest::saveArtefact (qctest::sheetOf (painted, Palette::panelBlack),
                                           "launch-button-x" + juce::String ((int) scale)));
    }
}

// Calls paintVector directly on a button with no parent, so only the drawn form is tested and no
// bitmap is involved.
TEST (LaunchButton, DrawnFormSwingsTheCoverOverTheKey)
{
    LaunchButton button;
    button.setSize (202, 160);
    button.keyArea = editorKeyArea;
    auto paintVector = [&] (float open, float press, float scale) {
        button.openAmount = open;
        button.pressAmount = press;
        return qctest::paintScaled (202, 160, scale, [&] (juce::Graphics& g) { button.paintVector (g); });
    };

    // Closed: the cover hangs over the dome; wide open it is a strip above the key,
    // 4 + 0.45 x 0.233 x 94 = 13.9 px high, so the dome's top shows clear red.
    const juce::Point<float> domeTop (102.0f, 60.0f), aboveKey (60.0f, 30.0f);
    const auto closed = paintVector (0.0f, 0.0f, 1.0f);
    const auto open = paintVector (1.0f, 0.0f, 1.0f);
    // (60, 30) lies above the key area's top at y 35. Closed, nothing is drawn there; wide open,
    // the cover's strip covers it.
    EXPECT_EQ (closed.getPixelAt ((int) aboveKey.x, (int) aboveKey.y).getAlpha(), 0);
    EXPECT_GT (open.getPixelAt ((int) aboveKey.x, (int) aboveKey.y).getAlpha(), 100);
    const auto redUnderCover = closed.getPixelAt ((int) domeTop.x, (int) domeTop.y);
    const auto redInTheOpen = open.getPixelAt ((int) domeTop.x, (int) domeTop.y);
    EXPECT_GT (redInTheOpen.getRed(), redUnderCover.getRed());

    juce::Array<juce::Image> painted;
    for (const float scale : { 1.0f, 2.0f })
        for (const auto& [o, p] : { std::pair { 0.0f, 0.0f }, std::pair { 0.5f, 0.0f }, std::pair { 1.0f, 1.0f } })
            painted.add (paintVector (o, p, scale));
    EXPECT_TRUE (qctest::saveArtefact (qctest::sheetOf (painted, Palette::panelBlack), "launch-button-drawn"));

    // No key, no drawing.
    button.keyArea = {};
    // With an empty key area paintVector must leave even the corner pixel transparent.
    EXPECT_TRUE (qctest::paintScaled (202, 160, 1.0f, [&] (juce::Graphics& g) { button.paintVector (g); })
                     .getPixelAt (0, 0)
                     .isTransparent());
}

// One button first builds its layers at scale 2 and is then resized and rescaled. After each
// change it must paint exactly what a fresh button paints at that size and scale.
TEST (LaunchButton, FollowsTheScaleAndSizeItIsPaintedAt)
{
    EditorLaunchButton fresh, reused;
    fresh.button.openAmount = reused.button.openAmount = 1.0f;
    fresh.button.pressAmount = reused.button.pressAmount = 1.0f;

    qctest::paintComponent (reused.button, 2.0f);
    struct Case
    {
        int width;
        float scale;
    };
    for (const auto& c : { Case { 202, 1.0f }, Case { 202, 1.5f }, Case { 150, 1.5f }, Case { 202, 2.0f } })
    {
        SCOPED_TRACE (juce::String (c.width) + " at " + juce::String (c.scale));
        fresh.button.setSize (c.width, 160);
        reused.button.setSize (c.width, 160);
        const auto expected = qctest::paintComponent (fresh.button, c.scale);
        const auto got = qctest::paintComponent (reused.button, c.scale);
        // The plate fills 0.8 of the width down (its own transparent rim aside): 120 px for a 150 px button.
        EXPECT_GT (qctest::pixelAt (got, c.scale, 75.0f, 114.0f).getAlpha(), 200);
        // 0.8 x 150 = 120, so at width 150 the plate ends above y 121. At width 202 it reaches
        // 161.6, past the 160 px height, and y 121 stays covered.
        EXPECT_EQ (qctest::pixelAt (got, c.scale, 75.0f, 121.0f).getAlpha() == 0, c.width == 150);
        for (const auto p : { juce::Point<float> (102.0f, 45.0f), juce::Point<float> (10.0f, 10.0f),
                              juce::Point<float> (60.0f, 110.0f) })
            EXPECT_EQ (qctest::pixelAt (got, c.scale, p.x, p.y), qctest::pixelAt (expected, c.scale, p.x, p.y));
        fresh.button.setSize (0, 0); // forget the fresh one's layers
        qctest::paintComponent (fresh.button, 1.0f);
    }

    // A scale that drifts by less than 0.01 keeps the layers, but the plate still
    // spans the same share of the screen: its right edge stays within a pixel.
    auto plateRight = [] (const juce::Image& image, float scale) {
        const int y = (int) (80.0f * scale);
        for (int x = image.getWidth() - 1; x >= 0; --x)
            if (image.getPixelAt (x, y).getAlpha() > 128)
                return x;
        return -1;
    };
    // Both values lie within 0.01 of the scales 1 and 2 they round to, so the reused button keeps
    // the layers it built at the rounded scale.
    for (const float drifted : { 1.0098f, 1.9902f })
    {
        SCOPED_TRACE (drifted);
        const float built = std::round (drifted);
        reused.button.setSize (202, 160);
        fresh.button.setSize (202, 160);
        qctest::paintComponent (reused.button, built);
        const int expected = plateRight (qctest::paintComponent (fresh.button, drifted), drifted);
        // Makes sure the plate was found at all, so the comparison below cannot pass on two
        // misses.
        ASSERT_GT (expected, 0);
        EXPECT_NEAR (plateRight (qctest::paintComponent (reused.button, drifted), drifted), expected, 1);
        fresh.button.setSize (0, 0);
        qctest::paintComponent (fresh.button, 1.0f);
    }

    // At zero width, painting must leave the 10 x 10 canvas untouched.
    reused.button.setSize (0, 160);
    EXPECT_TRUE (qctest::isUntouched (qctest::paintScaled (10, 10, 1.0f, [&] (juce::Graphics& g) { reused.button.paint (g); })));
}
