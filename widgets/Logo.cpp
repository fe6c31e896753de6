/*
 * Rasterises the embedded vector logo into a 256 x 256 image once per tint, and draws that image
 * scaled into the requested area. drawLogo's one static cache serves every caller.
 */
#include "widgets/Logo.h"

#include "BinaryData.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qcui
{
const juce::Image& LogoCache::imageFor (juce::Colour tint)
{
    if (image.isValid() && tintArgb == tint.getARGB())
        return image;

    ++renderCount;
    // The image is cleared and the tint recorded before the resource is read. A missing or
    // unreadable resource therefore leaves a transparent image, which is reused until the tint
    // changes.
    image = juce::Image (juce::Image::ARGB, 256, 256, true);
    tintArgb = tint.getARGB();

    int size = 0;
    const char* data = BinaryData::getNamedResource ("zubo_logo_sphere_svg", size);
    if (data == nullptr || size <= 0)
        return image;

    // The logo is one white shape: swapping white for the tint before
    // rasterising keeps the anti-aliased edges clean.
    if (auto drawable = juce::Drawable::createFromImageData (data, (size_t) size))
    {
        drawable->replaceColour (juce::Colours::white, tint);
        juce::Graphics g (image);
        drawable->drawWithin (g, { 0.0f, 0.0f, 256.0f, 256.0f }, juce::RectanglePlacement::centred, 1.0f);
    }
    return image;
}

void drawLogo (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour tint)
{
    static LogoCache cache;
    const auto& image = cache.imageFor (tint);
    g.setOpacity (1.0f);
    g.drawImage (image, area, juce::RectanglePlacement::centred, false);
}
} // namespace qcui
