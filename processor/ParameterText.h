#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Value texts of the host parameters, and the readers that turn typed text back into
// plain values. Each text function takes the plain value and the host's maximum text
// length (ignored). Each reader accepts the texts its partner writes (units, signs,
// words, "k" for thousands, "s" for seconds) and plain numbers in the unit shown, and
// returns a plain value that shows that same text again.

juce::String percentText (float value, int maximumLength);
juce::String decibelText (float value, int maximumLength);
juce::String disperserFreqText (float value, int maximumLength);
juce::String combFreqText (float value, int maximumLength);
juce::String feedbackText (float value, int maximumLength);
juce::String lfoDepthText (float value, int maximumLength);
juce::String envDepthText (float value, int maximumLength);
juce::String densityText (int value, int maximumLength);
juce::String spreadText (float value, int maximumLength);
juce::String lfoRateText (float value, int maximumLength);
juce::String envTimeText (float value, int maximumLength);
juce::String echoText (float value, int maximumLength);
juce::String spiralText (float value, int maximumLength);

// Each reader refuses (gives nothing for) a text that is not a number followed by a unit
// the parameter knows, or one of its words: "5abc", "0x10" and "x999 Hz" are refused.
std::optional<float> percentFromText (const juce::String& text);
std::optional<float> decibelFromText (const juce::String& text);
std::optional<float> disperserFreqFromText (const juce::String& text);
std::optional<float> combFreqFromText (const juce::String& text);
std::optional<float> signedPercentFromText (const juce::String& text); // feedback and the LFO and envelope depths
std::optional<int> densityFromText (const juce::String& text);
std::optional<float> spreadFromText (const juce::String& text);
std::optional<float> lfoRateFromText (const juce::String& text);
std::optional<float> envTimeFromText (const juce::String& text);
std::optional<float> echoFromText (const juce::String& text);
std::optional<float> spiralFromText (const juce::String& text);
std::optional<int> wholeNumberFromText (const juce::String& text); // an integer without a text of its own

// Index of the choice whose text matches, ignoring case and surrounding blanks; -1 when
// none does (the framework then falls back to the first choice).
int choiceIndexFromText (const juce::StringArray& choices, const juce::String& text);
