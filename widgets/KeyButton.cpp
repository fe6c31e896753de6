/*
 * Widens a key button's bounds by the glow margin while hit-testing and keyAreaOf still use the
 * inner key area.
 */
#include "widgets/KeyButton.h"

namespace qcui
{
void KeyButton::setKeyArea (juce::Rectangle<int> area)
{
    margin = glowMargin;
    setBounds (area.expanded (margin));
}

bool KeyButton::hitTest (int x, int y)
{
    return getLocalKeyArea().contains (x, y);
}

juce::Rectangle<int> keyAreaOf (const juce::Button& button)
{
    if (const auto* key = dynamic_cast<const KeyButton*> (&button))
        return key->getLocalKeyArea();
    return button.getLocalBounds();
}
} // namespace qcui
