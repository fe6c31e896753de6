#pragma once

#include <juce_core/juce_core.h>

// What the FREQ knob shows while it is turned: the nearest note and how far off it is.
struct FreqTurningText
{
    juce::String valueSuffix; // "=A1", "+A1", "-A1": in tune within 5 cents, sharp, flat
    juce::String caption;     // "A1", "A1 +12 ct", "A1 -7 ct"
};

FreqTurningText freqTurningText (double frequencyHz);

// A MIDI note's name with sharps and the octave, middle C (60) as "C3".
juce::String noteNameWithOctave (int note);
