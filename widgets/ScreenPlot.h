#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

namespace qcui
{
// The plot inside the comb response screen: 20 Hz .. 20 kHz on a logarithmic
// axis across, -42 dB .. +4 dB up. The voicing pad lies over the same rectangle,
// so a stroke lands exactly where the screen draws it.
struct ScreenPlot
{
    static constexpr float bottomDb = -42.0f;
    static constexpr float topDb = 4.0f;

    ScreenPlot (float width, float height) noexcept
        : x (14.0f), y (24.0f), w (std::max (width - 28.0f, 0.0f)), h (std::max (height - 44.0f, 0.0f)),
          bottom (y + h), zeroDbY (bottom - 42.0f * h / 46.0f)
    {
    }

    // Room for a curve: a width to spread frequencies over and a height from
    // the bottom up to the 0 dB line.
    bool isUsable() const noexcept { return w > 0.0f && bottom - zeroDbY > 0.0f; }

    juce::Rectangle<float> area() const noexcept { return { x, y, w, h }; }

    // A level in dB; anything below the bottom (or not a number) rests on it.
    float levelToY (float db) const noexcept
    {
        if (! (db >= bottomDb))
            return bottom;
        return bottom - (std::min (db, topDb) - bottomDb) * h / (topDb - bottomDb);
    }

    float frequencyToX (double hz) const noexcept
    {
        return x + w * (float) (std::log (hz / 20.0) / std::log (1000.0));
    }

    // Point `index` of a curve of `count` points spread evenly over the width.
    float pointX (int index, int count) const noexcept
    {
        return x + w * (float) index / (float) (count - 1);
    }

    float x, y, w, h;
    float bottom;  // the plot's lowest line: -42 dB, voicing level 0
    float zeroDbY; // the 0 dB line: voicing level 1
};
} // namespace qcui
