#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The normalised value to set so that the parameter's raw value (the one the sound, the
// state and the host's plain view read) becomes exactly this plain value, where one exists.
// A float parameter keeps the plain image of what it is given and reports that back
// normalised, and the raw value is the plain image of that report; on a skewed or
// logarithmic range each way can move a value by a few float steps, so a value saved and
// restored would drift (339.0040588 Hz coming back as 339.0041504). Where no normalised
// float near the direct conversion gives the value back (a value outside the range), the
// direct conversion is returned.
float exactNormalisedValue (const juce::RangedAudioParameter& parameter, float plainValue);
