#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// The plain value a host's typed text gives one of our parameters, through that parameter's
// own reader: nothing when the reader refuses the text (for a choice, when no choice has
// that text). The framework's own text-to-value cannot refuse; a host interface that can
// checks here first.
std::optional<float> readParameterText (const juce::AudioProcessorParameter& parameter, const juce::String& text);
