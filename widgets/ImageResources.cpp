/*
 * Decodes the panel's embedded images and hands each out through a function-local static, so each
 * one is decoded on first request and the same reference returned afterwards. loadImageResource
 * goes through the framework's image cache. The red key has no resource of its own: it is made by
 * recolouring the lit key pixel by pixel.
 */
#include "widgets/ImageResources.h"

#include "BinaryData.h"

#include <algorithm>

namespace qcui
{
juce::Image loadImageResource (const char* resourceName)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource (resourceName, size);
    // A missing resource gives an invalid image instead of a decode attempt.
    if (data == nullptr || size <= 0)
        return {};
    return juce::ImageCache::getFromMemory (data, size);
}

const juce::Image& knobImage()
{
    static const juce::Image image = loadImageResource ("knob_comb_png");
    return image;
}

const juce::Image& backgroundImage()
{
    static const juce::Image image = loadImageResource ("bg_comb_jpg");
    return image;
}

const juce::Image& specimenImage()
{
    static const juce::Image image = loadImageResource ("specimen_comb_png");
    return image;
}

const juce::Image& keyswitchImage()
{
    static const juce::Image image = loadImageResource ("keyswitch_png");
    return image;
}

const juce::Image& launchImage (int state)
{
    static const juce::Image images[3] = { loadImageResource ("launch_closed_png"),
                                           loadImageResource ("launch_open_png"),
                                           loadImageResource ("launch_pressed_png") };
    // For example state 5 shows the pressed image and -1 the closed one.
    return images[juce::jlimit (0, 2, state)];
}

const juce::Image& keyImage (bool lit, bool red)
{
    static const juce::Image grey = loadImageResource ("key_grey_png");
    static const juce::Image litKey = loadImageResource ("key_lit_png");
    static const juce::Image redKey = makeRedKeyImage();
    if (! lit)
        return grey;
    return red ? redKey : litKey;
}

juce::Image makeRedKeyImage()
{
    return makeRedKeyImage (loadImageResource ("key_lit_png"));
}

juce::Image makeRedKeyImage (const juce::Image& litKey)
{
    // createCopy gives a separate image, so recolouring never alters the cached lit key.
    juce::Image red = litKey.isValid() ? litKey.createCopy() : juce::Image();
    if (! red.isValid())
        return red;

    // ARGB keeps the alpha that each recoloured pixel writes back.
    red = red.convertedToFormat (juce::Image::ARGB);
    for (int y = 0; y < red.getHeight(); ++y)
    {
        for (int x = 0; x < red.getWidth(); ++x)
        {
            const auto c = red.getPixelAt (x, y);
            const int hi = std::max ({ (int) c.getRed(), (int) c.getGreen(), (int) c.getBlue() });
            const int lo = std::min ({ (int) c.getRed(), (int) c.getGreen(), (int) c.getBlue() });
            // Keeps each pixel's HSV saturation and brightness under a fixed hue of 0.995: (200,
            // 100, 50) gives s = 0.75 and v ≈ 0.78, written as saturation 0.825 and brightness ≈
            // 0.72.
            const float s = hi > 0 ? (float) (hi - lo) / (float) hi : 0.0f;
            const float v = (float) hi / 255.0f;
            red.setPixelAt (x, y, juce::Colour (0.995f, std::min (1.1f * s, 1.0f), 0.92f * v, c.getAlpha()));
        }
    }
    return red;
}
} // namespace qcui
