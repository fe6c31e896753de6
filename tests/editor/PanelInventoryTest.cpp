/*
 * Checks the panel's inventory: the tooltip text on each control, the exact z-order of the
 * content's children, and each key's label, toggle behaviour and "lit" and "red" style flags. It
 * also checks the lamps' colours and click transparency, and the labels the artwork draws for the
 * disperser title and the modulation page. The page labels are checked by rendering the content
 * and counting pixels near a colour in fixed design areas.
 */
#include "EditorTestSupport.h"
#include "editor/PanelArtwork.h"
#include "widgets/Palette.h"

using namespace qceditortest;

namespace
{
struct PanelInventory : EditorFixture
{
};

// Each text sits on the component that shows it: a knob's on its inner slider, the rest
// on the control itself.
TEST_F (PanelInventory, EveryControlCarriesItsTooltip)
{
    open();
    auto& e = *editor;
    struct Case
    {
        const char* name;
        juce::TooltipClient* client;
        const char* tooltip;
    };
    // Texts must match character for character, punctuation and ranges included.
    const Case cases[] {
        { "FREQ", &Access::combKnob (e, 0).slider,
          "Fundamental of the comb bank (20 Hz .. 10 kHz)." },
        { "FEEDBACK", &Access::combKnob (e, 1).slider,
          "Resonance. Positive: bright metallic peaks. Negative: hollow, square-ish (odd harmonics only)." },
        { "DAMPING", &Access::combKnob (e, 2).slider,
          "Low-pass inside the feedback loop: high values darken and shorten the ringing." },
        { "DENSITY", &Access::combKnob (e, 3).slider,
          "How many combs ring together (1 .. 16)." },
        { "SPREAD", &Access::combKnob (e, 4).slider,
          "Tuning of the combs: unison on the left, harmonic series in the middle, stretched inharmonic bells on the right." },
        { "STEREO", &Access::combKnob (e, 5).slider,
          "Stereo spread of the combs." },
        { "DRIFT", &Access::combKnob (e, 6).slider,
          "Slow wobble of each comb: from static to seasick flanging." },
        { "MIX", &Access::combKnob (e, 7).slider,
          "Dry / wet. Locked by default so GENERATE keeps your balance." },
        { "OUTPUT knob", &Access::outputKnob (e).slider,
          "Output level (never changed by GENERATE or presets)." },
        { "CLIP selector", &Access::clipSelector (e),
          "Output clipper: SOFT (+3 dB), MID (+6 dB), HARD (+9 dB). Louder, with a ceiling. Drag up/down, click a position or scroll." },
        { "AUTO GAIN", &Access::autoGainButton (e),
          "Lit: the output keeps the same level as the input, whatever the combs do (-18 .. +12 dB, follows over ~1 s). OUTPUT and CLIP come after it." },
        { "BYPASS", &Access::bypassButton (e),
          "Lit: the whole plugin is bypassed, the dry signal passes untouched (20 ms crossfade). Same switch as your DAW's bypass." },
        { "KBD", &Access::kbdButton (e),
          "Lit: the comb shown (1, 2 or 3) follows the notes you play (send MIDI to Quorvel Comb); each comb has its own KBD. FREQ 110 Hz = in tune with the note; any other FREQ keeps its interval (220 Hz = an octave up). Last note wins, pitch bend +-2 semitones." },
        { "disperser AMOUNT", &Access::disperserKnob (e, 0).slider,
          "Disperser amount: how many allpass stages (0 = off). Smears the phase: chirps, lasers, rubbery transients." },
        { "disperser FREQ", &Access::disperserKnob (e, 1).slider,
          "Disperser centre frequency, where the smearing happens." },
        { "disperser SPREAD", &Access::disperserKnob (e, 2).slider,
          "How far apart the stages are spread around the centre (wide = softer, narrow = sharper chirp)." },
        { "disperser ZAP", &Access::disperserKnob (e, 3).slider,
          "Zap: hits sweep the centre up (laser on every transient)." },
        { "PRE", &Access::preButton (e),
          "This comb's disperser goes before the comb (on what comes into it)." },
        { "POST", &Access::postButton (e),
          "This comb's disperser goes after the comb (on what comes out of it)." },
        { "LFO-rate knob", &Access::lfoRateKnob (e).slider,
          "LFO speed: a note value when SYNC is lit, Hz otherwise." },
        { "SYNC", &Access::syncButton (e),
          "Lit: the LFO follows the host tempo (note values). Off: free, in Hz." },
        { "STR", &Access::strButton (e),
          "Synced note values: straight, dotted or triplet." },
        { "ENV knob 0", &Access::envKnob (e, 0).slider,
          "ENV attack: time to reach the top after a note-on." },
        { "ENV knob 1", &Access::envKnob (e, 1).slider,
          "ENV decay: time to fall to the sustain level." },
        { "ENV knob 2", &Access::envKnob (e, 2).slider,
          "ENV sustain: level held while a note is held." },
        { "ENV knob 3", &Access::envKnob (e, 3).slider,
          "ENV release: time to fall to zero once every note is released." },
        { "LFO page button", &Access::lfoPageButton (e),
          "Show the LFO (amber jack)." },
        { "ENV page button", &Access::envPageButton (e),
          "Show the ENV: an ADSR started by the MIDI notes (cyan jack). Send MIDI to Quorvel Comb, as for KBD." },
        { "SAVE COMB", &Access::saveCombButton (e),
          "Save the comb shown (1, 2 or 3) on its own: knobs, genome, mutations, KBD, its LFO and ENV. Load it into any comb later. Presets keep the three combs together." },
        { "LOAD COMB", &Access::loadCombButton (e),
          "Load a saved comb into the comb shown (1, 2 or 3). UNDO takes it back." },
        { "voicing pad", &Access::voicingPad (e),
          "DRAW: draw how loud the resonators ring, by frequency (left: low, right: high; top: full level, bottom: silent). The tuning does not change. Double-click: flat again." },
        { "DRAW", &Access::drawButton (e),
          "DRAW the level of the resonators on the screen with the mouse (it reads DRAWN when the comb shown has a drawing). Click again to leave." },
        { "FLAT", &Access::flatButton (e),
          "Make the drawing flat again: every resonator at full level." },
        { "BEND", &Access::bendValue (e),
          "BEND (mutation): the level of what comes in bends the pitch of the combs (+ down, - up when you play louder). Drag up / down, Shift: fine, double-click: 0 (stable pitch)." },
        { "SPIRAL", &Access::spiralValue (e),
          "SPIRAL (mutation): a frequency shift inside the loop, the peaks keep gliding up (+) or down (-). Drag up / down, Shift: fine, double-click: 0 (stable pitch)." },
        { "TAIL", &Access::tailButton (e),
          "TAIL: how long the combs keep ringing once nothing comes in any more (the input stays under -60 dB for 0.2 s). FREE: as long as the feedback wants. 4 S / 1 S: the feedback is let go like a piano pedal and the ring dies away in about 4 s or 1 s. While you play, nothing changes. Click: next setting." },
        { "launch button", &Access::launchButton (e),
          "GENERATE a new comb (locked parameters stay as they are; the key sets how wild)." },
        { "UNDO", &Access::undoButton (e),
          "UNDO the last change: a knob, GENERATE, a preset or comb load, a jack, a lock... (Cmd+Z, 64 steps)." },
        { "REDO", &Access::redoButton (e),
          "REDO what UNDO took back (Cmd+Shift+Z)." },
        { "SAVE", &Access::savePresetButton (e),
          "Save the three combs as a preset." },
        { "LCD", &Access::lcd (e),
          "Presets: click for the list, arrows to step through them." },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.client->getTooltip(), juce::String (c.tooltip)) << c.name;
}

TEST_F (PanelInventory, ControlsStackInTheirOrderWithTheirKeyStyles)
{
    open();
    auto& e = *editor;
    // The expected order runs from the back of the content to the front: the comb knobs come first
    // and the lamps last.
    std::vector<juce::Component*> expected;
    for (int i = 0; i < 8; ++i)
        expected.push_back (&Access::combKnob (e, i));
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &Access::outputKnob (e), &Access::clipSelector (e), &Access::autoGainButton (e), &Access::bypassButton (e),
             &Access::kbdButton (e), &Access::combPanel (e) })
        expected.push_back (c);
    for (int i = 0; i < 4; ++i)
        expected.push_back (&Access::disperserKnob (e, i));
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &Access::preButton (e), &Access::postButton (e), &Access::lfoScreen (e), &Access::lfoJack (e),
             &Access::lfoRateKnob (e), &Access::syncButton (e), &Access::strButton (e), &Access::envScreen (e),
             &Access::envJack (e) })
        expected.push_back (c);
    for (int i = 0; i < 4; ++i)
        expected.push_back (&Access::envKnob (e, i));
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &Access::lfoPageButton (e), &Access::envPageButton (e), &Access::curveDisplay (e),
             &Access::voicingPad (e), &Access::drawButton (e), &Access::flatButton (e), &Access::saveCombButton (e),
             &Access::loadCombButton (e), &Access::bendValue (e), &Access::spiralValue (e), &Access::tailButton (e),
             &Access::tube (e), &Access::wildnessSwitch (e), &Access::launchButton (e), &Access::undoButton (e),
             &Access::redoButton (e), &Access::savePresetButton (e), &Access::lcd (e), &Access::hvLed (e),
             &Access::armedLed (e) })
        expected.push_back (c);

    auto& content = Access::content (e);
    // The count is checked first, so the loop below indexes only existing children and no extra
    // child goes unnoticed.
    ASSERT_EQ (content.getNumChildComponents(), (int) expected.size());
    for (int i = 0; i < (int) expected.size(); ++i)
        EXPECT_EQ (content.getChildComponent (i), expected[(size_t) i]) << "z-order slot " << i;

    // toggles is whether a click flips the button's toggle state. lit and red are flags in the
    // button's properties, which read false when absent.
    struct Key
    {
        const char* name;
        juce::TextButton* button;
        bool toggles, lit, red;
    };
    // Of these keys, only BYPASS is red; PRE, POST and the LFO and ENV page keys are lit. AUTO
    // GAIN, BYPASS, KBD and SYNC toggle on click.
    const Key keys[] {
        { "AUTO GAIN", &Access::autoGainButton (e), true, false, false },
        { "BYPASS", &Access::bypassButton (e), true, false, true },
        { "KBD", &Access::kbdButton (e), true, false, false },
        { "PRE", &Access::preButton (e), false, true, false },
        { "POST", &Access::postButton (e), false, true, false },
        { "SYNC", &Access::syncButton (e), true, false, false },
        { "STR", &Access::strButton (e), false, false, false },
        { "LFO", &Access::lfoPageButton (e), false, true, false },
        { "ENV", &Access::envPageButton (e), false, true, false },
        { "UNDO", &Access::undoButton (e), false, false, false },
        { "REDO", &Access::redoButton (e), false, false, false },
        { "SAVE", &Access::savePresetButton (e), false, false, false },
    };
    for (const auto& k : keys)
    {
        // The button text must equal the key's name, so each row also checks the label.
        EXPECT_EQ (k.button->getButtonText(), k.name);
        EXPECT_EQ (k.button->getClickingTogglesState(), k.toggles) << k.name;
        EXPECT_EQ ((bool) k.button->getProperties().getWithDefault ("lit", false), k.lit) << k.name;
        EXPECT_EQ ((bool) k.button->getProperties().getWithDefault ("red", false), k.red) << k.name;
    }

    for (auto* led : { &Access::hvLed (e), &Access::armedLed (e) })
    {
        // Both flags start true, so the checks below pass only if the getter writes false.
        bool self = true, children = true;
        led->getInterceptsMouseClicks (self, children);
        // The lamps take no clicks, neither themselves nor through children, so a click on their
        // spot reaches what lies below.
        EXPECT_FALSE (self);
        EXPECT_FALSE (children);
    }
    // HV glows in alarm red, ARMED in the LFO colour.
    EXPECT_EQ (Access::hvLed (e).colour, qcui::Palette::alarmRed);
    EXPECT_EQ (Access::armedLed (e).colour, qcui::Palette::lfoColour);
}

