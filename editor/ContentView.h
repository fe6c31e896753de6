#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The one child of the editor that holds every control, in design-space pixels; the editor
// scales it as a whole. Its painting is the editor's.
class ContentView : public juce::Component
{
public:
    std::function<void (juce::Graphics&)> onPaint;

    void paint (juce::Graphics& g) override
    {
        if (onPaint)
            onPaint (g);
    }
};
