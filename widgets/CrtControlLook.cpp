/*
 * Holds the drawing helpers that the screen's controls share. The box sits half a pixel inside the
 * bounds so that a 1 px outline covers whole pixels, and it never goes negative on tiny controls.
 * The faint copy is drawn first so that the label covers it.
 */
#include "widgets/CrtControlLook.h"

#include "widgets/Fonts.h"
#include "widgets/Palette.h"

#include <algorithm>

namespace qcui
{
juce::Rectangle<float> crtControlBox (const juce::Component& control)
{
    return { 0.5f, 0.5f, std::max ((float) control.getWidth() - 1.0f, 0.0f),
             std::max ((float) control.getHeight() - 1.0f, 0.0f) };
}

void drawCrtControlText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, juce::Colour colour)
{
    g.setFont (getFont (11.0f, true));
    g.setColour (Palette::phosphorGreen.withAlpha (0.2f));
    g.drawText (text, box.translated (0.0f, 1.0f), juce::Justification::centred, false);
    g.setColour (colour);
    g.drawText (text, box, juce::Justification::centred, false);
}

juce::Colour crtControlHighlight()
{
    return juce::Colours::white.interpolatedWith (Palette::phosphorGreen, 0.4f);
}
} // namespace qcui
