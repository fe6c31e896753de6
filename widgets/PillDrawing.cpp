/*
 * Sizes a value pill to its text, falling back to a smaller font when needed. It then draws a
 * faint wide halo, the dark body and a thin accent rim under centred white text.
 */
#include "widgets/PillDrawing.h"

#include "widgets/Fonts.h"
#include "widgets/Palette.h"

#include <algorithm>
#include <cmath>

namespace qcui
{
void drawPill (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, juce::Colour colour)
{
    const float w = area.getWidth(), h = area.getHeight();
    auto font = getFont (12.5f, true);
    // The 14 px leaves 7 px of padding on each side. For example, in a 100 px area a 70 px text
    // gives 84, which is under the 94 px limit, so the larger font stays.
    float tw = font.getStringWidthFloat (text) + 14.0f;
    if (tw > w - 6.0f)
    {
        font = getFont (10.5f, true);
        tw = font.getStringWidthFloat (text) + 14.0f;
    }

    // An area of 6 px or less (or NaN) leaves no pill to draw.
    const float pw = std::min (w - 6.0f, tw);
    if (! (pw > 0.0f) || ! std::isfinite (area.getCentreX()) || ! std::isfinite (area.getCentreY()))
        return;
    const float ph = std::max (h - 6.0f, 8.0f);
    const auto pill = juce::Rectangle<float> (pw, ph).withCentre (area.getCentre());

    g.setColour (colour.withAlpha (0.25f));
    g.drawRoundedRectangle (pill.reduced (0.25f), 4.0f, 2.5f);

    g.setColour (Palette::pillFill.withAlpha (0.92f));
    g.fillRoundedRectangle (pill, 4.0f);

    g.setColour (colour.withAlpha (0.8f));
    g.drawRoundedRectangle (pill, 4.0f, 1.0f);

    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawText (text, pill, juce::Justification::centred, false);
}
} // namespace qcui
