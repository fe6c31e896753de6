/*
 * Maps a frequency to the nearest note and its offset in cents, as the two texts the FREQ knob
 * shows while it is turned.
 */
#include "editor/FreqTurningText.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

juce::String noteNameWithOctave (int note)
{
    return juce::MidiMessage::getMidiNoteName (note, true, true, 3);
}

FreqTurningText freqTurningText (double frequencyHz)
{
    // Fractional MIDI note with 440 Hz at 69, and anything under 1 Hz read as 1 Hz; 450 Hz gives
    // 69.39, so note 69 at +39 cents.
    const double x = 12.0 * std::log2 (juce::jmax (frequencyHz, 1.0) / 440.0) + 69.0;
    const int note = juce::roundToInt (x);
    const int cents = juce::roundToInt ((x - note) * 100.0);
    const auto name = noteNameWithOctave (note);

    const char* mark = std::abs (cents) < 6 ? "=" : (cents >= 6 ? "+" : "-");

    FreqTurningText text;
    text.valueSuffix = mark + name;
    text.caption = name;
    if (cents > 0)
        text.caption << " +" << cents << " ct";
    else if (cents < 0)
        text.caption << " " << cents << " ct";
    return text;
}
