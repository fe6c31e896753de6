#pragma once

#include "engine/CombSettings.h"

#include <vector>

namespace qcui
{
// Points of a drawn response, evenly spaced on the 20 Hz .. 20 kHz log axis.
constexpr int responsePointCount = 640;

// Frequency in Hz of response point `index`.
double responsePointFrequency (int index) noexcept;

// The comb's magnitude response in dB at `responsePointCount` points, from the
// comb bank's own tuning, loop filters and drift at display time `seconds`:
// each voice's loop is a feedback comb, summed by power and weighted by its
// voicing gain. Normalised so that the highest unweighted peak sits at 0 dB;
// a lowered band shows as a dip below it. `levels` is resized, so a caller
// that keeps it allocates only once.
void computeCombResponse (const CombSettings& settings, double sampleRate, double seconds,
                          std::vector<float>& levels);
} // namespace qcui
