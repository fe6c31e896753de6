#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The panel's picture, kept at the display's pixel scale. A repaint draws the areas asked for
// into it and then copies them onto the window; so a small repaint is drawn exactly where a
// whole paint draws it. Drawn straight onto the window, the renderer would round a label's row,
// an outline and a picture's place from where the repainted areas begin, and they would move
// between two repaints. For an opaque component.
class PanelPicture final : public juce::CachedComponentImage
{
public:
    explicit PanelPicture (juce::Component& panel);

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

private:
    juce::Component& owner;
    juce::Image image;
    float scale = 0.0f;
    // What was asked to repaint since the last paint, in the panel's coordinates.
    juce::RectangleList<int> stale;
};
