/*
 * Calls the screen controls' mouse handlers directly and checks what the controls send and how
 * they paint. CrtValue fields are bound to the processor's bend parameter and watched by a
 * parameter listener that counts gesture begins and ends. CrtButton is checked for where a release
 * counts as a click and for its lit and unlit looks. VoicingPad is wired to a recorded curve
 * through getCurve, onCurveChanged and the gesture callbacks, and a second test wires it to the
 * processor's undo. Each interruption (rebinding, hiding, removing or destroying mid-drag) must
 * close the open gesture exactly once, and the last test lays the controls over a CrtScreen to
 * compare button fills.
 */
#include "processor/QuorvelCombProcessor.h"
#include "widgets/CrtButton.h"
#include "widgets/CrtScreen.h"
#include "widgets/CrtValue.h"
#include "widgets/ScreenPlot.h"
#include "widgets/WidgetTestSupport.h"
#include "widgets/Palette.h"
#include "widgets/VoicingPad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Presses and drags carry the left button, with Shift for fine drags; releases pass empty
// modifiers.
const auto leftButton = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
const auto leftWithShift = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

// A mouse event where the pointer stands still (pressed, dragged or released there).
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods = leftButton, int clicks = 1)
{
    // The position and the mouse-down position are both set to the given point, so an event's own
    // drag offset is always zero.
    return qcwidgettest::mouseEvent (c, position, position, mods, clicks);
}

// Controls are drawn on the screen glass, so their pictures are kept on its black.
void saveOnScreen (const juce::Image& image, const juce::String& name)
{
    // savePng puts the image on screenBlack, the colour of the glass the controls are drawn on.
    qcwidgettest::savePng (image, name + ".png", qcui::Palette::screenBlack);
}

juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    // Returns the first ranged parameter whose ID matches, or nullptr; callers use the result
    // unchecked, so the ID must exist.
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->getParameterID() == id)
            return ranged;
    return nullptr;
}

// Counts the change gestures that reach one parameter.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    // Each gesture start and each gesture end bumps its own counter; value changes are ignored.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
    int begins = 0, ends = 0;
};

// A value field bound to comb 1's Bend (-1..1), as the editor binds it.
struct BendField
{
    BendField()
    {
        bend = findParameter (processor, "bend");
        // 80 by 18 is the size the press and drag positions below are chosen for.
        field.setBounds (0, 0, 80, 18);
        field.setParameter (bend);
        bend->addListener (&gestures);
    }
    // The counter is removed in the destructor body, while the processor and its parameter still
    // exist.
    ~BendField() { bend->removeListener (&gestures); }

    // plain maps the normalised 0..1 value back to -1..1; set maps the other way and notifies
    // listeners of the value, opening no gesture.
    float plain() const { return bend->convertFrom0to1 (bend->getValue()); }
    void set (float v) { bend->setValueNotifyingHost (bend->convertTo0to1 (v)); }
    void press (float y) { field.mouseDown (mouseAt (field, { 40.0f, y })); }
    void dragTo (float y, juce::ModifierKeys mods = leftButton) { field.mouseDrag (mouseAt (field, { 40.0f, y }, mods)); }
    // A release carries no held buttons.
    void release (float y) { field.mouseUp (mouseAt (field, { 40.0f, y }, {})); }

    // processor is declared first so it is destroyed last, after the field and the counter that
    // both refer to its parameter.
    QuorvelCombProcessor processor;
    juce::RangedAudioParameter* bend = nullptr;
    qcui::CrtValue field { "BEND" };
    GestureCounter gestures;
};

int alphaAt (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getAlpha(); }

// Takes the largest alpha in the area, so bright text can be told from faint text wherever the
// glyphs fall.
int strongestAlpha (const juce::Image& image, juce::Rectangle<int> area)
{
    int best = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = std::max (best, alphaAt (image, x, y));
    return best;
}

// The pad as the editor lays it: over the whole response screen.
constexpr int padWidth = 565, padHeight = 200;
// padPlot holds the plot geometry for a pad of this size; its x, w, bottom and zeroDbY are what
// padPoint inverts.
const qcui::ScreenPlot padPlot { (float) padWidth, (float) padHeight };

