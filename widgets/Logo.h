#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qcui
{
// The maker's logo rasterised at 256 x 256 in one tint; rendered again only
// when the tint changes.
class LogoCache
{
public:
    const juce::Image& imageFor (juce::Colour tint);

    int renderCount = 0;

private:
    juce::Image image;
    juce::uint32 tintArgb = 0;
};

// Draws the logo tinted, centred in the area with its aspect kept.
void drawLogo (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour tint);
} // namespace qcui
