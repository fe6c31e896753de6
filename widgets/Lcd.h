#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qcui
{
// The green two-line display: preset name above, generator line below, with a
// "<" zone at the left end and a ">" zone at the right end.
class Lcd : public juce::Component, public juce::SettableTooltipClient
{
public:
    std::function<void()> onClick, onPrev, onNext;
    juce::String topLine, bottomLine;

    // Stores and repaints only when a line differs.
    void setText (const juce::String& top, const juce::String& bottom);

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
};
} // namespace qcui