juce::Point<float> padPoint (float band, float level)
{
    // Band 0 sits at the plot's left x and band 47 at its right edge; level 0 is at the bottom and
    // level 1 at the 0 dB line. So band 23.5 at level 0.5 is the plot's horizontal middle, half
    // way between the bottom and 0 dB.
    return { padPlot.x + padPlot.w * band / 47.0f, padPlot.bottom - level * (padPlot.bottom - padPlot.zeroDbY) };
}

// Records everything a pad sends.
struct RecordedPad
{
    // getCurve reads stored, so a test can change stored between strokes; each curve sent is
    // appended to curves, and the gesture callbacks bump starts and ends.
    explicit RecordedPad (VoicingCurve initial = makeFlatVoicingCurve()) : stored (initial)
    {
        pad.setBounds (0, 0, padWidth, padHeight);
        // The callbacks capture this, so a RecordedPad must stay where it was built.
        pad.getCurve = [this] { return this->stored; };
        pad.onCurveChanged = [this] (const VoicingCurve& c) { curves.push_back (c); };
        pad.onGestureStart = [this] { ++starts; };
        pad.onGestureEnd = [this] { ++ends; };
    }

    VoicingCurve stored;
    qcui::VoicingPad pad;
    std::vector<VoicingCurve> curves;
    int starts = 0, ends = 0;
};
} // namespace

//==============================================================================
TEST (CrtValue, DragSpansTheRangeInTwoHundredPixelsOrTenTimesFinerWithShift)
{
    struct Case { float up; bool shift; float expected; };
    // The range -1..1 spans 200 pixels, so one pixel is 0.01: 100 up gives 1.0, 50 down gives
    // -0.5, and 300 up would be 3 but is held at 1. With Shift one pixel is 0.001, so 40 down
    // gives -0.04.
    const Case cases[] = {
        { 100.0f, false, 1.0f },
        { 100.0f, true, 0.1f },
        { -50.0f, false, -0.5f },
        { 300.0f, false, 1.0f },  // held at the range's end
        { -40.0f, true, -0.04f },
    };

    for (const auto& c : cases)
    {
        BendField f;
        // Every case uses a fresh field; the expected values imply that the drag starts from 0.
        f.press (150.0f);
        // Moving up means a smaller y, hence 150 - up.
        f.dragTo (150.0f - c.up, c.shift ? leftWithShift : leftButton);
        EXPECT_NEAR (f.plain(), c.expected, 1e-4f) << c.up << (c.shift ? " with Shift" : "");
        f.release (150.0f - c.up);
        // Press, drag and release make exactly one begin and one end.
        EXPECT_EQ (f.gestures.begins, 1);
        EXPECT_EQ (f.gestures.ends, 1);
    }
}

// A slow drag from +0.3 down through zero: one gesture; while the running value
// lies within 0.015 of zero the parameter holds exactly 0 and reads 0; past the
// zone it follows the running value again.
TEST (CrtValue, DeadZoneHoldsZeroWhileTheDragPassesThrough)
{
    BendField f;
    f.set (0.3f);
    f.press (100.0f);
    // Each pixel down lowers the running value by 0.01, from 0.3 to -0.2 at px 50; px 29, 30 and
    // 31 give 0.01, 0 and -0.01, all inside the zone, so the parameter reads exactly 0 there.
    for (int px = 1; px <= 50; ++px)
    {
        f.dragTo (100.0f + (float) px);
        const float running = 0.3f - 0.01f * (float) px;
        // Values within 0.0001 of the 0.015 boundary fall in neither branch, so float rounding at
        // the edge cannot flip the check.
        if (std::abs (running) < 0.0149f)
        {
            EXPECT_EQ (f.plain(), 0.0f) << running;
            EXPECT_EQ (f.field.getDisplayText(), "BEND 0");
        }
        else if (std::abs (running) > 0.0151f)
        {
            EXPECT_NEAR (f.plain(), running, 1e-4f);
        }
    }
    f.release (150.0f);
    // After the release the parameter keeps the last running value, -0.2, shown as -20.
    EXPECT_NEAR (f.plain(), -0.2f, 1e-4f);
    EXPECT_EQ (f.field.getDisplayText(), "BEND -20");
    EXPECT_EQ (f.gestures.begins, 1);
    EXPECT_EQ (f.gestures.ends, 1);
}

