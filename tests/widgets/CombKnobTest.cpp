/*
 * Drives a qcui::CombKnob through synthetic mouse events, drag-and-drop details and menu results,
 * then checks its layout, its painted pixels and its effect on the processor's parameters. The
 * KnobOnProcessor fixture binds the FREQ knob to a live QuorvelCombProcessor, with the LFO depth
 * as mod slot 0 and the ENV depth as slot 1. GestureCount listeners tally host gesture begins and
 * ends for each parameter, so a test can demand exactly one begin/end pair per user action. Start
 * depths are set through setValueNotifyingHost, which sends no gesture, so the tallies move only
 * when the knob acts.
 */
#include "widgets/CombKnob.h"

#include "processor/QuorvelCombProcessor.h"
#include "widgets/LockLook.h"
#include "widgets/Palette.h"
#include "widgets/SyntheticMouse.h"
#include "widgets/WidgetPainting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using qctest::leftButton;
using qctest::mouseAt;
using qctest::rightButton;
using P = juce::Point<float>;

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Counts the host gestures of one parameter.
struct GestureCount final : juce::AudioProcessorParameter::Listener
{
    explicit GestureCount (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCount() override { parameter.removeListener (this); }
    void parameterValueChanged (int, float) override {}
    // The ternary picks which counter to increment: a start adds to begins and an end adds to
    // ends. A balanced action therefore leaves begins equal to ends.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0;
};

// (48, 58) is the centre of the comb knob's slider, which sits at {10, 20, 76, 76} in a 96 x 146
// knob. The source component is null, so only the description string identifies the jack.
juce::DragAndDropTarget::SourceDetails drag (const char* description)
{
    return { juce::var (description), nullptr, { 48, 58 } };
}

// The FREQ knob of comb 1 bound as the editor binds it: slider attachment, both
// rings, the LFO bipolar flag and the lock, each gesture counted.
struct KnobOnProcessor : ::testing::Test
{
    KnobOnProcessor()
    {
        knob.setBounds (0, 0, 96, 146);
        knob.setVisible (true);
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.parameters, "freq", knob.slider);
        // Both slots take the modulated FREQ value from the processor through a callback rather
        // than from a parameter. Only slot 0 gets bipolar callbacks, and the bipolar test depends
        // on the ENV slot lacking them.
        knob.setModSlot (&param ("mod_freq"), [this] { return processor.getModulatedNormalisedValue ("freq", 0); }, 0);
        knob.setModBipolarCallbacks ([this] { return processor.isModBipolar (0, "freq"); },
                                     [this] (bool b) { processor.setModBipolar (0, "freq", b); }, 0);
        knob.setModSlot (&param ("env_freq"), [this] { return processor.getModulatedNormalisedValue ("freq", 0); }, 1);
        // On each click the toggle state is pushed to the processor, which keeps the button and
        // the processor's lock in step.
        knob.lockButton.onClick = [this] { processor.setLocked ("freq", knob.lockButton.getToggleState()); };
    }

    juce::RangedAudioParameter& param (const juce::String& id) { return *processor.parameters.getParameter (id); }
    // Converts the normalised value to the parameter's own range, so cases can be written as
    // depths such as -1 or 0.45.
    float plain (const juce::String& id) { return param (id).convertFrom0to1 (param (id).getValue()); }
    // setValueNotifyingHost sends no gesture begin or end, so setting start values here leaves the
    // GestureCount tallies untouched.
    void setPlain (const juce::String& id, float v) { param (id).setValueNotifyingHost (param (id).convertTo0to1 (v)); }
    void setDepths (float lfoDepth, float envDepth) { setPlain ("mod_freq", lfoDepth); setPlain ("env_freq", envDepth); }

    // A knob-local point at a multiple of the knob radius, at an angle of the travel.
    P around (float radii, float angle = 2.0f * pi)
    {
        const auto s = knob.getSquare();
        // Angles run clockwise from 12 o'clock. 2π is straight up and 1.5π points left, so around
        // (1.04f, 1.5f * pi) lies 1.04 radii left of the centre, where the tests find the LFO
        // ring.
        return { s.centre.x + radii * s.r * std::sin (angle), s.centre.y - radii * s.r * std::cos (angle) };
    }

