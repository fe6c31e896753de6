#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qcui
{
// The look that the screen's buttons and value fields share: a box half a pixel
// inside the bounds and a centred bold label with a faint copy one pixel below.
juce::Rectangle<float> crtControlBox (const juce::Component& control);
void drawCrtControlText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, juce::Colour colour);
// Text colour of a hovered, pressed or lit control.
juce::Colour crtControlHighlight();
} // namespace qcui
