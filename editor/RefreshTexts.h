#pragma once

#include "engine/CombSettings.h"

#include <juce_core/juce_core.h>

// The texts that the refresh writes into the displays, built from plain values.
namespace RefreshTexts
{
// "110 HZ", "99.5 HZ", "9.99 KHZ", "10.0 KHZ".
juce::String frequencyText (float hz);
// "  KBD A2" while the comb follows the keyboard ("  KBD --" before any note), else empty.
juce::String keytrackText (bool keytrackOn, int lastNote);
// "110 HZ  x6  FB +85", with the keytrack text after the frequency.
juce::String frequencyLine (const CombSettings& s, const juce::String& keytrack);
// "COMB 2 (OFF)  SPECIMEN #00047".
juce::String combLine (int comb, bool on, int genome);
// "MUTATION: ECHO x9.0  DIFFUSE  GRIT", or empty when no mutation is up.
juce::String mutationSummary (const CombSettings& s);
// The LFO screen's title: "1/4 D", "2 BARS" when synced, "1.00 HZ" when free.
juce::String lfoTitle (bool synced, float division, float type, float rateHz);
const juce::StringArray& lfoDivisionNames();
// The STR button: "STR", "DOT", "TRI".
juce::String lfoTypeText (float type);
// The TAIL button: "TAIL FREE", "TAIL 4 S", "TAIL 1 S".
juce::String tailText (int tail);
// The LCD's lower line: "GEN 0007  SEED 8008".
juce::String generatorLine (int generationCount, int genome);
} // namespace RefreshTexts