TEST (CrtValue, DoubleClickSetsZeroAsOneGestureAndAnUnboundFieldIgnoresTheMouse)
{
    BendField f;
    f.set (0.4f);
    // The double click sets 0 inside a single begin and end.
    f.field.mouseDoubleClick (mouseAt (f.field, { 40.0f, 9.0f }));
    EXPECT_EQ (f.plain(), 0.0f);
    EXPECT_EQ (f.gestures.begins, 1);
    EXPECT_EQ (f.gestures.ends, 1);

    // Right button: no drag.
    f.field.mouseDown (mouseAt (f.field, { 40.0f, 9.0f }, juce::ModifierKeys::rightButtonModifier));
    f.dragTo (0.0f);
    EXPECT_EQ (f.plain(), 0.0f);

    // Unbound: presses, drags and double clicks change nothing and send nothing.
    f.set (0.25f);
    // Unbinding with no drag open sends nothing, so begins stays at the 1 from the double click.
    f.field.setParameter (nullptr);
    f.press (100.0f);
    f.dragTo (0.0f);
    f.release (0.0f);
    f.field.mouseDoubleClick (mouseAt (f.field, { 40.0f, 9.0f }));
    EXPECT_NEAR (f.plain(), 0.25f, 1e-5f);
    EXPECT_EQ (f.gestures.begins, 1);
    EXPECT_EQ (f.field.getDisplayText(), "BEND +25"); // its last value stays on show

    // Bound but of no size: nothing on screen to press.
    BendField hidden;
    // At 0 by 0 every handler must do nothing, so the counter never sees a begin.
    hidden.field.setSize (0, 0);
    hidden.set (0.25f);
    hidden.press (100.0f);
    hidden.dragTo (0.0f);
    hidden.release (0.0f);
    hidden.field.mouseDoubleClick (mouseAt (hidden.field, { 0.0f, 0.0f }));
    EXPECT_NEAR (hidden.plain(), 0.25f, 1e-5f);
    EXPECT_EQ (hidden.gestures.begins, 0);
}

// Rebinding, hiding or removing the field mid-drag ends the open gesture; the
// release that follows sends nothing more.
TEST (CrtValue, AnInterruptedDragEndsItsGesture)
{
    struct Case { const char* name; std::function<void (BendField&, juce::Component&)> interrupt; };
    // Each case drags 20 pixels up from y 100, setting bend to 0.2; after the interruption, the
    // drag to y 60 must not move bend on to 0.4.
    const Case cases[] = {
        { "rebound", [] (BendField& f, juce::Component&) { f.field.setParameter (findParameter (f.processor, "shift")); } },
        { "hidden", [] (BendField& f, juce::Component&) { f.field.setVisible (false); } },
        { "removed", [] (BendField& f, juce::Component& parent) { parent.removeChildComponent (&f.field); } },
    };

    for (const auto& c : cases)
    {
        BendField f;
        juce::Component parent;
        // The parent gives the removed case a component to remove the field from; every case uses
        // the same setup.
        parent.addAndMakeVisible (f.field);
        f.press (100.0f);
        f.dragTo (80.0f);
        c.interrupt (f, parent);
        EXPECT_EQ (f.gestures.ends, 1) << c.name;
        f.dragTo (60.0f);
        f.release (60.0f);
        EXPECT_EQ (f.gestures.begins, 1) << c.name;
        EXPECT_EQ (f.gestures.ends, 1) << c.name;
        EXPECT_NEAR (f.plain(), 0.2f, 1e-4f) << c.name;
    }

    // Destroyed mid-drag.
    QuorvelCombProcessor processor;
    auto* bend = findParameter (processor, "bend");
    GestureCounter gestures;
    bend->addListener (&gestures);
    {
        qcui::CrtValue field ("BEND");
        field.setBounds (0, 0, 80, 18);
        field.setParameter (bend);
        field.mouseDown (mouseAt (field, { 40.0f, 9.0f }));
    }
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    bend->removeListener (&gestures);
}

