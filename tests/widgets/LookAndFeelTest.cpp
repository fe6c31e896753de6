/*
 * Checks how the panel's look-and-feel draws and behaves. It covers the shared default look and
 * how long it lives, the key face behind buttons (tint, glow, legend size, pressed and disabled
 * states), popup menu rows, tooltip placement, LEDs, value pills, the padlock toggle, and
 * seam-free key painting. Most tests paint through the qctest helpers at a given screen scale,
 * read pixels by logical position and that scale, and compare tints, alphas or colours with the
 * expected ones. Several also save their images with saveArtefact so a person can look at them.
 */
#include <gtest/gtest.h>

#include "widgets/CombLookAndFeel.h"
#include "widgets/Fonts.h"
#include "widgets/KeyButton.h"
#include "widgets/ImageResources.h"
#include "widgets/KeyDrawing.h"
#include "widgets/LedDrawing.h"
#include "widgets/LockLook.h"
#include "widgets/Palette.h"
#include "widgets/PillDrawing.h"
#include "widgets/SharedLookAndFeel.h"
#include "widgets/WidgetPainting.h"

#include <cmath>
#include <memory>

using namespace qcui;

namespace
{
// Tells whether the installed default look is a CombLookAndFeel, by a dynamic_cast on the
// framework's global default.
bool combLookIsDefault()
{
    return dynamic_cast<CombLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr;
}

juce::String plainFontFace()
{
    // Returns the name of the typeface that a plain 14-point Font resolves to. The framework
    // resolves that face through the current default look, so the name shows which look is
    // installed.
    return juce::Font (14.0f).getTypefacePtr()->getName();
}

} // namespace

TEST (SharedLook, OneLookWhileAnyEditorLivesAndNoneAfterTheLast)
{
    // The panel typeface must load and must differ from the framework's own face. Otherwise the
    // face comparisons further down could not tell the two looks apart.
    ASSERT_NE (getTypeface (false), nullptr);
    const auto panelFace = getTypeface (false)->getName();
    const auto frameworkFace = plainFontFace();
    ASSERT_NE (frameworkFace, panelFace);

    // Both release orders run, because the look must survive until the last holder goes, whichever
    // one that is.
    for (const bool firstClosesFirst : { true, false })
    {
        SCOPED_TRACE (firstClosesFirst ? "first editor closes first" : "second editor closes first");
        auto first = sharedLookAndFeel();
        auto second = sharedLookAndFeel();
        // While one holder is alive, a second request returns the very same shared holder, not a
        // new one.
        ASSERT_EQ (first, second);
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &first->look);
        EXPECT_EQ (plainFontFace(), panelFace); // the framework's fonts follow the new look at once

        // The weak_ptr watches the holder without owning it, so expired() turns true only when
        // every shared owner has been released.
        std::weak_ptr<DefaultLookAndFeelHolder> watched = first;
        (firstClosesFirst ? first : second).reset();
        // One owner is still left here, so the holder must stay alive and the comb look must stay
        // installed.
        EXPECT_FALSE (watched.expired());
        EXPECT_TRUE (combLookIsDefault());

        (firstClosesFirst ? second : first).reset();
        // Releasing the last owner destroys the holder, and the framework's default look and font
        // come back.
        EXPECT_TRUE (watched.expired());
        EXPECT_FALSE (combLookIsDefault());
        EXPECT_EQ (plainFontFace(), frameworkFace);

        // A request after everything is gone builds a fresh holder and installs it again. It dies
        // at the end of the iteration, which is why the next pass starts clean and the check below
        // the loop finds no comb look.
        auto third = sharedLookAndFeel();
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &third->look);
    }
    EXPECT_FALSE (combLookIsDefault());
}

