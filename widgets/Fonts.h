#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qcui
{
// A typeface made from an embedded font file; null when the resource is missing
// or its bytes are not a font.
juce::Typeface::Ptr loadTypeface (const char* resourceName);

// The embedded Bold or Medium typeface, loaded once on first use (null when missing).
// Shared by getFont and the look-and-feel's typeface choice.
const juce::Typeface::Ptr& getTypeface (bool bold);

// The font of a typeface at a pixel height; without a typeface the default
// monospaced font of that height and weight.
juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height, bool bold);

// The panel font: JetBrains Mono Bold or Medium at a pixel height.
juce::Font getFont (float height, bool bold);
} // namespace qcui