// Texts and looks at rest: the number rounds to whole percent; a value of at
// most 0.005 draws faintly, above that brightly; a drag fills the box.
TEST (CrtValue, TextsAndLooks)
{
    struct Case { float value; const char* text; bool active; };
    // 0.004 rounds to 0 percent and draws faint; 0.006 is 0.6 percent, shown as +1, and draws
    // bright.
    const Case cases[] = {
        { 0.0f, "BEND 0", false },
        { 0.004f, "BEND 0", false },
        { 0.006f, "BEND +1", true },
        { 0.35f, "BEND +35", true },
        { -0.2f, "BEND -20", true },
    };

    for (const auto& c : cases)
    {
        BendField f;
        f.set (c.value);
        EXPECT_EQ (f.field.getDisplayText(), c.text);

        for (float scale : { 1.0f, 2.0f })
        {
            // Painted at scales 1 and 2; every pixel position below is a logical position times s.
            const auto image = qcwidgettest::paintAtScale (f.field, scale);
            const int s = (int) scale;
            saveOnScreen (image, "crt-value-" + juce::String (c.text).replace (" ", "_") + "-x" + juce::String (s));
            // The outline's left edge, half way down; the fill inside; the text's strongest pixel.
            EXPECT_NEAR (alphaAt (image, 0, 9 * s), c.active ? 127 : 56, 6) << c.text;
            // (3, 3) is inside the box but clear of the text: at rest the box has no fill.
            EXPECT_EQ (alphaAt (image, 3 * s, 3 * s), 0);
            // A 72 by 14 area from (4, 2), inside the 80 by 18 field.
            const int text = strongestAlpha (image, { 4 * s, 2 * s, 72 * s, 14 * s });
            if (c.active)
            {
                // Bright text must go above 220 and faint text stay below 140.
                EXPECT_GT (text, 220) << c.text;
            }
            else
            {
                EXPECT_LT (text, 140) << c.text;
            }
        }
    }

    BendField dragged;
    // A press with no drag is enough to show the dragging look.
    dragged.press (9.0f);
    const auto image = qcwidgettest::paintAtScale (dragged.field, 2.0f);
    saveOnScreen (image, "crt-value-dragging-x2");
    // At scale 2, (6, 6) is the logical fill point (3, 3), where 76 is about 0.3 × 255; (0, 18) is
    // the outline half way down, where 204 is 0.8 × 255.
    EXPECT_NEAR (alphaAt (image, 6, 6), 76, 6);   // fill at 0.3
    EXPECT_NEAR (alphaAt (image, 0, 18), 204, 6); // outline at 0.8
    dragged.release (9.0f);
}

//==============================================================================
TEST (CrtButton, ClicksOnlyWhenReleasedOverItself)
{
    struct Case { juce::Point<float> release; bool clicks; };
    // The button covers x 0..59 and y 0..17, so a release at (59, 17) clicks, while x = 60, x = -3
    // and y = 18.4 fall outside.
    const Case cases[] = {
        { { 30.0f, 9.0f }, true },
        { { 0.0f, 0.0f }, true },
        { { 59.0f, 17.0f }, true },
        { { 60.0f, 9.0f }, false },  // just past the right edge: over the next button
        { { -3.0f, 9.0f }, false },
        { { 30.0f, 18.4f }, false },
    };

    for (const auto& c : cases)
    {
        qcui::CrtButton button ("SAVE COMB");
        button.setBounds (0, 0, 60, 18);
        int clicks = 0;
        button.onClick = [&] { ++clicks; };
        button.mouseDown (mouseAt (button, { 30.0f, 9.0f }));
        // A press alone does not click.
        EXPECT_EQ (clicks, 0);
        button.mouseUp (mouseAt (button, c.release, {}));
        EXPECT_EQ (clicks, c.clicks ? 1 : 0) << c.release.toString();
    }

    qcui::CrtButton empty ("FLAT"); // no callback yet: a click does nothing
    empty.setBounds (0, 0, 60, 18);
    // Nothing is asserted: the call only has to return.
    empty.mouseUp (mouseAt (empty, { 30.0f, 9.0f }, {}));
}