TEST (ButtonLook, KeyFollowsToggleLitAndRedAndFadesWhenDisabled)
{
    // Each case gives the button's settings and the tint expected at the cap pixel.
    struct Case
    {
        const char* name;
        bool togglesOnClick, litProperty, redProperty, toggleOn, enabled;
        qctest::KeyTint tint;
    };
    // From these rows: a button that toggles on click lights from its toggle state alone, while
    // any other button lights only with both the "lit" property and toggle state on. "red" turns
    // amber into red only when the key is lit. The disabled case keeps its amber tint but faded.
    const Case cases[] = {
        { "toggle off", true, false, false, false, true, qctest::KeyTint::grey },
        { "toggle on", true, false, false, true, true, qctest::KeyTint::amber },
        { "toggle on, red", true, false, true, true, true, qctest::KeyTint::red },
        { "lit property, off", false, true, false, false, true, qctest::KeyTint::grey },
        { "lit property, on", false, true, false, true, true, qctest::KeyTint::amber },
        { "no lit property, on", false, false, false, true, true, qctest::KeyTint::grey },
        { "red without lit", false, false, true, true, true, qctest::KeyTint::grey },
        { "red lit", false, true, true, true, true, qctest::KeyTint::red },
        { "disabled toggle on", true, false, false, true, false, qctest::KeyTint::amber },
    };

    CombLookAndFeel look;
    juce::Array<juce::Image> painted;
    // Holds the cap alpha of an enabled amber key for the disabled check. The disabled case must
    // therefore stay after an enabled amber case in the table.
    std::uint8_t enabledAlpha = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::TextButton button ("AUTO");
        button.setLookAndFeel (&look);
        button.setSize (64, 34);
        button.setClickingTogglesState (c.togglesOnClick);
        button.setToggleState (c.toggleOn, juce::dontSendNotification);
        button.setEnabled (c.enabled);
        if (c.litProperty)
            button.getProperties().set ("lit", true);
        if (c.redProperty)
            button.getProperties().set ("red", true);

        // A key counts as lit exactly when its expected tint is not grey, and buttonKeyLook must
        // agree.
        const auto expectedLit = c.tint != qctest::KeyTint::grey;
        EXPECT_EQ (buttonKeyLook (button).lit, expectedLit);

        // A pixel inside the cap's left end, clear of the legend.
        const auto image = qctest::paintComponent (button, 2.0f);
        const auto cap = qctest::pixelAt (image, 2.0f, 12.0f, 17.0f);
        EXPECT_EQ (qctest::tintOf (cap), c.tint);
        if (c.enabled && c.tint == qctest::KeyTint::amber)
            enabledAlpha = cap.getAlpha();
        if (! c.enabled)
        {
            // Over a clear background: glow 0.22, shadow 0.45 and the cap at 0.55 stacked.
            ASSERT_EQ (enabledAlpha, 255);
            // The layers stack their transparency: (1 - 0.22) × (1 - 0.45) × (1 - 0.55) = 0.78 ×
            // 0.55 × 0.45 ≈ 0.193. That leaves an expected alpha of about 255 × 0.807 ≈ 206,
            // within 3.
            EXPECT_NEAR (cap.getAlpha(), 255.0f * (1.0f - 0.78f * 0.55f * 0.45f), 3.0f);
        }
        painted.add (image);
        // Detaches the look before the button goes out of scope at the end of the iteration, while
        // look itself lives on.
        button.setLookAndFeel (nullptr);
    }
    // All the painted cases are laid side by side on panel grey and saved for inspection.
    EXPECT_TRUE (qctest::saveArtefact (qctest::sheetOf (painted, Palette::panelGrey), "button-keys"));
}

