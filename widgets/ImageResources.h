#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qcui
{
// Decodes an embedded image; invalid when the resource is missing or undecodable.
juce::Image loadImageResource (const char* resourceName);

// Images decoded once per process and kept until exit; invalid when missing.
const juce::Image& knobImage();
const juce::Image& backgroundImage();
const juce::Image& specimenImage();
const juce::Image& keyswitchImage();

// 0 closed, 1 open, 2 pressed; other states are clamped.
const juce::Image& launchImage (int state);

// Not lit: the grey key (red is ignored). Lit: the amber key, or the red one.
const juce::Image& keyImage (bool lit, bool red);

// The red key: the lit key recoloured to one red hue, keeping its shading and alpha.
juce::Image makeRedKeyImage();
juce::Image makeRedKeyImage (const juce::Image& litKey);
} // namespace qcui
