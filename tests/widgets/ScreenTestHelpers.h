#pragma once

// Shared by the screen widget tests: synthetic mouse events, off-screen paints
// and painted images kept for a person to look at.

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace screentest
{
// A mouse event at `position` in `c`'s coordinates, as the framework would
// deliver it to `c`.
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                 int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, position, now, clicks, false);
}

// The component painted off-screen at a display scale, as a window on a
// display of that scale would paint it.
inline juce::Image paintAtScale (juce::Component& c, float scale)
{
    c.setVisible (true);
    return c.createComponentSnapshot (c.getLocalBounds(), true, scale);
}

// Keeps a painted image under the build folder's artefacts.
inline void saveArtefact (const juce::Image& image, const juce::String& name)
{
    const juce::File dir (QC_ARTEFACT_DIR);
    dir.createDirectory();
    const auto file = dir.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
}

// The strongest value of one channel (0 red, 1 green, 2 blue) in a small square
// around a point given in component coordinates, read from an image painted at
// `scale`. Strokes are antialiased, so a square finds them where a single pixel
// could miss.
inline int channelNear (const juce::Image& image, float scale, float x, float y, int channel, int radius = 1)
{
    const int cx = (int) std::floor (x * scale), cy = (int) std::floor (y * scale);
    int best = 0;
    for (int py = cy - radius; py <= cy + radius; ++py)
        for (int px = cx - radius; px <= cx + radius; ++px)
        {
            if (px < 0 || py < 0 || px >= image.getWidth() || py >= image.getHeight())
                continue;
            const auto c = image.getPixelAt (px, py);
            const int v = channel == 0 ? c.getRed() : (channel == 1 ? c.getGreen() : c.getBlue());
            best = std::max (best, v);
        }
    return best;
}
} // namespace screentest