// A key placed on its area draws the same key there as a plain button of that size, its
// lit glow shows whole (two pixels, not one cut by the bounds) and only the area takes clicks.
TEST (ButtonLook, KeyButtonHoldsItsGlowAndKeepsItsHitArea)
{
    CombLookAndFeel look;
    const juce::Rectangle<int> area { 10, 10, 64, 34 };
    juce::Array<juce::Image> painted;
    for (const float scale : { 1.0f, 1.75f })
    {
        SCOPED_TRACE (scale);
        juce::TextButton plain ("AUTO");
        KeyButton key ("AUTO");
        // Both buttons get the same lit toggle setup. The cast lets the KeyButton sit in one list
        // of TextButton pointers.
        for (juce::TextButton* b : { &plain, (juce::TextButton*) &key })
        {
            b->setLookAndFeel (&look);
            b->setClickingTogglesState (true);
            b->setToggleState (true, juce::dontSendNotification);
        }
        plain.setBounds (area);
        key.setKeyArea (area);
        // setKeyArea grows the bounds by glowMargin on every side. This leaves room to draw the
        // glow inside the component.
        EXPECT_EQ (key.getBounds(), area.expanded (KeyButton::glowMargin));
        // (0, 0) lies in the margin and must not take clicks. (glowMargin, glowMargin) is the
        // top-left corner of the area in local coordinates and must take them.
        EXPECT_FALSE (key.hitTest (0, 0));
        EXPECT_TRUE (key.hitTest (KeyButton::glowMargin, KeyButton::glowMargin));

        const auto plainImage = qctest::paintComponent (plain, scale);
        const auto keyImage = qctest::paintComponent (key, scale);
        painted.add (keyImage);
        // m shifts a point from the plain button's coordinates into the key's, whose origin lies a
        // margin further out.
        const float m = (float) KeyButton::glowMargin;
        // The cap and the legend sit where the plain button has them (at 1.75 the margin is not a
        // whole number of pixels, so only the smooth cap is compared, within resampling noise).
        for (const auto& p : { juce::Point<float> (12.0f, 17.0f), juce::Point<float> (32.0f, 16.0f) })
        {
            // At 1.75 only the cap point at x 12 is compared, because the legend point at x 32
            // resamples too unevenly.
            if (scale != 1.0f && p.x > 20.0f)
                continue;
            const auto a = qctest::pixelAt (keyImage, scale, p.x + m, p.y + m), b = qctest::pixelAt (plainImage, scale, p.x, p.y);
            // At scale 1 the two paintings must match pixel for pixel. At other scales each
            // channel may differ by up to 12.
            const int tolerance = scale == 1.0f ? 0 : 12;
            EXPECT_NEAR (a.getRed(), b.getRed(), tolerance);
            EXPECT_NEAR (a.getGreen(), b.getGreen(), tolerance);
            EXPECT_NEAR (a.getBlue(), b.getBlue(), tolerance);
        }
        // The glow: one pixel inside the area (as before) and one past it (cut before).
        EXPECT_GT (qctest::pixelAt (keyImage, scale, m + 0.5f, 17.0f).getAlpha(), 30);
        // Half a pixel left of the area lies in the margin. There the glow would be cut off if the
        // bounds were just the area.
        EXPECT_GT (qctest::pixelAt (keyImage, scale, m - 0.5f, 17.0f).getAlpha(), 30);
        // The cast to Component pointers lets both buttons share one list when their look is
        // cleared.
        for (auto* b : { (juce::Component*) &plain, (juce::Component*) &key })
            b->setLookAndFeel (nullptr);
    }
    EXPECT_TRUE (qctest::saveArtefact (qctest::sheetOf (painted, Palette::panelGrey), "key-button-glow"));
}

TEST (ButtonLook, LegendFitsItsKeyWithinFontLimits)
{
    struct Case
    {
        float w, h;
        const char* text;
        float minHeight, maxHeight;
    };
    // As the case comments show, a legend that fits is held between 11 and 12.5. One too wide for
    // its key shrinks but not below 9.5, and an empty one never shrinks.
    const Case cases[] = {
        { 90.0f, 24.0f, "AUTO GAIN", 12.24f, 12.24f }, // 0.68 x 18
        { 90.0f, 40.0f, "GO", 12.5f, 12.5f },          // held at the top
        { 90.0f, 12.0f, "GO", 11.0f, 11.0f },          // held at the bottom
        { 40.0f, 24.0f, "AUTO GAIN", 9.5f, 9.5f },     // far too wide: shrinks to the floor
        { 50.0f, 24.0f, "AUTO GAIN", 9.6f, 12.2f },    // a little too wide: shrinks to fit
        { 0.0f, 0.0f, "AUTO GAIN", 9.5f, 9.5f },
        { 0.0f, 0.0f, "", 11.0f, 11.0f },              // nothing to fit, nothing divided
        { 30.0f, 30.0f, "", 12.5f, 12.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h) + " " + c.text);
        const float height = buttonTextHeight (c.w, c.h, c.text);
        // Zero sizes and empty text must still give a finite height, with no division producing
        // NaN or infinity.
        EXPECT_TRUE (std::isfinite (height));
        EXPECT_GE (height, c.minHeight - 0.01f);
        EXPECT_LE (height, c.maxHeight + 0.01f);
        // Only cases whose range lies strictly between the 9.5 floor and the 12.5 top are checked
        // for width: the 90 × 24 and 50 × 24 ones. Their legend must fit within the key width less
        // 8.
        if (c.w > 8.0f && c.maxHeight < 12.5f && c.minHeight > 9.5f)
        {
            EXPECT_LE (getFont (height, true).getStringWidthFloat (c.text), c.w - 8.0f + 0.01f);
        }
    }
}

