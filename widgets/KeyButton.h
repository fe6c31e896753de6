#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qcui
{
// A text button drawn as a physical key. Placed with setKeyArea it reaches past the
// key's area by the width of a lit key's glow, so the glow shows whole; clicks still
// land only on the area.
class KeyButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    static constexpr int glowMargin = 1;

    void setKeyArea (juce::Rectangle<int> area);

    // The key's area in the button's own coordinates.
    juce::Rectangle<int> getLocalKeyArea() const { return getLocalBounds().reduced (margin); }

    bool hitTest (int x, int y) override;

private:
    int margin = 0;
};

// The area a text button's key is drawn in: all of it, or a key button's key area.
juce::Rectangle<int> keyAreaOf (const juce::Button& button);
} // namespace qcui
