#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace qc
{

// One point of an LFO waveform. `curve` bends the segment that ends here
// (0 = straight); the first point's curve is never used.
struct LfoPoint
{
    float x = 0.0f;     // position in the cycle, 0..1
    float y = 0.0f;     // level, 0..1
    float curve = 0.0f; // -1..1
};

// A comb's LFO waveform: points in the order given (never sorted here).
// A default-constructed shape is the default waveform.
struct LfoShape
{
    std::vector<LfoPoint> points { { 0.0f, 0.0f, 0.0f }, { 0.5f, 1.0f, 0.45f }, { 1.0f, 0.0f, -0.45f } };

    // A stored text may come from anywhere; longer shapes are cut here so a
    // hostile state cannot stall the editor's drawing or the table render.
    static constexpr int maxPoints = 4096;

    // Never fails: text without two usable points gives the default waveform.
    static LfoShape fromString (const juce::String& text);

    // "x,y,curve;x,y,curve;..." with four decimals per field.
    juce::String toString() const;

    // The one evaluation routine, shared by the table render and the LFO screen.
    // Always finite; x outside 0..1 (or not a number) is held to the range.
    float valueAt (float x) const;
};

} // namespace qc
