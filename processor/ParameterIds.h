#pragma once

#include "engine/CombCount.h"
#include "processor/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>

// Parameter IDs shared by the processor, the state code and the editor, gathered from the
// parameter table. A per-comb parameter (or side-state key) has its bare base ID for
// comb 1 and the base ID followed by "_2" or "_3" for combs 2 and 3.


// The eight main knobs of a comb; only these can be locked against the generator.
inline constexpr auto mainKnobIds = qcparam::idsOf<qcparam::combParameters, qcparam::Group::mainKnob>();

// What the LFO and envelope depths reach: the main knobs, then the global output level.
inline constexpr auto modTargetIds = [] {
    std::array<const char*, mainKnobIds.size() + 1> ids {};
    for (std::size_t i = 0; i < mainKnobIds.size(); ++i)
        ids[i] = mainKnobIds[i];
    ids.back() = qcparam::globalParameters[qcparam::indexOf (qcparam::globalParameters, "output")].id;
    return ids;
}();

// Echo, Diffuse, Grit, Disperse, Thin, Bend, Spiral, Rust, Bloom, Tilt.
inline constexpr auto mutationIds = qcparam::idsOf<qcparam::combParameters, qcparam::Group::mutation>();

inline constexpr auto envelopeIds = qcparam::idsOf<qcparam::combParameters, qcparam::Group::envelope>();

inline constexpr auto lfoIds = qcparam::idsOf<qcparam::combParameters, qcparam::Group::lfo>();

inline constexpr auto disperserIds = qcparam::idsOf<qcparam::disperserParameters, qcparam::Group::disperser>();

// Host index of "bypass", the parameter the processor reports as its bypass.
inline constexpr int bypassParameterIndex = (int) qcparam::indexOf (qcparam::globalParameters, "bypass");

// The modulation target whose parameter is global rather than per comb.
inline constexpr int globalModTargetIndex = (int) mainKnobIds.size();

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
