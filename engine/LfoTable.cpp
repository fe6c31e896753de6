/*
 * Turns an LfoShape into a 513-entry table of finite samples and publishes it into a double
 * buffer. The audio thread reads that buffer with wrapped phase and linear interpolation. The
 * processor renders tables under a lock and returns a bumped version number; readers clamp the
 * comb index.
 */
#include "engine/LfoTable.h"

#include <algorithm>
#include <cmath>

namespace qc
{

std::array<float, lfoTableSize> sampleLfoShape (const LfoShape& shape)
{
    std::array<float, lfoTableSize> values {};
    for (size_t i = 0; i < lfoTableSize; ++i)
    {
        // The step is 1/512, so entry 512 samples x = 1.
        const float v = shape.valueAt ((float) i * 0.001953125f);
        values[i] = std::isfinite (v) ? v : 0.0f;
    }
    return values;
}

float lookupLfoTable (const LfoTable& table, float phase) noexcept
{
    if (! std::isfinite (phase))
        phase = 0.0f;

    // The phase wraps; for example, 1.25 gives u = 128.
    const float u = (phase - std::floor (phase)) * 512.0f;
    // Keeps i + 1 at 512 or below, inside the table.
    const int i = std::clamp ((int) u, 0, 511);
    // The half is loaded once, so both reads come from the same published table.
    const int half = table.currentHalf();
    const float a = table.get (half, (size_t) i);
    const float b = table.get (half, (size_t) i + 1);
    return a + (b - a) * (u - (float) i);
}

} // namespace qc

//==============================================================================
#include "processor/QuorvelCombProcessor.h"

int QuorvelCombProcessor::renderLfoTable (int comb, const qc::LfoShape& shape)
{
    // The message thread and a host's state restore may both render: one writer at a time.
    const juce::ScopedLock sl (undoLock);
    lfoTables[(size_t) juce::jlimit (0, combCount - 1, comb)].publish (qc::sampleLfoShape (shape));
    // fetch_add returns the old count, so adding 1 gives this render's version.
    return lfoTableVersion.fetch_add (1) + 1;
}

float QuorvelCombProcessor::readLfoTable (int comb, float phase) const noexcept
{
    return qc::lookupLfoTable (lfoTables[(size_t) juce::jlimit (0, combCount - 1, comb)], phase);
}