TEST (ButtonLook, LegendSinksWhenPressedAndFadesWhenDisabled)
{
    struct Case
    {
        bool enabled, down;
        int alpha, topRowShift;
    };
    // Each down case follows its up case, so upTop always holds the top row of the up legend
    // before the shift is checked.
    const Case cases[] = {
        { true, false, 235, 0 }, { true, true, 235, 1 }, { false, false, 140, 0 }, { false, true, 140, 1 },
    };
    CombLookAndFeel look;
    juce::TextButton button ("HOLD");
    button.setSize (64, 30);
    // Stays -1 until the first up case records where the legend starts.
    int upTop = -1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.enabled ? "enabled" : "disabled") + (c.down ? ", down" : ", up"));
        button.setEnabled (c.enabled);
        // The legend alone on clear glass: its most opaque pixel is its own alpha.
        const auto image = qctest::paintScaled (64, 30, 1.0f, [&] (juce::Graphics& g) {
            // Only the legend is drawn, with no key under it. The calls pass highlighted false and
            // down as the case says, straight to this look.
            look.drawButtonText (g, button, false, c.down);
        });
        int top = -1, alpha = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const int a = image.getPixelAt (x, y).getAlpha();
                alpha = std::max (alpha, a);
                // The legend's top is the first row holding any pixel more than half opaque.
                if (top < 0 && a > 128)
                    top = y;
            }
        // Enabled legends peak at about 235 alpha and disabled ones at about 140.
        EXPECT_NEAR (alpha, c.alpha, 2);
        if (! c.down)
            upTop = top;
        EXPECT_EQ (top, upTop + c.topRowShift);
    }
}

TEST (ButtonLook, EmptyAndZeroSizedKeysPaintNothingOrSafely)
{
    CombLookAndFeel look;
    // Each size fits within the 8 × 48 image it is painted into.
    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (1, 1), juce::Point<int> (3, 40) })
    {
        juce::TextButton button ("");
        button.setLookAndFeel (&look);
        button.setSize (size.x, size.y);
        juce::Image image (juce::Image::ARGB, 8, 48, true);
        {
            juce::Graphics g (image);
            button.paintEntireComponent (g, false);
        }
        if (size.x <= 2)
        {
            // At width 2 or less only painting nothing is accepted. The 3 × 40 key only has to
            // paint without failing.
            EXPECT_TRUE (qctest::isUntouched (image)) << size.x; // reduced by 1 on each side: no key left
        }
        button.setLookAndFeel (nullptr);
    }
}

