/*
 * Exercises qcui::CombPanel, a three-row panel of comb keys and on/off lamps, covering where
 * presses land, what gets painted and when it repaints. A press only reports through onSelectComb
 * or onToggleComb and marks a pressed key. The lit key and the lamps change only through setState.
 * setPanelArea lets the bounds grow past the area that takes clicks, so glows can be painted
 * around it.
 */
#include <gtest/gtest.h>

#include "widgets/CombPanel.h"
#include "widgets/Palette.h"
#include "widgets/SyntheticMouse.h"
#include "widgets/WidgetPainting.h"

using namespace qcui;

namespace
{
struct Panel
{
    // The callbacks append to calls, so each press's effect can be compared as one string such as
    // "show 1;".
    Panel()
    {
        panel.setSize (74, 138);
        panel.onSelectComb = [this] (int i) { calls << "show " << i << ";"; };
        panel.onToggleComb = [this] (int i) { calls << "switch " << i << ";"; };
    }

    void press (float x, float y)
    {
        panel.mouseDown (qctest::mouseEventAt (panel, { x, y }));
    }

    CombPanel panel;
    juce::String calls;
};

// A pixel in the cap's left end of row i's key, clear of the digit.
juce::Colour keyCap (const juce::Image& image, float scale, int row)
{
    // Rows are 46 px apart from y 7, so + 16 lands mid-row; row 2, for instance, is probed at y 7
    // + 92 + 16 = 115.
    return qctest::pixelAt (image, scale, 6.0f, 7.0f + 46.0f * (float) row + 16.0f);
}
} // namespace

TEST (CombPanel, KeysAndLampsSplitThePanelIntoSixTargets)
{
    Panel p;
    // Key 1 starts at 7 + 46 = 53. Lamp 2 is a 24 px square centred on row 2's middle at 115,
    // hence its top at y 103.
    EXPECT_EQ (p.panel.keyRect (1), juce::Rectangle<float> (0.0f, 53.0f, 42.0f, 32.0f));
    EXPECT_EQ (p.panel.ledRect (2), juce::Rectangle<float> (49.0f, 103.0f, 24.0f, 24.0f));

    struct Case
    {
        float x, y;
        const char* calls;
        int pressedKey;
    };
    // Hit zones reach past the drawn shapes. (-2, 5) still shows comb index 0, and (75.9, 37.9),
    // beyond the 74 px width, still toggles lamp 0. Meanwhile (44, 20), (20, 41) and (20, 2) hit
    // nothing, and x 76 is past the lamp zone. Only a key press sets pressedKey; lamp presses
    // leave it at -1.
    const Case cases[] = {
        { 60.0f, 23.0f, "switch 0;", -1 },  { 20.0f, 70.0f, "show 1;", 1 },    { 61.0f, 115.0f, "switch 2;", -1 },
        { -2.0f, 5.0f, "show 0;", 0 },     { 43.9f, 40.9f, "show 0;", 0 },    { 44.0f, 20.0f, "", -1 },
        { 46.0f, 20.0f, "switch 0;", -1 }, { 20.0f, 41.0f, "", -1 },          { 20.0f, 2.0f, "", -1 },
        { 75.9f, 37.9f, "switch 0;", -1 }, { 76.0f, 20.0f, "", -1 },          { 20.0f, 120.0f, "show 2;", 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + "," + juce::String (c.y));
        p.calls.clear();
        // pressedKey is reset each time because no mouseUp follows these presses.
        p.panel.pressedKey = -1;
        p.press (c.x, c.y);
        EXPECT_EQ (p.calls, c.calls);
        EXPECT_EQ (p.panel.pressedKey, c.pressedKey);
    }
    // The panel itself never selects or switches: the editor answers with setState.
    EXPECT_EQ (p.panel.currentComb, 0);
    EXPECT_EQ (p.panel.combOn, (std::array<bool, 3> { true, false, false }));

    // Releasing clears the held key.
    p.panel.mouseUp (qctest::mouseEventAt (p.panel, { 20.0f, 120.0f }));
    EXPECT_EQ (p.panel.pressedKey, -1);
}