TEST (CrtButton, LitAndUnlitLooks)
{
    for (bool lit : { false, true })
        for (float scale : { 1.0f, 2.0f })
        {
            qcui::CrtButton button (lit ? "DRAWN" : "DRAW");
            button.setBounds (0, 0, 60, 18);
            // lit is a public field, set directly before painting.
            button.lit = lit;
            const auto image = qcwidgettest::paintAtScale (button, scale);
            const int s = (int) scale;
            saveOnScreen (image, juce::String ("crt-button-") + (lit ? "lit" : "unlit") + "-x" + juce::String (s));
            // 71 is about 0.28 × 255; an unlit button has no fill.
            EXPECT_NEAR (alphaAt (image, 3 * s, 3 * s), lit ? 71 : 0, 4); // fill at 0.28 when lit
            if (! lit)
            {
                EXPECT_NEAR (alphaAt (image, 0, 9 * s), 127, 6); // outline at 0.5
            }
            // Lit text is white mixed toward green; unlit text is green.
            int red = 0;
            for (int y = 2 * s; y < 16 * s; ++y)
                for (int x = 4 * s; x < 56 * s; ++x)
                    if (image.getPixelAt (x, y).getAlpha() > 200)
                        red = std::max (red, (int) image.getPixelAt (x, y).getRed());
            EXPECT_GT (red, lit ? 200 : 140);
            if (! lit)
            {
                EXPECT_LT (red, 170);
            }
        }
}

//==============================================================================
TEST (VoicingPad, PointerMapsToBandsAndLevelsOverThePlot)
{
    VoicingCurve half;
    // Every band starts at 0.5, so a tap shows as the one band that differs.
    half.fill (0.5f);

    struct Case { const char* name; juce::Point<float> at; int band; float level; };
    // A level of 0.029 still reads 0, so the pad snaps low levels to 0. Points outside the plot
    // are held at band 0 or 47 and level 0 or 1, and band 11.49 rounds to 11.
    const Case cases[] = {
        { "plot bottom", padPoint (20.0f, 0.0f), 20, 0.0f },
        { "just above the bottom snaps to 0", padPoint (20.0f, 0.029f), 20, 0.0f },
        { "the 0 dB line", padPoint (20.0f, 1.0f), 20, 1.0f },
        { "above the 0 dB line", { padPoint (20.0f, 1.0f).x, padPlot.y - 10.0f }, 20, 1.0f },
        { "left of the plot", { 2.0f, padPoint (0.0f, 0.25f).y }, 0, 0.25f },
        { "at the plot's left edge", padPoint (0.0f, 0.75f), 0, 0.75f },
        { "right of the plot", { (float) padWidth - 2.0f, padPoint (0.0f, 0.25f).y }, 47, 0.25f },
        { "at the plot's right edge", padPoint (47.0f, 0.75f), 47, 0.75f },
        { "below the plot", { padPoint (33.0f, 0.0f).x, (float) padHeight - 1.0f }, 33, 0.0f },
        { "a band's exact place", padPoint (11.0f, 0.6f), 11, 0.6f },
        { "nearer the band below", padPoint (11.49f, 0.6f), 11, 0.6f },
    };

    for (const auto& c : cases)
    {
        RecordedPad r (half);
        r.pad.mouseDown (mouseAt (r.pad, c.at));
        r.pad.mouseUp (mouseAt (r.pad, c.at, {}));
        // A tap without a drag sends exactly one curve and opens and closes one gesture.
        ASSERT_EQ (r.curves.size(), 1u) << c.name;
        auto expected = half;
        expected[(size_t) c.band] = c.level;
        for (size_t k = 0; k < expected.size(); ++k)
            EXPECT_NEAR (r.curves[0][k], expected[k], 1e-4f) << c.name << ", band " << k;
        EXPECT_EQ (r.starts, 1);
        EXPECT_EQ (r.ends, 1);
    }
}