TEST (PopupMenuLook, RowsFollowActiveAndHighlighted)
{
    struct Case
    {
        bool active, highlighted;
        bool filled;
        juce::Colour text;
    };
    // Only an active, highlighted row is filled with the highlight. Highlighted rows use white
    // text and others phosphor green, and inactive rows drop to 0.4 alpha.
    const Case cases[] = {
        { true, false, false, Palette::phosphorGreen },
        { true, true, true, juce::Colours::white },
        { false, true, false, juce::Colours::white.withAlpha (0.4f) },
        { false, false, false, Palette::phosphorGreen.withAlpha (0.4f) },
    };
    CombLookAndFeel look;
    juce::Array<juce::Image> rows;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.active) + juce::String ((int) c.highlighted));
        const auto image = qctest::paintScaled (200, 24, 1.0f, [&] (juce::Graphics& g) {
            // Forty Ms are far wider than 200 pixels, so the text is cut short and the right end
            // of the row stays bare. The other arguments turn off separator, tick, submenu,
            // shortcut, icon and colour.
            look.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, c.active, c.highlighted, false, false,
                                    juce::String::repeatedString ("M", 40), {}, nullptr, nullptr);
        });
        // Beyond the row's right end of text (ellipsis) lies the bare row.
        const auto bare = image.getPixelAt (190, 12);
        EXPECT_EQ (bare == Palette::menuHighlight, c.filled);
        if (! c.filled)
        {
            EXPECT_EQ (bare.getAlpha(), 0);
        }

        // The brightest text pixel carries the text colour.
        juce::Colour brightest = juce::Colours::transparentBlack;
        // Scans the text region, skips highlight-coloured pixels, and keeps any pixel at least as
        // opaque and as bright as the best so far.
        for (int x = 12; x < 120; ++x)
            for (int y = 2; y < 22; ++y)
            {
                const auto p = image.getPixelAt (x, y);
                if (p != Palette::menuHighlight && p.getAlpha() >= brightest.getAlpha() && p.getBrightness() >= brightest.getBrightness())
                    brightest = p;
            }
        EXPECT_NEAR (brightest.getAlpha(), c.text.getAlpha(), 3);
        EXPECT_NEAR (brightest.getHue(), c.text.getHue(), 0.03f);
        rows.add (image);
    }
    EXPECT_TRUE (qctest::saveArtefact (qctest::sheetOf (rows, Palette::screenBlack), "popup-rows"));
}

TEST (TooltipLook, PlacedAwayFromTheMouseAndWrappedWhenLong)
{
    CombLookAndFeel look;
    const juce::Rectangle<int> parent (0, 0, 1240, 723);
    const juce::String shortTip ("Undo");
    const auto longTip = juce::String::repeatedString ("Turn to shape the resonance. ", 12);
    // A one-line tip is its text width at 13 points plus 24.
    const int lineWidth = (int) getFont (13.0f, false).getStringWidthFloat (shortTip) + 24;

    struct Case
    {
        juce::Point<int> mouse;
        bool left, above;
    };
    // Tips go to the right of the mouse by 24, or end 12 to its left near the right edge. They sit
    // 6 below it, or end 6 above it near the bottom.
    const Case cases[] = {
        { { 100, 100 }, false, false },
        { { 1000, 600 }, true, true },
        { { 1000, 100 }, true, false },
        { { 100, 600 }, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mouse.toString());
        const auto r = look.getTooltipBounds (shortTip, c.mouse, parent);
        EXPECT_EQ (r.getWidth(), lineWidth);
        if (c.left)
        {
            EXPECT_EQ (r.getRight(), c.mouse.x - 12);
        }
        else
        {
            EXPECT_EQ (r.getX(), c.mouse.x + 24);
        }
        if (c.above)
        {
            EXPECT_EQ (r.getBottom(), c.mouse.y - 6);
        }
        else
        {
            EXPECT_EQ (r.getY(), c.mouse.y + 6);
        }
    }

    const auto oneLine = look.getTooltipBounds (shortTip, { 100, 100 }, parent);
    const auto wrapped = look.getTooltipBounds (longTip, { 100, 100 }, parent);
    EXPECT_EQ (wrapped.getWidth(), 360);
    // A long tip wraps at 360 wide, and its height must exceed three times the one-line height
    // less 14.
    EXPECT_GT (wrapped.getHeight(), 3 * (oneLine.getHeight() - 14));

    // Held inside the parent, even near its edge.
    EXPECT_TRUE (parent.contains (look.getTooltipBounds (longTip, { 1239, 722 }, parent)));

    const auto tip = qctest::paintScaled (wrapped.getWidth(), wrapped.getHeight(), 2.0f, [&] (juce::Graphics& g) {
        look.drawTooltip (g, longTip, wrapped.getWidth(), wrapped.getHeight());
    });
    // At (5, 5) the tooltip shows its screen-black background.
    EXPECT_EQ (qctest::pixelAt (tip, 2.0f, 5.0f, 5.0f), Palette::screenBlack);
    EXPECT_TRUE (qctest::saveArtefact (tip, "tooltip-x2"));
}