TEST (CombPanel, LitKeyFollowsTheEditorAndLampsShowWhichCombsRun)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        Panel p;
        p.press (20.0f, 70.0f);
        auto image = qctest::paintComponent (p.panel, scale);
        // Key 0 stays lit because only setState moves the lit key, and the pressed key 1 is drawn
        // grey.
        EXPECT_EQ (qctest::tintOf (keyCap (image, scale, 0)), qctest::KeyTint::amber);
        EXPECT_EQ (qctest::tintOf (keyCap (image, scale, 1)), qctest::KeyTint::grey); // pressed, not yet shown
        const auto pressedImage = image;

        // Selecting index 1 with comb 2 switched off and then releasing moves the lit key and
        // darkens that row's lamp.
        p.panel.setState (1, true, false, true);
        p.panel.mouseUp (qctest::mouseEventAt (p.panel, { 20.0f, 70.0f }));
        image = qctest::paintComponent (p.panel, scale);
        for (int row = 0; row < 3; ++row)
        {
            SCOPED_TRACE (row);
            EXPECT_EQ (qctest::tintOf (keyCap (image, scale, row)), row == 1 ? qctest::KeyTint::amber : qctest::KeyTint::grey);
            // The lamp's lens below its glint: lit green, or dark green when the comb is off.
            const auto lens = qctest::pixelAt (image, scale, 61.0f + 2.0f, 7.0f + 46.0f * (float) row + 16.0f + 2.5f);
            // Lit and unlit lenses keep the green hue and differ only in brightness.
            EXPECT_NEAR (lens.getHue(), Palette::phosphorGreen.getHue(), 0.05f);
            if (row == 1)
            {
                EXPECT_LT (lens.getBrightness(), 0.45f);
            }
            else
            {
                EXPECT_GT (lens.getBrightness(), 0.8f);
            }
        }
        EXPECT_TRUE (qctest::saveArtefact (qctest::sheetOf ({ pressedImage, image }, Palette::panelGrey),
                                           "comb-panel-x" + juce::String ((int) scale)));
    }
}

