#pragma once

#include <juce_graphics/juce_graphics.h>

// The panel's printed texts and logo, in design-space pixels.
namespace PanelArtwork
{
// The static artwork, rendered once per pixel scale into the editor's panel cache.
void paintStatic (juce::Graphics& g);

// The labels that change with the comb shown or the modulation page; drawn on every paint.
// shownComb -1 (nothing bound yet) reads as comb 1.
void paintDynamic (juce::Graphics& g, int shownComb, bool envPage);

juce::String disperserTitle (int shownComb);
} // namespace PanelArtwork
