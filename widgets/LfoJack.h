#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qcui
{
// A patch jack from which the user drags a modulation source (LFO or ENV) onto a knob.
class LfoJack : public juce::Component,
                public juce::SettableTooltipClient
{
public:
    explicit LfoJack (bool isEnv);

    const bool isEnv;

    // What the knobs receive as the drag's description: "QUORVEL_COMB_LFO" or "QUORVEL_COMB_ENV".
    juce::var dragDescription() const;
    juce::Colour ringColour() const;
    // The small glowing plug that follows the mouse during a drag.
    juce::Image createDragImage() const;

    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoJack)
};
} // namespace qcui