// A fast drag fills every band it skipped with a straight line between the two
// pointer positions, in both directions; one stroke is one gesture.
TEST (VoicingPad, StrokeAcrossBandsInOneEvent)
{
    struct Case { float fromBand, fromLevel, toBand, toLevel; std::vector<std::pair<int, float>> bands; };
    // From band 10 at 1.0 to band 14 at 0.2, the line drops 0.2 per band, so bands 11 to 13 get
    // 0.8, 0.6 and 0.4; the reverse drag gives the same bands, and a drag within one band just
    // moves that band to the new level.
    const Case cases[] = {
        { 10.0f, 1.0f, 14.0f, 0.2f, { { 10, 1.0f }, { 11, 0.8f }, { 12, 0.6f }, { 13, 0.4f }, { 14, 0.2f } } },
        { 14.0f, 0.2f, 10.0f, 1.0f, { { 10, 1.0f }, { 11, 0.8f }, { 12, 0.6f }, { 13, 0.4f }, { 14, 0.2f } } },
        { 30.0f, 0.5f, 30.0f, 0.9f, { { 30, 0.9f } } },
    };

    for (const auto& c : cases)
    {
        VoicingCurve start;
        start.fill (0.5f);
        RecordedPad r (start);
        r.pad.mouseDown (mouseAt (r.pad, padPoint (c.fromBand, c.fromLevel)));
        r.pad.mouseDrag (mouseAt (r.pad, padPoint (c.toBand, c.toLevel)));
        r.pad.mouseUp (mouseAt (r.pad, padPoint (c.toBand, c.toLevel), {}));

        // Two curves: one from the press and one from the drag; the release sends no more.
        ASSERT_EQ (r.curves.size(), 2u);
        auto expected = start;
        for (auto [band, level] : c.bands)
            expected[(size_t) band] = level;
        for (size_t k = 0; k < expected.size(); ++k)
            EXPECT_NEAR (r.curves[1][k], expected[k], 1e-4f) << "band " << k;
        EXPECT_EQ (r.starts, 1);
        EXPECT_EQ (r.ends, 1);
    }
}

// Each stroke starts from the stored curve, whatever changed it since the last one.
TEST (VoicingPad, EachStrokeStartsFromTheStoredCurve)
{
    RecordedPad r;
    r.pad.mouseDown (mouseAt (r.pad, padPoint (5.0f, 0.0f)));
    r.pad.mouseUp (mouseAt (r.pad, padPoint (5.0f, 0.0f), {}));
    r.stored[40] = 0.25f; // an undo, a preset or another editor
    r.pad.mouseDown (mouseAt (r.pad, padPoint (6.0f, 0.0f)));
    r.pad.mouseUp (mouseAt (r.pad, padPoint (6.0f, 0.0f), {}));
    ASSERT_EQ (r.curves.size(), 2u);
    // Band 5 is back at the flat curve's 1.0 because the first stroke went only into curves, never
    // into stored, while band 40 keeps the stored 0.25.
    EXPECT_EQ (r.curves[1][5], 1.0f);
    EXPECT_EQ (r.curves[1][6], 0.0f);
    EXPECT_EQ (r.curves[1][40], 0.25f);
}