    void press (P at, juce::ModifierKeys mods = leftButton) { knob.mouseDown (mouseAt (knob, at, mods)); }

    void ringDrag (P from, float dy)
    {
        press (from);
        knob.mouseDrag (mouseAt (knob, from + P (0.0f, dy * 0.5f), leftButton, from));
        knob.mouseDrag (mouseAt (knob, from + P (0.0f, dy), leftButton, from));
        knob.mouseUp (mouseAt (knob, from + P (0.0f, dy), {}, from));
    }

    // A press on the slider reaches the slider and, as its mouse listener, the knob.
    void sliderDrag (P from, float dy, juce::ModifierKeys mods)
    {
        // The events are called by hand rather than dispatched, so each one goes to the slider
        // first and then to the knob, in the order a mouse listener would receive them.
        auto& s = knob.slider;
        const auto down = mouseAt (s, from, mods, from);
        s.mouseDown (down);
        knob.mouseDown (down);
        for (float step : { 0.5f, 1.0f })
        {
            const auto e = mouseAt (s, from + P (0.0f, dy * step), mods, from);
            s.mouseDrag (e);
            knob.mouseDrag (e);
        }
        const auto up = mouseAt (s, from + P (0.0f, dy), mods.withoutMouseButtons(), from);
        s.mouseUp (up);
        knob.mouseUp (up);
    }

    // Declaration order matters here. processor is built before the counters, whose initialisers
    // reach its parameters through param(). The counters are destroyed first, removing their
    // listeners while the parameters still exist.
    QuorvelCombProcessor processor;
    qcui::CombKnob knob { "FREQ", qcui::Palette::phosphorGreen, false, true };
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    GestureCount value { param ("freq") }, lfo { param ("mod_freq") }, env { param ("env_freq") };
};
} // namespace

