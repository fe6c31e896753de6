#pragma once

#include <juce_core/juce_core.h>

// The 20 side-state keys (without comb suffix) that a comb file carries: the LFO shape,
// the voicing, then per modulation target its LFO and envelope bipolar flags.
juce::StringArray getCombUiKeys();

// A comb file's flag text: "1", or "true" in any case.
bool readCombFileFlag (const juce::String& text);
