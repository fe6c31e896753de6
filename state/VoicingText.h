#pragma once

#include <juce_core/juce_core.h>

#include "engine/VoicingCurve.h"

namespace qc
{

// Empty when every band is at least 0.999 (flat: the key is then removed);
// otherwise the 48 levels with three decimals, joined by ",".
juce::String voicingToString (const VoicingCurve& curve);

// Exactly 48 items give the curve, each held to 0..1 (a value that is not a
// finite number reads 0); anything else gives the flat curve.
VoicingCurve voicingFromString (const juce::String& text);

} // namespace qc