// The framework's double click: two one-point strokes, then the flat curve as a
// stroke of its own, which undo takes back alone.
TEST (VoicingPad, DoubleClickRestoresTheFlatCurveAsItsOwnUndoStep)
{
    QuorvelCombProcessor processor;
    double clock = 100.0;
    // setUndoClock replaces the time source with clock, which the test advances by hand between
    // edits.
    processor.setUndoClock ([&clock] { return clock; });

    qcui::VoicingPad pad;
    pad.setBounds (0, 0, padWidth, padHeight);
    pad.getCurve = [&] { return processor.getVoicing (0); };
    pad.onCurveChanged = [&] (const VoicingCurve& c) { processor.setVoicing (0, c); };
    pad.onGestureStart = [&] { processor.beginContinuousEdit(); };
    pad.onGestureEnd = [&] { processor.endContinuousEdit(); };

    auto drawn = makeFlatVoicingCurve();
    drawn[3] = 0.25f;
    processor.setVoicing (0, drawn);
    clock += 5.0;

    const auto at = padPoint (20.0f, 0.5f);
    pad.mouseDown (mouseAt (pad, at));
    pad.mouseUp (mouseAt (pad, at, {}));
    clock += 0.2;
    // The second press and release carry a click count of 2, followed by mouseDoubleClick, in the
    // order the framework delivers a double click.
    pad.mouseDown (mouseAt (pad, at, leftButton, 2));
    pad.mouseUp (mouseAt (pad, at, {}, 2));
    pad.mouseDoubleClick (mouseAt (pad, at, {}, 2));
    EXPECT_EQ (processor.getVoicing (0), makeFlatVoicingCurve());

    auto stroked = drawn;
    stroked[20] = 0.5f;
    // The first undo takes back only the flat curve, leaving drawn with band 20 at 0.5; the second
    // reaches drawn itself.
    ASSERT_TRUE (processor.undo());
    EXPECT_EQ (processor.getVoicing (0), stroked);
    ASSERT_TRUE (processor.undo());
    EXPECT_EQ (processor.getVoicing (0), drawn);
    // No continuous edit is left open afterwards.
    EXPECT_FALSE (processor.isInContinuousEdit());
}

// A pad too small to hold a plot takes no part in the mouse: no band can be read
// from the pointer, so nothing is sent and no gesture opens.
TEST (VoicingPad, PadTooSmallForItsPlotIgnoresTheMouse)
{
    // Each size is too small for the plot in width, in height or in both; the block below shows
    // that 29 by 45 is enough.
    for (auto [w, h] : { std::pair { 0, 0 }, std::pair { 28, 200 }, std::pair { 565, 44 }, std::pair { 27, 30 } })
    {
        RecordedPad r;
        r.pad.setBounds (0, 0, w, h);
        const juce::Point<float> at (10.0f, 10.0f);
        r.pad.mouseDown (mouseAt (r.pad, at));
        r.pad.mouseDrag (mouseAt (r.pad, at + juce::Point<float> (50.0f, 5.0f)));
        r.pad.mouseUp (mouseAt (r.pad, at, {}));
        r.pad.mouseDoubleClick (mouseAt (r.pad, at, {}, 2));
        EXPECT_TRUE (r.curves.empty()) << w << " x " << h;
        EXPECT_EQ (r.starts, 0);
        EXPECT_EQ (r.ends, 0);
    }

    // Just big enough: every band written stays inside 0..47 with a level in 0..1.
    RecordedPad r;
    // Pointer positions far outside the pad are held at the plot's edges, so a drag from bottom
    // left to top right writes band 0 at 0 and band 47 at 1.
    r.pad.setBounds (0, 0, 29, 45);
    r.pad.mouseDown (mouseAt (r.pad, { -500.0f, 1000.0f }));
    r.pad.mouseDrag (mouseAt (r.pad, { 500.0f, -1000.0f }));
    r.pad.mouseUp (mouseAt (r.pad, { 500.0f, -1000.0f }, {}));
    ASSERT_EQ (r.curves.size(), 2u);
    EXPECT_EQ (r.curves[1][0], 0.0f);
    EXPECT_EQ (r.curves[1][47], 1.0f);
    for (float level : r.curves[1])
        EXPECT_TRUE (level >= 0.0f && level <= 1.0f);
}

