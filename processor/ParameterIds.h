#pragma once

#include "engine/CombCount.h"

#include <juce_core/juce_core.h>

#include <array>

// Parameter IDs shared by the processor, the state code and the editor. A per-comb
// parameter (or side-state key) has its bare base ID for comb 1 and the base ID
// followed by "_2" or "_3" for combs 2 and 3.


// The eight main knobs of a comb; only these can be locked against the generator.
inline constexpr std::array<const char*, 8> mainKnobIds { "freq", "feedback", "damping", "density",
                                                          "spread", "stereo", "drift", "mix" };

// What the LFO and envelope depths reach: the main knobs, then the global output level.
inline constexpr std::array<const char*, 9> modTargetIds { "freq", "feedback", "damping", "density", "spread",
                                                           "stereo", "drift", "mix", "output" };

// Echo, Diffuse, Grit, Disperse, Thin, Bend, Spiral, Rust, Bloom, Tilt.
inline constexpr std::array<const char*, 10> mutationIds { "stretch", "coupling", "drive", "disperse", "loopHp",
                                                           "bend", "shift", "crush", "duck", "tilt" };

inline constexpr std::array<const char*, 4> envelopeIds { "envAttack", "envDecay", "envSustain", "envRelease" };

inline constexpr std::array<const char*, 4> lfoIds { "lfoRate", "lfoSync", "lfoDiv", "lfoType" };

inline constexpr std::array<const char*, 5> disperserIds { "dispAmount", "dispFreq", "dispSpread", "dispZap", "dispPost" };

// Host index of "bypass", the parameter the processor reports as its bypass.
inline constexpr int bypassParameterIndex = 4;

// The modulation target whose parameter is global rather than per comb.
inline constexpr int globalModTargetIndex = 8;

// The ID of a per-comb parameter or side-state key: "freq", "freq_2", "freq_3".
// No range check: comb 3 or above simply numbers on.
inline juce::String perCombParameterId (int comb, const juce::String& baseId)
{
    return comb == 0 ? baseId : baseId + "_" + juce::String (comb + 1);
}

// The host-visible name of a per-comb parameter: "C1 Freq", "C2 Freq", "C3 Freq".
inline juce::String perCombParameterName (int comb, const juce::String& name)
{
    return "C" + juce::String (comb + 1) + " " + name;
}