// Counts pixels in the area whose red, green and blue differ from the colour by less than 60 in
// total, alpha ignored. A pixel 20 off in each channel sums to 60 and is not counted.
int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;
    // The right and bottom edges are excluded, so a 42 x 14 area checks 588 pixels.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            const int d = std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen())
                        + std::abs (p.getBlue() - colour.getBlue());
            count += d < 60 ? 1 : 0;
        }
    return count;
}

TEST_F (PanelInventory, DynamicLabelsFollowTheCombAndThePage)
{
    // An index below 0 falls back to the first title, and index 2 reads DISPERSER 3.
    const std::pair<int, const char*> titles[] { { -1, "DISPERSER 1" }, { 0, "DISPERSER 1" }, { 2, "DISPERSER 3" } };
    for (const auto& t : titles)
        EXPECT_EQ (PanelArtwork::disperserTitle (t.first), t.second);

    open();
    auto& e = *editor;
    // Both are fixed areas in design coordinates. The first must hold the page's colour; the
    // second holds cream lettering only on the ENV page.
    const juce::Rectangle<int> drag { 211, 609, 42, 14 }, letters { 246, 605, 176, 9 };
    struct Case
    {
        int page;
        juce::Colour drag;
        bool letters;
    };
    // Page 1 is ENV, in the ENV colour with cream letters; page 0 is LFO, in the LFO colour with
    // none. Page 1 comes first so that switching back to 0 is also checked.
    const Case cases[] { { 1, qcui::Palette::envColour, true }, { 0, qcui::Palette::lfoColour, false } };
    for (const auto& c : cases)
    {
        e.setModPage (c.page);
        auto& content = Access::content (e);
        // A snapshot at scale 1 keeps image pixels equal to design coordinates, so the fixed areas
        // above line up.
        const auto image = content.createComponentSnapshot (content.getLocalBounds(), true, 1.0f);
        // More than 8 matching pixels counts as the colour being drawn, and the other page's
        // colour must be absent entirely.
        EXPECT_GT (pixelsNear (image, drag, c.drag), 8) << c.page;
        EXPECT_EQ (pixelsNear (image, drag, c.page == 1 ? qcui::Palette::lfoColour : qcui::Palette::envColour), 0);
        EXPECT_EQ (pixelsNear (image, letters, qcui::Palette::labelCream) > 8, c.letters) << c.page;
    }
}
} // namespace
