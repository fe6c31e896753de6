/*
 * Searches float steps around the direct plain-to-normalised conversion for a normalised value
 * whose round trip gives back the plain value exactly.
 */
#include "processor/ExactNormalisedValue.h"

#include <cmath>

float exactNormalisedValue (const juce::RangedAudioParameter& parameter, float plainValue)
{
    // The raw value a parameter ends up with: the plain image of the input, normalised again, then
    // made plain.
    const auto rawAfterSetting = [&parameter] (float normalised)
    {
        const auto kept = parameter.convertFrom0to1 (normalised);
        return parameter.convertFrom0to1 (parameter.convertTo0to1 (kept));
    };

    const auto direct = parameter.convertTo0to1 (plainValue);
    if (! std::isfinite (direct) || rawAfterSetting (direct) == plainValue)
        return direct;

    // A few float steps either way cover the error of any of our ranges.
    auto up = direct, down = direct;
    // Steps alternate up then down, so the nearest match wins; steps that leave 0..1 are skipped.
    for (int step = 0; step < 32; ++step)
    {
        up = std::nextafter (up, 2.0f);
        down = std::nextafter (down, -1.0f);
        if (up <= 1.0f && rawAfterSetting (up) == plainValue)
            return up;
        if (down >= 0.0f && rawAfterSetting (down) == plainValue)
            return down;
    }
    return direct;
}