TEST (CombPanel, TooltipsNameTheCombUnderTheMouse)
{
    Panel p;
    // Comb 1 is on and combs 2 and 3 are off, and the lamp tooltips must reflect this; comb
    // numbers in the text are 1-based.
    p.panel.setState (0, true, false, false);
    struct Case
    {
        float x, y;
        const char* tip;
    };
    const Case cases[] = {
        { 61.0f, 23.0f, "Comb 1 is ON: click to switch it off (bypassed)." },
        { 61.0f, 115.0f, "Comb 3 is OFF: click to switch it on." },
        { 20.0f, 70.0f, "Show comb 2 on the panel (knobs, LFO, GENERATE). The three combs run one after the other: 1 > 2 > 3." },
        { 20.0f, 2.0f, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (p.panel.tooltipAt ({ c.x, c.y }), c.tip) << c.x << "," << c.y;
}

TEST (CombPanel, RepaintsOnlyWhenWhatItShowsChanges)
{
    Panel p;
    p.panel.setVisible (true);
    int repaints = 0;
    // The counter is installed as the panel's cached image so the test can count the repaints the
    // panel asks for.
    p.panel.setCachedComponentImage (new qctest::RepaintCounter (repaints));

    struct Case
    {
        int comb;
        bool on1, on2, on3;
        int repaints;
    };
    // setState repaints only when the comb index or an on flag differs from what is shown, so
    // repeating a state costs nothing.
    const Case cases[] = {
        { 0, true, false, false, 0 }, // as built
        { 1, true, false, false, 1 }, { 1, true, false, false, 0 }, { 1, true, false, true, 1 },
        { 1, false, false, true, 1 }, { 1, false, false, true, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.comb) + juce::String ((int) c.on1) + juce::String ((int) c.on2) + juce::String ((int) c.on3));
        repaints = 0;
        p.panel.setState (c.comb, c.on1, c.on2, c.on3);
        EXPECT_EQ (repaints, c.repaints);
        EXPECT_EQ (p.panel.currentComb, c.comb);
        EXPECT_EQ (p.panel.combOn, (std::array<bool, 3> { c.on1, c.on2, c.on3 }));
    }

    // A key press shows itself pressed until the mouse-up; a miss changes nothing.
    repaints = 0;
    // A press on no key and its release repaint nothing. A key press repaints once to show the key
    // down, and its release repaints once more.
    p.press (20.0f, 2.0f);
    p.panel.mouseUp (qctest::mouseEventAt (p.panel, { 20.0f, 2.0f }));
    EXPECT_EQ (repaints, 0);
    p.press (20.0f, 70.0f);
    EXPECT_EQ (repaints, 1);
    p.panel.mouseUp (qctest::mouseEventAt (p.panel, { 20.0f, 70.0f }));
    EXPECT_EQ (repaints, 2);
    EXPECT_EQ (p.panel.pressedKey, -1);
}

// On the editor the panel reaches past its area so the lit key's and the lit lamps' glows
// show whole; it draws and takes clicks exactly as before inside the area, none outside.
TEST (CombPanel, GlowsReachPastTheAreaWhichAloneTakesClicks)
{
    struct PlainPanel : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (Palette::panelGrey); }
    } behind;
    behind.setSize (200, 200);
    behind.setVisible (true);
    CombPanel panel;
    behind.addAndMakeVisible (panel);
    const juce::Rectangle<int> area { 52, 30, 74, 138 };
    panel.setPanelArea (area);
    panel.setState (0, true, true, true);
    // The bounds must leave at least a 4 px margin around the area for the glows.
    ASSERT_TRUE (panel.getBounds().contains (area.expanded (4)));

    // Same keys and lamps as a panel that is just its area, moved by the margin.
    const float m = (float) (area.getX() - panel.getX());
    // The geometry matches a bare 74 x 138 panel shifted by the margin m, e.g. key 1 at (m, 53 +
    // m).
    EXPECT_EQ (panel.keyRect (1), juce::Rectangle<float> (m, 53.0f + m, 42.0f, 32.0f));
    EXPECT_EQ (panel.ledRect (2), juce::Rectangle<float> (49.0f + m, 103.0f + m, 24.0f, 24.0f));
    // Points 2 px left of and 1 px right of the area fall to the parent even though they lie
    // within the panel's bounds.
    EXPECT_EQ (behind.getComponentAt (area.getX() - 2, area.getY() + 23), &behind);
    EXPECT_EQ (behind.getComponentAt (area.getRight() + 1, area.getY() + 23), &behind);
    EXPECT_EQ (behind.getComponentAt (area.getX() + 10, area.getY() + 23), &panel);

    juce::Array<juce::Image> painted;
    for (const float scale : { 1.0f, 1.75f })
    {
        SCOPED_TRACE (scale);
        const auto image = qctest::paintComponent (behind, scale);
        painted.add (image);
        // The parent's corner is plain grey and serves as the reference for how much a pixel is
        // tinted.
        const auto plain = image.getPixelAt (0, 0);
        const auto tinted = [&] (float x, float y)
        {
            // The tint is the sum of the absolute red, green and blue differences from that
            // reference.
            const auto c = qctest::pixelAt (image, scale, x, y);
            return std::abs (c.getRed() - plain.getRed()) + std::abs (c.getGreen() - plain.getGreen())
                 + std::abs (c.getBlue() - plain.getBlue());
        };
        for (int row = 0; row < 3; ++row)
        {
            const float ledY = (float) area.getY() + 7.0f + 46.0f * (float) row + 16.0f;
            // Each lamp's halo must show 2.5 px past the area's right edge yet fade to near
            // nothing at the panel's own edge, so the margin holds the whole glow.
            EXPECT_GT (tinted ((float) area.getRight() + 2.5f, ledY), 6) << "lamp halo past the right edge, row " << row;
            EXPECT_LE (tinted ((float) panel.getRight() - 0.5f, ledY), 6) << "halo faded at the bounds, row " << row;
        }
        // The lit key, index 0, must also glow past the area's left edge.
        EXPECT_GT (tinted ((float) area.getX() - 1.5f, (float) area.getY() + 23.0f), 6) << "lit key's glow on the left";
    }
    EXPECT_TRUE (qctest::saveArtefact (qctest::sheetOf (painted, Palette::panelGrey), "comb-panel-glows"));
}
