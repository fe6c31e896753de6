#include "editor/PanelPicture.h"

#include "widgets/PixelAligned.h"

#include <cmath>

PanelPicture::PanelPicture (juce::Component& panel) : owner (panel) {}

void PanelPicture::paint (juce::Graphics& g)
{
    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto bounds = owner.getLocalBounds();
    const int width = juce::jmax (1, juce::roundToInt ((float) bounds.getWidth() * s));
    const int height = juce::jmax (1, juce::roundToInt ((float) bounds.getHeight() * s));
    if (! image.isValid() || image.getWidth() != width || image.getHeight() != height || std::abs (s - scale) > 0.001f)
    {
        image = juce::Image (juce::Image::RGB, width, height, false);
        scale = s;
        stale = bounds;
    }

    if (! stale.isEmpty())
    {
        // Every pixel that a stale area touches, however little.
        juce::RectangleList<int> pixels;
        for (const auto& area : stale)
            pixels.add ((area.toFloat() * scale).getSmallestIntegerContainer());
        juce::Graphics picture (image);
        picture.reduceClipRegion (pixels);
        picture.addTransform (juce::AffineTransform::scale (scale));
        owner.paintEntireComponent (picture, true);
        stale.clear();
    }

    // Tile by tile and only where the window is painted: the renderer would otherwise cover
    // the whole picture's rows to copy a few areas of it.
    qcui::drawPixelAlignedTiles (g, image, scale);
}

bool PanelPicture::invalidateAll()
{
    stale = owner.getLocalBounds();
    return true;
}

bool PanelPicture::invalidate (const juce::Rectangle<int>& area)
{
    stale.add (area);
    return true;
}

void PanelPicture::releaseResources() { image = {}; }