TEST (VoicingPad, AnInterruptedStrokeEndsItsGesture)
{
    struct Case { const char* name; std::function<void (juce::Component&, qcui::VoicingPad&)> interrupt; };
    const Case cases[] = {
        { "hidden", [] (juce::Component&, qcui::VoicingPad& pad) { pad.setVisible (false); } },
        { "removed", [] (juce::Component& parent, qcui::VoicingPad& pad) { parent.removeChildComponent (&pad); } },
    };

    for (const auto& c : cases)
    {
        RecordedPad r;
        juce::Component parent;
        parent.addAndMakeVisible (r.pad);
        // The press opens a gesture and sends one curve; the interruption must end that gesture,
        // and the drag and release after it must send nothing.
        r.pad.mouseDown (mouseAt (r.pad, padPoint (4.0f, 0.5f)));
        c.interrupt (parent, r.pad);
        EXPECT_EQ (r.ends, 1) << c.name;
        r.pad.mouseDrag (mouseAt (r.pad, padPoint (8.0f, 0.5f)));
        r.pad.mouseUp (mouseAt (r.pad, padPoint (8.0f, 0.5f), {}));
        EXPECT_EQ (r.starts, 1) << c.name;
        EXPECT_EQ (r.ends, 1) << c.name;
        EXPECT_EQ (r.curves.size(), 1u) << c.name; // the drag after the end sent nothing
    }

    int ends = 0;
    {
        // A pad destroyed after a press with no release must still call onGestureEnd once.
        qcui::VoicingPad pad;
        pad.setBounds (0, 0, padWidth, padHeight);
        pad.onGestureEnd = [&ends] { ++ends; };
        pad.mouseDown (mouseAt (pad, padPoint (4.0f, 0.5f)));
    }
    EXPECT_EQ (ends, 1);
}

//==============================================================================
// The controls as they sit on the screen glass: readable over the phosphor, the
// lit button standing out from the unlit ones.
TEST (ScreenControls, ReadOverTheScreen)
{
    QuorvelCombProcessor processor;
    // Bend is set to 0.35 before it is bound, so the bend field shows +35.
    findParameter (processor, "bend")->setValueNotifyingHost (findParameter (processor, "bend")->convertTo0to1 (0.35f));

    juce::Component panel;
    panel.setSize (padWidth, padHeight);
    qcui::CrtScreen screen;
    screen.setBounds (panel.getLocalBounds());
    screen.infoRightInset = 148.0f;
    screen.setInfo ("110.0 HZ  6 VOICES  FB 85%", "COMB 1  SPECIMEN 00001", "BEND +35%");
    screen.setSettings (CombSettings(), 48000.0);
    screen.setTime (13.0);
    panel.addAndMakeVisible (screen);

    qcui::CrtButton draw ("DRAWN"), flat ("FLAT"), tail ("TAIL 4S");
    // DRAWN and TAIL 4S are lit; FLAT is not.
    draw.lit = tail.lit = true;
    qcui::CrtValue bend ("BEND"), spiral ("SPIRAL");
    bend.setParameter (findParameter (processor, "bend"));
    spiral.setParameter (findParameter (processor, "shift"));
    // Two rows of controls at y 26 and 46, starting at x 405, in panel coordinates.
    const std::pair<juce::Component*, juce::Rectangle<int>> placed[] = {
        { &draw, { 405, 26, 46, 16 } }, { &flat, { 455, 26, 40, 16 } }, { &tail, { 499, 26, 52, 16 } },
        { &bend, { 405, 46, 70, 16 } }, { &spiral, { 479, 46, 72, 16 } },
    };
    for (auto [control, bounds] : placed)
    {
        control->setBounds (bounds);
        panel.addAndMakeVisible (control);
    }

    for (float scale : { 1.0f, 2.0f })
    {
        const auto image = qcwidgettest::paintAtScale (panel, scale);
        qcwidgettest::savePng (image, "crt-screen-controls-x" + juce::String ((int) scale) + ".png");
        // Inside each button, away from its text: a lit fill is greener than an unlit one.
        const int litGreen = qcwidgettest::pixelAt (image, 408.0f, 29.0f, scale).getGreen();
        const int unlitGreen = qcwidgettest::pixelAt (image, 458.0f, 29.0f, scale).getGreen();
        EXPECT_GT (litGreen, unlitGreen + 30);
    }
}
