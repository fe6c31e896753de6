#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Every repaint of the panel also asks for the top-left pixel of the window it shows in. A
// window paints the areas asked for into one image that begins where they begin, and the
// renderer rounds a label's row, a curve's outline and a picture's place in that image's
// pixels; begun at the window's corner, they round as in a whole paint, wherever the areas lie,
// and nothing moves by a pixel between a small repaint and a whole one. A pixel more per paint.
class RepaintAnchor final : public juce::CachedComponentImage
{
public:
    explicit RepaintAnchor (juce::Component& panel) : owner (panel) {}

    void paint (juce::Graphics& g) override { owner.paintEntireComponent (g, false); }
    bool invalidateAll() override { return anchor(); }
    bool invalidate (const juce::Rectangle<int>&) override { return anchor(); }
    void releaseResources() override {}

private:
    bool anchor()
    {
        if (auto* top = owner.getTopLevelComponent(); top != &owner)
            top->repaint (0, 0, 1, 1);
        return true;
    }

    juce::Component& owner;
};