TEST (LedLook, LensFollowsLevelAndHaloOnlyWhenLit)
{
    const auto colour = Palette::phosphorGreen;
    const float d = 20.0f;
    // Paints one LED centred at (32, 32) in a 64 × 64 image, at the given level and diameter.
    auto paintLed = [&] (float level, float diameter) {
        return qctest::paintScaled (64, 64, 1.0f, [&] (juce::Graphics& g) {
            drawLed (g, { 32.0f, 32.0f }, diameter, colour, level);
        });
    };

    const auto off = paintLed (0.0f, d);
    // An unlit LED fills the lens patch at x 28..35, y 34..37 with the colour darkened by 2.2.
    EXPECT_TRUE (qctest::allPixelsAre (off, { 28, 34, 8, 4 }, colour.darker (2.2f)));
    // The pixel 18 to the right of the centre lies beyond a 20-wide lens. It is clear when off and
    // carries a halo only when lit.
    EXPECT_EQ (off.getPixelAt (32 + 18, 32).getAlpha(), 0); // outside the bezel: no halo

    const auto on = paintLed (1.0f, d);
    EXPECT_GT (on.getPixelAt (32 + 18, 32).getAlpha(), 10);
    // The halo keeps the LED's own hue once its alpha is set aside.
    EXPECT_NEAR (on.getPixelAt (32 + 18, 32).withAlpha (1.0f).getHue(), colour.getHue(), 0.02f);
    // The lens runs from the brightened colour (paler) near the glint to the colour itself.
    const auto farSide = on.getPixelAt (38, 38);
    EXPECT_NEAR (farSide.getRed(), colour.getRed(), 15);
    EXPECT_NEAR (farSide.getGreen(), colour.getGreen(), 3);
    EXPECT_NEAR (on.getPixelAt (29, 30).getRed(), colour.brighter (0.5f).getRed(), 6);

    // NaN and negative levels draw as fully off.
    EXPECT_TRUE (qctest::allPixelsAre (paintLed (std::nanf (""), d), { 28, 34, 8, 4 }, colour.darker (2.2f)));
    EXPECT_TRUE (qctest::allPixelsAre (paintLed (-3.0f, d), { 28, 34, 8, 4 }, colour.darker (2.2f)));
    // A zero, negative or NaN diameter draws nothing at all.
    EXPECT_TRUE (qctest::isUntouched (paintLed (1.0f, 0.0f)));
    EXPECT_TRUE (qctest::isUntouched (paintLed (1.0f, -5.0f)));
    EXPECT_TRUE (qctest::isUntouched (paintLed (1.0f, std::nanf (""))));
}

TEST (PillLook, TooWideTextStopsAtTheAreaLessSix)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, 60.0f, 26.0f);
    const auto colour = Palette::phosphorGreen;
    auto paintPill = [&] (juce::Rectangle<float> where, const juce::String& text) {
        // Paints at scale 2, so the 60 × 26 logical area becomes 120 × 52 pixels.
        return qctest::paintScaled (60, 26, 2.0f, [&] (juce::Graphics& g) { drawPill (g, where, text, colour); });
    };

    // A short text: a narrow pill in the middle, bare area at both sides.
    const auto narrow = paintPill (area, "0.5");
    // A short value leaves x 8 clear but fills the pill's upper middle.
    EXPECT_EQ (qctest::pixelAt (narrow, 2.0f, 8.0f, 13.0f).getAlpha(), 0);
    EXPECT_GT (qctest::pixelAt (narrow, 2.0f, 30.0f, 5.0f).getAlpha(), 200);

    // A long text: the pill spans 3..57 and no further.
    const auto wide = paintPill (area, "1234.5 Hz wide");
    // A too-wide text caps the pill at 3 in from each side: x 0.5 and 59.5 stay clear, while x 5
    // and 55 are filled.
    EXPECT_EQ (qctest::pixelAt (wide, 2.0f, 0.5f, 13.0f).getAlpha(), 0);
    EXPECT_EQ (qctest::pixelAt (wide, 2.0f, 59.5f, 13.0f).getAlpha(), 0);
    EXPECT_GT (qctest::pixelAt (wide, 2.0f, 5.0f, 5.0f).getAlpha(), 200);
    EXPECT_GT (qctest::pixelAt (wide, 2.0f, 55.0f, 5.0f).getAlpha(), 200);

    // An area too small for any pill draws nothing.
    EXPECT_TRUE (qctest::isUntouched (paintPill ({ 10.0f, 10.0f, 6.0f, 20.0f }, "0.5")));
    // A 6-wide area has nothing left after the six-pixel inset, and a negative size is drawn as
    // nothing too.
    EXPECT_TRUE (qctest::isUntouched (paintPill ({ 10.0f, 10.0f, -4.0f, -4.0f }, "")));
    EXPECT_TRUE (qctest::saveArtefact (qctest::sheetOf ({ narrow, wide }, Palette::panelGrey), "pills-x2"));
}

