/*
 * Holds the hover texts as compile-time C strings, as single constants or as arrays for the groups
 * of knobs. The arrays are read by position, so each array's order has to follow the order in
 * which its controls are made. The texts are fixed wording: the ranges, levels and shortcuts they
 * quote are not read from the parameters, so changing a parameter leaves its text as it was.
 */
#pragma once

// The panel's tooltips. The comb panel, the wildness switch, the screens, the jacks and the
// lamps bring their own or have none.
namespace PanelTooltips
{
// The editor's knob loop reads entry i for knob i, so entry 0 goes to FREQ and entry 7 to MIX, in
// the order of its eight labels. Reordering either list without the other puts a text on the wrong
// knob.
inline constexpr const char* combKnobs[8] {
    "Fundamental of the comb bank (20 Hz .. 10 kHz).",
    "Resonance. Positive: bright metallic peaks. Negative: hollow, square-ish (odd harmonics only).",
    "Low-pass inside the feedback loop: high values darken and shorten the ringing.",
    "How many combs ring together (1 .. 16).",
    "Tuning of the combs: unison on the left, harmonic series in the middle, stretched inharmonic bells on the right.",
    "Stereo spread of the combs.",
    "Slow wobble of each comb: from static to seasick flanging.",
    "Dry / wet. Locked by default so GENERATE keeps your balance.",
};
inline constexpr const char* output = "Output level (never changed by GENERATE or presets).";
// The clip selector is built with the choices OFF, SOFT, MID and HARD. This text names only the
// last three.
inline constexpr const char* clip =
    "Output clipper: SOFT (+3 dB), MID (+6 dB), HARD (+9 dB). Louder, with a ceiling. Drag up/down, click a position or scroll.";
inline constexpr const char* autoGain =
    "Lit: the output keeps the same level as the input, whatever the combs do (-18 .. +12 dB, follows over ~1 s). OUTPUT and CLIP come after it.";
inline constexpr const char* bypass =
    "Lit: the whole plugin is bypassed, the dry signal passes untouched (20 ms crossfade). Same switch as your DAW's bypass.";
inline constexpr const char* kbd =
    "Lit: the comb shown (1, 2 or 3) follows the notes you play (send MIDI to Quorvel Comb); each comb has its own KBD. FREQ 110 Hz = in tune with the note; any other FREQ keeps its interval (220 Hz = an octave up). Last note wins, pitch bend +-2 semitones.";
// The order here is AMOUNT, FREQ, SPREAD, ZAP. It follows the order of PanelLayout::quarters,
// which returns top-left, top-right, bottom-left and bottom-right.
inline constexpr const char* disperserKnobs[4] {
    "Disperser amount: how many allpass stages (0 = off). Smears the phase: chirps, lasers, rubbery transients.",
    "Disperser centre frequency, where the smearing happens.",
    "How far apart the stages are spread around the centre (wide = softer, narrow = sharper chirp).",
    "Zap: hits sweep the centre up (laser on every transient).",
};
inline constexpr const char* pre = "This comb's disperser goes before the comb (on what comes into it).";
inline constexpr const char* post = "This comb's disperser goes after the comb (on what comes out of it).";
inline constexpr const char* lfoRate = "LFO speed: a note value when SYNC is lit, Hz otherwise.";
inline constexpr const char* sync = "Lit: the LFO follows the host tempo (note values). Off: free, in Hz.";
inline constexpr const char* str = "Synced note values: straight, dotted or triplet.";
// Attack, decay, sustain and release are in the same order as the A D S R letters that
// PanelArtwork draws over the four slices of the ENV knob row.
inline constexpr const char* envKnobs[4] {
    "ENV attack: time to reach the top after a note-on.",
    "ENV decay: time to fall to the sustain level.",
    "ENV sustain: level held while a note is held.",
    "ENV release: time to fall to zero once every note is released.",
};
// These two describe the modulation pages. The editor tells paintDynamic that the ENV page is
// shown when shownModPage is 1.
inline constexpr const char* lfoPage = "Show the LFO (amber jack).";
inline constexpr const char* envPage =
    "Show the ENV: an ADSR started by the MIDI notes (cyan jack). Send MIDI to Quorvel Comb, as for KBD.";
inline constexpr const char* saveComb =
    "Save the comb shown (1, 2 or 3) on its own: knobs, genome, mutations, KBD, its LFO and ENV. Load it into any comb later. Presets keep the three combs together.";
inline constexpr const char* loadComb = "Load a saved comb into the comb shown (1, 2 or 3). UNDO takes it back.";
// The pad and the DRAW and FLAT keys share the curve display's header row. In DRAW mode, the
// frequency line starts after FLAT instead of after DRAW.
inline constexpr const char* voicingPad =
    "DRAW: draw how loud the resonators ring, by frequency (left: low, right: high; top: full level, bottom: silent). The tuning does not change. Double-click: flat again.";
inline constexpr const char* draw =
    "DRAW the level of the resonators on the screen with the mouse (it reads DRAWN when the comb shown has a drawing). Click again to leave.";
inline constexpr const char* flat = "Make the drawing flat again: every resonator at full level.";
inline constexpr const char* bend =
    "BEND (mutation): the level of what comes in bends the pitch of the combs (+ down, - up when you play louder). Drag up / down, Shift: fine, double-click: 0 (stable pitch).";
inline constexpr const char* spiral =
    "SPIRAL (mutation): a frequency shift inside the loop, the peaks keep gliding up (+) or down (-). Drag up / down, Shift: fine, double-click: 0 (stable pitch).";
inline constexpr const char* tail =
    "TAIL: how long the combs keep ringing once nothing comes in any more (the input stays under -60 dB for 0.2 s). FREE: as long as the feedback wants. 4 S / 1 S: the feedback is let go like a piano pedal and the ring dies away in about 4 s or 1 s. While you play, nothing changes. Click: next setting.";
inline constexpr const char* launch =
    "GENERATE a new comb (locked parameters stay as they are; the key sets how wild).";
inline constexpr const char* undo =
    "UNDO the last change: a knob, GENERATE, a preset or comb load, a jack, a lock... (Cmd+Z, 64 steps).";
inline constexpr const char* redo = "REDO what UNDO took back (Cmd+Shift+Z).";
inline constexpr const char* savePreset = "Save the three combs as a preset.";
// The arrows step with PresetMenus::stepTarget, which wraps around at both ends of the list.
inline constexpr const char* lcd = "Presets: click for the list, arrows to step through them.";
} // namespace PanelTooltips
