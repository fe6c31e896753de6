#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "clap/ClapAbi.h"

#include <cstdint>
#include <vector>

namespace qclap
{

// The host's id of a parameter: a hash of its parameter ID, so that ids survive reordering and
// are the same in every instance and build.
uint32_t stableParamId (const juce::String& parameterId) noexcept;

// The processor's parameters as the host sees them: ids, ranges in plain units, flags,
// and the conversions between the host's plain values and the parameters' normalised values.
class ParameterMap
{
public:
    explicit ParameterMap (juce::AudioProcessor& processor);

    int size() const noexcept { return (int) entries.size(); }

    // Index in the processor's order, or -1. Safe on the audio thread (binary search, no strings).
    int indexOf (clap_id id) const noexcept;
    // Faster path for events that carry back the cookie we gave out.
    int indexOf (clap_id id, const void* cookie) const noexcept;

    clap_id idAt (int index) const noexcept { return entries[(size_t) index].id; }
    juce::AudioProcessorParameter& parameterAt (int index) const noexcept { return *entries[(size_t) index].parameter; }

    bool fillInfo (int index, clap_param_info& info) const;

    double toPlain (int index, float normalised) const noexcept;
    float toNormalised (int index, double plain) const noexcept;
    double currentPlainValue (int index) const noexcept { return toPlain (index, parameterAt (index).getValue()); }

    bool valueToText (int index, double plain, char* out, uint32_t capacity) const;
    bool textToValue (int index, const char* text, double& plainOut) const;

private:
    struct Entry
    {
        clap_id id = QCLAP_INVALID_ID;
        juce::AudioProcessorParameter* parameter = nullptr;
        juce::RangedAudioParameter* ranged = nullptr; // null for a parameter without a range
        uint32_t flags = 0;
        double minValue = 0.0, maxValue = 1.0;
    };

    std::vector<Entry> entries;
    std::vector<std::pair<clap_id, int>> sortedIds;
};

} // namespace qclap