TEST (LockLook, PadlockKeyLightsAndShutsWhenLocked)
{
    struct Case
    {
        bool locked;
        qctest::KeyTint tint;
        bool shackleShut;
    };
    // An open lock is a grey key with the shackle raised. A locked one is amber with the shackle
    // shut.
    const Case cases[] = { { false, qctest::KeyTint::grey, false }, { true, qctest::KeyTint::amber, true } };
    juce::Array<juce::Image> painted;
    for (const float scale : { 1.0f, 2.0f })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (scale) + (c.locked ? " locked" : " open"));
            juce::ToggleButton lock;
            // Every button here shares the look returned by lockLook, so each button drops it
            // before it is destroyed.
            lock.setLookAndFeel (&lockLook());
            lock.setSize (24, 24);
            lock.setToggleState (c.locked, juce::dontSendNotification);
            const auto image = qctest::paintComponent (lock, scale);
            // The cap pixel at (5, 12) sits left of the padlock and carries the key's tint.
            EXPECT_EQ (qctest::tintOf (qctest::pixelAt (image, scale, 5.0f, 12.0f)), c.tint);

            // The right leg of the shackle: dark legend over the cap only when shut.
            const float cx = 12.0f, cy = 12.0f + 1.5f;
            const auto leg = qctest::pixelAt (image, scale, cx + 3.2f, cy - 4.6f);
            const auto beside = qctest::pixelAt (image, scale, cx + 5.5f, cy - 4.6f);
            // When shut, the pixel on the shackle's right leg must be darker by more than 0.2
            // brightness than the pixel 2.3 to its right on bare cap.
            EXPECT_EQ (leg.getBrightness() < beside.getBrightness() - 0.2f, c.shackleShut);
            painted.add (image);
            lock.setLookAndFeel (nullptr);
        }
    EXPECT_TRUE (qctest::saveArtefact (qctest::sheetOf (painted, Palette::panelGrey), "lock-keys"));
}

TEST (KeyLook, SlicesJoinWithoutSeamsAtEveryScreenScale)
{
    // Across the cap's face the grey key is one even tone; where two slices meet
    // the dark shadow under the key must not show through as a line.
    struct Case
    {
        float scale, x, w, h;
    };
    // Fractional x positions and scales from 0.6 to 2 place slice edges between device pixels,
    // which is where seams would show.
    const Case cases[] = {
        { 1.0f, 10.0f, 42.0f, 32.0f }, { 1.0f, 10.3f, 42.0f, 32.0f }, { 1.0f, 10.7f, 110.0f, 26.0f },
        { 0.6f, 10.0f, 42.0f, 32.0f }, { 0.6f, 10.5f, 64.0f, 24.0f }, { 1.25f, 10.0f, 42.0f, 32.0f },
        { 1.75f, 10.2f, 42.0f, 32.0f }, { 2.0f, 10.0f, 42.0f, 32.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.scale) + " at x " + juce::String (c.x) + ", " + juce::String (c.w) + " wide");
        const auto image = qctest::paintScaled (200, 60, c.scale, [&] (juce::Graphics& g) {
            g.fillAll (Palette::panelGrey);
            drawKey (g, { c.x, 10.0f, c.w, c.h }, false, false, true, false);
        });
        // Takes the key's middle row and its middle half in device pixels. At scale 1.75, x 10.2,
        // 42 × 32: row (10 + 16) × 1.75 = 45.5 → 45, from ceil(20.7 × 1.75 = 36.2) = 37, to (int)
        // (41.7 × 1.75 = 72.97) = 72.
        const int row = (int) ((10.0f + 0.5f * c.h) * c.scale);
        const int from = (int) std::ceil ((c.x + 0.25f * c.w) * c.scale);
        const int to = (int) ((c.x + 0.75f * c.w) * c.scale);
        const auto face = image.getPixelAt ((from + to) / 2, row);
        int worst = 0;
        for (int px = from; px <= to; ++px)
        {
            const auto p = image.getPixelAt (px, row);
            worst = std::max ({ worst, std::abs (p.getRed() - face.getRed()), std::abs (p.getGreen() - face.getGreen()),
                                std::abs (p.getBlue() - face.getBlue()) });
        }
        // No channel along that row may stray more than 3 from the middle pixel.
        EXPECT_LE (worst, 3);
    }
}

