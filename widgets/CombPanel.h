#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace qcui
{
// Three square keys, one per comb, each with an on/off lamp beside it: a key shows
// its comb on the panel, a lamp switches its comb on or off.
class CombPanel : public juce::Component, public juce::TooltipClient
{
public:
    std::function<void (int)> onSelectComb; // comb 0..2
    std::function<void (int)> onToggleComb; // comb 0..2
    int currentComb = 0;
    int pressedKey = -1;
    std::array<bool, 3> combOn { true, false, false };

    // Stores and repaints only when something differs.
    void setState (int comb, bool on1, bool on2, bool on3);

    // Puts the panel on an area of its parent. The component reaches past it on every side
    // to hold the lit keys' and lamps' glows whole; clicks still land only on the area.
    void setPanelArea (juce::Rectangle<int> area);
    static constexpr int glowMargin = 6;

    juce::Rectangle<float> keyRect (int row) const;
    juce::Rectangle<float> ledRect (int row) const;

    // The tooltip for a point in the panel's own coordinates; empty outside the keys and lamps.
    juce::String tooltipAt (juce::Point<float> p) const;

    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    juce::String getTooltip() override;

private:
    int margin = 0;

    juce::Rectangle<float> panelArea() const;
    float rowTop (int row) const;
    int ledAt (juce::Point<float> p) const;
    int keyAt (juce::Point<float> p) const;
};
} // namespace qcui
