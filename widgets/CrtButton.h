#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qcui
{
// A text button drawn on the screen glass (SAVE COMB, LOAD COMB, DRAW, FLAT,
// TAIL). Clicks on release, and only when released over itself.
class CrtButton : public juce::Component,
                  public juce::SettableTooltipClient
{
public:
    explicit CrtButton (const juce::String& buttonText);

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent& e) override;

    std::function<void()> onClick;
    juce::String text;
    bool lit = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrtButton)
};
} // namespace qcui