// Everything this look draws, side by side, for a person to judge by eye.
TEST (LookSheet, PanelPiecesPaintedAtScaleOneAndTwo)
{
    // Nothing is asserted here beyond saving. The sheet shows keys in several states, pills, LEDs,
    // a popup menu, a tooltip and the corner resizer.
    CombLookAndFeel look;
    for (const float scale : { 1.0f, 2.0f })
    {
        const auto sheet = qctest::paintScaled (560, 200, scale, [&] (juce::Graphics& g) {
            g.fillAll (Palette::panelGrey);
            drawKey (g, { 10, 10, 42, 32 }, false, false, true, false);
            drawKey (g, { 62, 10, 42, 32 }, true, false, true, false);
            drawKey (g, { 114, 10, 42, 32 }, true, false, true, true);
            drawKey (g, { 166, 10, 42, 32 }, true, true, true, false);
            drawKey (g, { 218, 10, 42, 32 }, false, false, false, false);
            drawKey (g, { 270, 10, 110, 26 }, true, false, true, false);
            drawKey (g, { 390, 10, 110, 26 }, false, false, true, false);

            drawPill (g, { 10, 60, 70, 26 }, "440.0 Hz", Palette::phosphorGreen);
            drawPill (g, { 90, 60, 70, 26 }, "12000.0 Hz", Palette::disperserViolet);
            drawPill (g, { 170, 60, 70, 26 }, "-6.0 dB", Palette::lfoColour);

            drawLed (g, { 270, 73 }, 11.0f, Palette::phosphorGreen, 1.0f);
            drawLed (g, { 300, 73 }, 11.0f, Palette::phosphorGreen, 0.0f);
            drawLed (g, { 330, 73 }, 13.44f, Palette::alarmRed, 1.0f);
            drawLed (g, { 360, 73 }, 13.44f, Palette::lfoColour, 0.5f);

            {
                juce::Graphics::ScopedSaveState s (g);
                g.setOrigin (10, 100);
                // Each save state moves the origin to the piece's spot and clips to its box, so
                // the menu and tooltip stay in their place on the sheet.
                g.reduceClipRegion (0, 0, 220, 90);
                look.drawPopupMenuBackground (g, 220, 90);
                look.drawPopupMenuSectionHeader (g, { 0, 2, 220, 20 }, "FACTORY");
                look.drawPopupMenuItem (g, { 0, 22, 220, 22 }, false, true, true, true, false, "Glass Harp", {}, nullptr, nullptr);
                look.drawPopupMenuItem (g, { 0, 44, 220, 22 }, false, true, false, false, true, "User presets", {}, nullptr, nullptr);
                // The first argument true draws this 8-high row as a separator between the items.
                look.drawPopupMenuItem (g, { 0, 66, 220, 8 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
                look.drawPopupMenuItem (g, { 0, 70, 220, 20 }, false, false, false, false, false, "Disabled", {}, nullptr, nullptr);
            }
            {
                juce::Graphics::ScopedSaveState s (g);
                g.setOrigin (250, 100);
                g.reduceClipRegion (0, 0, 200, 40);
                look.drawTooltip (g, "Show comb 1 on the panel.", 200, 40);
            }
            {
                juce::Graphics::ScopedSaveState s (g);
                g.setOrigin (500, 150);
                // The corner resizer is drawn at 40 × 40, passed true and false for its two flags.
                look.drawCornerResizer (g, 40, 40, true, false);
            }
        });
        EXPECT_TRUE (qctest::saveArtefact (sheet, "look-sheet-x" + juce::String ((int) scale)));
    }
}