TEST (CombKnob, GeometryForThePanelSizes)
{
    // In every case the slider is a square centred horizontally, e.g. (96 - 76) / 2 = 10. It
    // starts at y 20 when captions are on or a name is given. The 38 x 32 lock is centred 18 px
    // below the slider, so 20 + 76 + 18 = 114 and 96 / 2 - 19 = 29. In the 20 x 30 knob the slider
    // collapses to 0 x 0, yet the lock still lands at (-9, 38).
    const struct
    {
        const char* what;
        int w, h;
        const char* name;
        bool lock, captions;
        juce::Rectangle<int> slider, lockBounds;
    } cases[] = {
        { "comb knob", 96, 146, "FREQ", true, true, { 10, 20, 76, 76 }, { 29, 114, 38, 32 } },
        { "OUTPUT", 96, 116, "", false, true, { 7, 20, 82, 82 }, {} },
        { "LFO rate", 60, 44, "", false, false, { 9, 0, 42, 42 }, {} },
        { "ENV knob", 44, 46, "", false, false, { 7, 0, 30, 30 }, {} },
        { "disperser", 48, 70, "AMOUNT", false, true, { 7, 20, 34, 34 }, {} },
        { "named, captions off", 60, 44, "X", false, false, { 19, 20, 22, 22 }, {} },
        { "smaller than its captions", 20, 30, "FREQ", true, true, { 10, 20, 0, 0 }, { -9, 38, 38, 32 } },
        { "no size at all", 0, 0, "", false, true, { 0, 20, 0, 0 }, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        qcui::CombKnob knob (c.name, qcui::Palette::phosphorGreen, false, c.lock);
        knob.showCaptions = c.captions;
        knob.setBounds (0, 0, c.w, c.h);
        knob.resized();
        EXPECT_EQ (knob.slider.getBounds(), c.slider);
        EXPECT_EQ (knob.lockButton.isVisible(), c.lock);
        if (c.lock)
        {
            EXPECT_EQ (knob.lockButton.getBounds(), c.lockBounds);
        }
        // The square's radius is half the slider width, so the fixture's around() uses the same
        // geometry as the slider.
        EXPECT_FLOAT_EQ (knob.getSquare().r * 2.0f, (float) c.slider.getWidth());

        // Every size paints without a knob of negative size.
        if (c.w > 0 && c.h > 0)
            for (float scale : { 1.0f, 2.0f })
                qctest::saveArtefact (qctest::paintComponent (knob, scale), "knob_" + juce::String (c.what).replace (" ", "_").replace (",", "")
                                                                                + "_x" + juce::String ((int) scale));
    }
}

TEST (CombKnob, HiddenSliderSettings)
{
    qcui::CombKnob knob ("FEEDBACK", qcui::Palette::phosphorGreen, true, true);
    const auto& s = knob.slider;
    const auto rotary = s.getRotaryParameters();
    // Every setting is cast to double, so one table and one tolerance cover enums, booleans and
    // angles. The travel runs from 1.2π to 2.8π, a 1.6π sweep centred on straight up. Alpha 0
    // hides the slider, but it stays a visible child that still takes presses.
    const struct { const char* what; double actual, expected; } cases[] = {
        { "style", (double) s.getSliderStyle(), (double) juce::Slider::RotaryHorizontalVerticalDrag },
        { "text box", (double) s.getTextBoxPosition(), (double) juce::Slider::NoTextBox },
        { "text box editable", (double) s.isTextBoxEditable(), 0.0 },
        { "text box width", (double) s.getTextBoxWidth(), 0.0 },
        { "text box height", (double) s.getTextBoxHeight(), 0.0 },
        { "rotary start", rotary.startAngleRadians, 1.2 * juce::MathConstants<double>::pi },
        { "rotary end", rotary.endAngleRadians, 2.8 * juce::MathConstants<double>::pi },
        { "stop at end", (double) rotary.stopAtEnd, 1.0 },
        { "drag sensitivity", (double) s.getMouseDragSensitivity(), 220.0 },
        { "velocity mode", (double) s.getVelocityBasedMode(), 0.0 },
        { "alpha", (double) s.getAlpha(), 0.0 },
        { "visible child", (double) (s.isVisible() && s.getParentComponent() == &knob), 1.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (c.actual, c.expected, 1e-6) << c.what;

    // The tooltip embeds the knob's name, which here is FEEDBACK.
    EXPECT_EQ (knob.lockButton.getTooltip(), "Lock: GENERATE leaves FEEDBACK as it is.");
    EXPECT_NE (dynamic_cast<qcui::LockLook*> (&knob.lockButton.getLookAndFeel()), nullptr);
}

TEST_F (KnobOnProcessor, EveryDragIsOneGesturePair)
{
    const auto inside = knob.slider.getLocalBounds().getCentre().toFloat() + P (5.0f, 5.0f);

    // The value, through the slider and its attachment.
    const float before = plain ("freq");
    // A 60 px drag upward must raise FREQ and give exactly one begin/end pair on it.
    sliderDrag (inside, -60.0f, leftButton);
    EXPECT_GT (plain ("freq"), before);
    EXPECT_EQ (value.begins, 1);
    EXPECT_EQ (value.ends, 1);

    // A right press (the ring menu's button) turns nothing and begins no gesture. A knob
    // without rings, so that no menu opens here.
    {
        // A separate knob attached to the same parameter, with no mod slots set, so the right
        // press cannot open the ring menu.
        qcui::CombKnob plainKnob ("FREQ", qcui::Palette::phosphorGreen, false, true);
        plainKnob.setBounds (0, 0, 96, 146);
        juce::AudioProcessorValueTreeState::SliderAttachment plainAttachment (processor.parameters, "freq", plainKnob.slider);
        const float afterDrag = plain ("freq");
        auto& s = plainKnob.slider;
        // The events reach the slider and the knob by hand, as in sliderDrag. The right button
        // must not move the value, begin a gesture or leave the slider held.
        s.mouseDown (mouseAt (s, inside, rightButton, inside));
        plainKnob.mouseDown (mouseAt (s, inside, rightButton, inside));
        s.mouseDrag (mouseAt (s, inside + P (0.0f, -60.0f), rightButton, inside));
        s.mouseUp (mouseAt (s, inside + P (0.0f, -60.0f), {}, inside));
        EXPECT_EQ (plain ("freq"), afterDrag);
        EXPECT_EQ (value.begins, 1);
        EXPECT_FALSE (s.isHeld());
    }
    // Neither the FREQ drag nor the right press may touch the depths.
    EXPECT_EQ (lfo.begins + env.begins, 0);

    // Each ring: one pair around the whole drag, 160 px per unit of depth.
    const struct { const char* what; float lfoStart, envStart; float radii; float dy; float lfoEnd, envEnd; } cases[] = {
        { "LFO ring up", 0.2f, 0.0f, 1.04f, -40.0f, 0.45f, 0.0f },
        { "ENV ring down", 0.0f, 0.5f, 1.125f, 80.0f, 0.0f, 0.0f },
        { "LFO, 320 px up from -1", -1.0f, 0.3f, 1.04f, -320.0f, 1.0f, 0.3f },
        { "ENV, 320 px up from -1", 0.3f, -1.0f, 1.125f, -320.0f, 0.3f, 1.0f },
    };
    // Ring drags move depth at 160 px per unit. 40 px up adds 0.25 (0.2 to 0.45), 80 px down
    // removes 0.5 (0.5 to 0.0), and 320 px up adds 2 (-1 to 1). Radius 1.04 picks the LFO ring and
    // 1.125 the ENV ring. A slot whose depth ends where it started must see no gesture.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setDepths (c.lfoStart, c.envStart);
        const int lfoBefore = lfo.begins, envBefore = env.begins;
        ringDrag (around (c.radii, 1.5f * pi), c.dy);
        EXPECT_NEAR (plain ("mod_freq"), c.lfoEnd, 1e-5f);
        EXPECT_NEAR (plain ("env_freq"), c.envEnd, 1e-5f);
        const bool lfoMoved = c.lfoEnd != c.lfoStart, envMoved = c.envEnd != c.envStart;
        EXPECT_EQ (lfo.begins - lfoBefore, lfoMoved ? 1 : 0);
        EXPECT_EQ (env.begins - envBefore, envMoved ? 1 : 0);
        EXPECT_EQ (lfo.begins, lfo.ends);
        EXPECT_EQ (env.begins, env.ends);
        // Releasing the mouse ends the ring drag, so no slot remains selected.
        EXPECT_EQ (knob.getRingDragSlot(), -1);
    }
    // Ring drags never start a FREQ gesture, so the single pair from the first drag still stands.
    EXPECT_EQ (value.begins, 1);
}

TEST_F (KnobOnProcessor, RingZonesFollowTheActiveDepths)
{
    // Each case is probed at 2.2π, just clockwise of straight up. With no depth the slider takes
    // the whole knob. Any nonzero depth, even 0.001, hands the outer band at 0.95 r to the knob.
    // With both rings active, 1.085 r divides LFO (inside) from ENV (outside). ringAt reports the
    // ENV ring even at 0.6 r, where the slider still takes the press.
    const struct { const char* what; float lfoDepth, envDepth, radii; bool toSlider; int ring; } cases[] = {
        { "no depth: the whole knob turns", 0.0f, 0.0f, 0.95f, true, -1 },
        { "ENV only, outer band", 0.0f, 0.4f, 0.95f, false, 1 },
        { "ENV only, inner part", 0.0f, 0.4f, 0.6f, true, 1 },
        { "LFO only, outer band", 0.001f, 0.0f, 0.95f, false, 0 },
        { "both, inside 1.085 r", 0.3f, 0.4f, 1.08f, false, 0 },
        { "both, outside 1.085 r", 0.3f, 0.4f, 1.09f, false, 1 },
        { "both, outer band", 0.3f, 0.4f, 0.95f, false, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setDepths (c.lfoDepth, c.envDepth);
        const auto at = around (c.radii, 2.2f * pi);
        EXPECT_EQ (knob.getComponentAt (at.toInt()) == &knob.slider, c.toSlider);
        EXPECT_EQ (knob.ringAt (at), c.ring);

        // A press where the knob (not its slider) receives it starts that ring's drag.
        if (! c.toSlider)
        {
            press (at);
            EXPECT_EQ (knob.getRingDragSlot(), c.ring);
            // Releasing without moving ends the drag, and begins and ends must still balance
            // afterwards.
            knob.mouseUp (mouseAt (knob, at, {}));
        }
    }
    EXPECT_EQ (lfo.begins, lfo.ends);
    EXPECT_EQ (env.begins, env.ends);
    // A slot counts as active only while its depth is nonzero.
    EXPECT_TRUE (knob.isModSlotActive (0) && knob.isModSlotActive (1));
    setDepths (0.0f, 0.0f);
    EXPECT_FALSE (knob.isModSlotActive (0) || knob.isModSlotActive (1));
}

TEST_F (KnobOnProcessor, ModulationMenuItems)
{
    setDepths (0.0f, 0.4f);
    struct Item { int id; juce::String text; bool enabled, ticked; };
    std::vector<Item> items;
    // Each item is flattened to an id, with -1 for a section header and -2 for a separator, so the
    // whole menu can be compared with one table.
    const auto menu = knob.buildModMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& i = it.getItem();
        items.push_back ({ i.isSectionHeader ? -1 : i.isSeparator ? -2 : i.itemID, i.text, i.isEnabled, i.isTicked });
    }

    // Slot 0 uses ids 1..6 and slot 1 uses ids 11..15. BIPOLAR (6) is listed before REMOVE LFO
    // (5), and the ENV section has no BIPOLAR item. With LFO depth 0, its INVERT, BIPOLAR and
    // REMOVE items are disabled while the preset depths stay enabled. With ENV at 0.4, every ENV
    // item is enabled.
    const Item expected[] = {
        { -1, "LFO > FREQ", true, false },
        { 1, "25 %", true, false },
        { 2, "50 %", true, false },
        { 3, "100 %", true, false },
        { 4, "INVERT", false, false },
        { 6, "BIPOLAR  (shift+option click)", false, false },
        { 5, "REMOVE LFO", false, false },
        { -2, "", true, false },
        { -1, "ENV > FREQ", true, false },
        { 11, "25 %", true, false },
        { 12, "50 %", true, false },
        { 13, "100 %", true, false },
        { 14, "INVERT", true, false },
        { 15, "REMOVE ENV", true, false },
    };
    ASSERT_EQ (items.size(), std::size (expected));
    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ (items[i].id, expected[i].id) << i;
        EXPECT_EQ (items[i].text, expected[i].text) << i;
        // Headers and separators are matched by id and text only.
        if (expected[i].id > 0)
        {
            EXPECT_EQ (items[i].enabled, expected[i].enabled) << i;
        }
    }

    // With a bipolar LFO and a nonzero depth, the BIPOLAR item must be both ticked and enabled.
    processor.setModBipolar (0, "freq", true);
    setDepths (0.2f, 0.0f);
    bool ticked = false;
    const auto bipolarMenu = knob.buildModMenu();
    for (juce::PopupMenu::MenuItemIterator it (bipolarMenu); it.next();)
        if (it.getItem().itemID == 6)
            ticked = it.getItem().isTicked && it.getItem().isEnabled;
    EXPECT_TRUE (ticked);
}

TEST_F (KnobOnProcessor, ModulationMenuChoicesApplyToTheDepth)
{
    // A preset keeps the current sign: 25 % of -0.8 gives -0.25, 100 % of -0.1 gives -1, and a
    // zero depth becomes positive. INVERT negates and REMOVE sets zero. Result 0 (menu dismissed)
    // and 21, which lies outside both slots' id ranges, change nothing and begin no gesture. Every
    // change is exactly one begin/end pair.
    const struct { const char* what; const char* id; float start; int result; float end; int pairs; } cases[] = {
        { "25 % of a negative depth", "mod_freq", -0.8f, 1, -0.25f, 1 },
        { "25 % of none", "mod_freq", 0.0f, 1, 0.25f, 1 },
        { "50 %", "mod_freq", 0.9f, 2, 0.5f, 1 },
        { "100 % keeps the sign", "env_freq", -0.1f, 13, -1.0f, 1 },
        { "INVERT", "mod_freq", 0.6f, 4, -0.6f, 1 },
        { "INVERT on ENV", "env_freq", -0.35f, 14, 0.35f, 1 },
        { "REMOVE", "env_freq", 0.7f, 15, 0.0f, 1 },
        { "dismissed", "mod_freq", 0.3f, 0, 0.3f, 0 },
        { "no such slot", "mod_freq", 0.3f, 21, 0.3f, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setPlain (c.id, c.start);
        // Picks the counter for the parameter that this case edits.
        auto& counter = juce::String (c.id) == "mod_freq" ? lfo : env;
        const int begins = counter.begins;
        knob.modMenuChosen (c.result);
        EXPECT_NEAR (plain (c.id), c.end, 1e-5f);
        EXPECT_EQ (counter.begins - begins, c.pairs);
        EXPECT_EQ (counter.begins, counter.ends);
    }
}

TEST_F (KnobOnProcessor, BipolarToggleByShiftAltClickAndByMenu)
{
    setDepths (0.3f, 0.0f);
    const auto ring = around (1.04f, 1.5f * pi);
    // Shift plus Alt on a left press is the bipolar shortcut named in the menu item's text.
    const auto shiftAlt = leftButton.withFlags (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier);

    ASSERT_FALSE (processor.isModBipolar (0, "freq"));
    // With only LFO depth set, this point falls on the LFO ring. The press toggles bipolar and
    // starts no ring drag.
    press (ring, shiftAlt);
    EXPECT_TRUE (processor.isModBipolar (0, "freq"));
    EXPECT_EQ (knob.getRingDragSlot(), -1);
    // Menu id 6 toggles the same flag back, again without any gesture.
    knob.modMenuChosen (6);
    EXPECT_FALSE (processor.isModBipolar (0, "freq"));
    EXPECT_EQ (lfo.begins + env.begins, 0);

    // The ENV slot has no bipolar callbacks: Shift+Alt on its ring does nothing.
    setDepths (0.0f, 0.3f);
    // With only ENV depth set, the same point now falls on the ENV ring.
    press (ring, shiftAlt);
    EXPECT_FALSE (processor.isModBipolar (0, "freq"));
    EXPECT_EQ (env.begins, 0);
}

TEST_F (KnobOnProcessor, LockKeyTogglesTheCombLock)
{
    // Button's handlers are protected; the framework calls them through Component.
    juce::Component& lock = knob.lockButton;
    const auto centre = lock.getLocalBounds().getCentre().toFloat();
    // Each click flips the toggle, so three clicks give on, off, on, and the fixture's onClick
    // carries each state to the processor.
    for (bool expected : { true, false, true })
    {
        lock.mouseDown (mouseAt (lock, centre));
        lock.mouseUp (mouseAt (lock, centre, {}));
        EXPECT_EQ (knob.lockButton.getToggleState(), expected);
        EXPECT_EQ (processor.isLocked ("freq"), expected);
    }
}

TEST_F (KnobOnProcessor, JackDropsFillAnEmptySlotOnly)
{
    // Only the exact descriptions are accepted, so a trailing space or lower case is refused. A
    // jack sets its slot's depth to 0.5 only when that depth is 0. A slot already in use, positive
    // or negative, keeps its depth and sees no gesture. hover is the slot highlighted while the
    // jack is over the knob.
    const struct { const char* description; float lfoStart, envStart; bool interested; float lfoEnd, envEnd; int hover; } cases[] = {
        { "QUORVEL_COMB_LFO", 0.0f, 0.0f, true, 0.5f, 0.0f, 0 },
        { "QUORVEL_COMB_LFO", 0.3f, 0.0f, true, 0.3f, 0.0f, 0 },
        { "QUORVEL_COMB_ENV", 0.0f, 0.0f, true, 0.0f, 0.5f, 1 },
        { "QUORVEL_COMB_ENV", 0.2f, -0.4f, true, 0.2f, -0.4f, 1 },
        { "QUORVEL_COMB_LFO ", 0.0f, 0.0f, false, 0.0f, 0.0f, 0 },
        { "quorvel_comb_env", 0.0f, 0.0f, false, 0.0f, 0.0f, 0 },
        { "", 0.0f, 0.0f, false, 0.0f, 0.0f, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        setDepths (c.lfoStart, c.envStart);
        const int pairs = lfo.begins + env.begins;
        const auto details = drag (c.description);
        EXPECT_EQ (knob.isInterestedInDragSource (details), c.interested);
        if (c.interested)
        {
            knob.itemDragEnter (details);
            EXPECT_EQ (knob.getHoverSlot(), c.hover);
        }
        // Dropping clears the hover slot, even for a refused jack that never entered.
        knob.itemDropped (details);
        EXPECT_EQ (knob.getHoverSlot(), -1);
        EXPECT_NEAR (plain ("mod_freq"), c.lfoEnd, 1e-6f);
        EXPECT_NEAR (plain ("env_freq"), c.envEnd, 1e-6f);
        const bool filled = c.lfoEnd != c.lfoStart || c.envEnd != c.envStart;
        EXPECT_EQ (lfo.begins + env.begins - pairs, filled ? 1 : 0);
        EXPECT_EQ (lfo.begins + env.begins, lfo.ends + env.ends);
    }

    // Leaving without dropping clears the hover as well.
    knob.itemDragEnter (drag ("QUORVEL_COMB_ENV"));
    knob.itemDragExit (drag ("QUORVEL_COMB_ENV"));
    EXPECT_EQ (knob.getHoverSlot(), -1);

    // Without a slot the jack is refused.
    knob.setModSlot (nullptr, {}, 1);
    EXPECT_FALSE (knob.isInterestedInDragSource (drag ("QUORVEL_COMB_ENV")));
    EXPECT_TRUE (knob.isInterestedInDragSource (drag ("QUORVEL_COMB_LFO")));
}

TEST_F (KnobOnProcessor, DropHaloLiesUnderTheKnob)
{
    // A jack held over a knob without modulation: only the halo is drawn besides the knob.
    setDepths (0.0f, 0.0f);
    const struct { const char* description; juce::Colour halo; } cases[] = {
        { "QUORVEL_COMB_LFO", qcui::Palette::lfoColour },
        { "QUORVEL_COMB_ENV", qcui::Palette::envColour },
    };
    for (const auto& c : cases)
        for (float scale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE (juce::String (c.description) + " x" + juce::String (scale));
            const auto plainImage = qctest::paintComponent (knob, scale);
            knob.itemDragEnter (drag (c.description));
            const auto hovered = qctest::paintComponent (knob, scale);
            knob.itemDragExit (drag (c.description));
            qctest::saveArtefact (hovered, juce::String ("knob_halo_") + (c.halo == qcui::Palette::lfoColour ? "lfo" : "env")
                                               + "_x" + juce::String ((int) scale));

            // At 0, 0.4 and 0.7 radii the hovered image must match the plain one pixel for pixel,
            // which shows the halo is painted beneath the knob.
            for (float radii : { 0.0f, 0.4f, 0.7f })
            {
                const auto p = around (radii, 1.75f * pi);
                EXPECT_EQ (qctest::pixelAt (hovered, scale, p.x, p.y), qctest::pixelAt (plainImage, scale, p.x, p.y)) << radii;
            }
            // Just outside the knob, left of it: nothing but the halo.
            const auto s = knob.getSquare();
            // 2 px left of the knob's edge only the halo is drawn, at about alpha 64. Whether its
            // hue lies above 0.3 must agree with the jack's palette colour, which tells LFO from
            // ENV without needing an exact colour match.
            const auto halo = qctest::pixelAt (hovered, scale, s.centre.x - s.r - 2.0f, s.centre.y);
            EXPECT_NEAR (halo.getAlpha(), 64, 3);
            EXPECT_EQ (halo.withAlpha ((juce::uint8) 255).getHue() > 0.3f, c.halo.getHue() > 0.3f) << halo.toString();
        }
}

TEST_F (KnobOnProcessor, RingsArePaintedOnlyForActiveDepths)
{
    // Passing 0.3 through convertFrom0to1 and then setPlain leaves the normalised FREQ value at
    // about 0.3, matching v.
    setPlain ("freq", param ("freq").convertFrom0to1 (0.3f));
    const float v = 0.3f;
    // Ring pixels half way along each ring, and the knob's top band.
    const auto angle = [] (float proportion) { return 1.2f * pi + 1.6f * pi * proportion; };

    // The angle lambda maps a proportion of the travel onto 1.2π..2.8π, so 0.5 gives 2.0π,
    // straight up. Each probe sits half way along its ring from v: an LFO depth of 0.4 gives 0.3 +
    // 0.2 = 0.5, and an ENV depth of -0.2 gives 0.3 - 0.1 = 0.2.
    const struct { const char* what; float lfoDepth, envDepth; bool bipolarLfo; } cases[] = {
        { "no depth", 0.0f, 0.0f, false },
        { "LFO ring", 0.4f, 0.0f, false },
        { "ENV ring", 0.0f, -0.2f, false },
        { "both rings, LFO bipolar", 0.25f, 0.5f, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setDepths (c.lfoDepth, c.envDepth);
        processor.setModBipolar (0, "freq", c.bipolarLfo);
        for (float scale : { 1.0f, 2.0f })
        {
            const auto image = qctest::paintComponent (knob, scale);
            qctest::saveArtefact (image, juce::String ("knob_") + juce::String (c.what).replace (" ", "_").replace (",", "")
                                             + "_x" + juce::String ((int) scale));
            // Knob-local points are multiplied by the scale to address image pixels.
            const auto pixelAt = [&] (P p) { return image.getPixelAt ((int) (p.x * scale), (int) (p.y * scale)); };

            // Probes half way along each ring; for an absent ring, where the other ring never reaches.
            const auto lfoPixel = pixelAt (around (1.04f, angle (v + (c.lfoDepth != 0.0f ? 0.5f * c.lfoDepth : 0.2f))));
            const auto envPixel = pixelAt (around (1.125f, angle (v + (c.envDepth != 0.0f ? 0.5f * c.envDepth : -0.2f))));
            // The LFO ring must read as a warm colour (strong red, little blue) and the ENV ring
            // below as a blue one.
            if (c.lfoDepth != 0.0f)
            {
                EXPECT_TRUE (lfoPixel.getAlpha() > 200 && lfoPixel.getRed() > 220 && lfoPixel.getBlue() < 120) << lfoPixel.toString();
            }
            else
            {
                EXPECT_LT (lfoPixel.getAlpha(), 10) << scale;
            }
            if (c.envDepth != 0.0f)
            {
                EXPECT_TRUE (envPixel.getAlpha() > 200 && envPixel.getBlue() > 220 && envPixel.getRed() < 140) << envPixel.toString();
            }
            else
            {
                EXPECT_LT (envPixel.getAlpha(), 10) << scale;
            }

            // A bipolar ring also extends the other way from v, e.g. to 0.3 - 0.125 = 0.175 for
            // depth 0.25.
            if (c.bipolarLfo)
            {
                // The other side of a bipolar ring.
                const auto other = pixelAt (around (1.04f, angle (v - 0.5f * c.lfoDepth)));
                EXPECT_GT (other.getRed(), 220) << other.toString();
            }

            // The knob itself covers its centre.
            EXPECT_EQ (pixelAt (around (0.0f)).getAlpha(), 255);
        }
    }

    // During a ring drag the label becomes a pill with the depth in the ring's colour.
    setDepths (0.25f, 0.0f);
    processor.setModBipolar (0, "freq", false);
    const auto ring = around (1.04f, 1.5f * pi);
    // Pressing the LFO ring and dragging 32 px up (0.2 of depth at 160 px per unit) leaves the
    // knob in its ring-drag state while it is painted.
    press (ring);
    knob.mouseDrag (mouseAt (knob, ring + P (0.0f, -32.0f), leftButton, ring));
    {
        const auto image = qctest::paintComponent (knob, 2.0f);
        qctest::saveArtefact (image, "knob_ring_drag_x2");
        // (66, 20) at 2x is knob-local (33, 10), inside the 20 px caption strip left of centre,
        // where the pill body must be dark and opaque.
        const auto pillBody = image.getPixelAt (2 * 48 - 30, 2 * 10);
        EXPECT_GT (pillBody.getAlpha(), 200) << pillBody.toString();
        EXPECT_LT (pillBody.getBrightness(), 0.15f) << pillBody.toString();
    }
    // Releasing ends the ring drag before the value arc is checked.
    knob.mouseUp (mouseAt (knob, ring, {}));

    // Turning the knob moves its value arc (nothing of the previous position is kept).
    const auto arcPixel = [&] (float proportion)
    {
        const auto image = qctest::paintComponent (knob, 1.0f);
        const auto p = around (0.93f, angle (proportion));
        return image.getPixelAt ((int) p.x, (int) p.y);
    };
    // The probe sits at 0.93 r and 0.6 of the travel. With FREQ at 0.3 the arc has not reached it,
    // so the pixel has little green. At 0.8 the arc covers it.
    EXPECT_LT (arcPixel (0.6f).getGreen(), 120);
    setPlain ("freq", param ("freq").convertFrom0to1 (0.8f));
    EXPECT_GT (arcPixel (0.6f).getGreen(), 200);
}
