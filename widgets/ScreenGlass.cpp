/*
 * Paints the glass effects over a screen in order (scan lines, vignette, sheen and bezel), and
 * widens small repaints to the screen's last column.
 */
#include "widgets/ScreenGlass.h"

namespace qcui
{
void drawScreenGlass (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    const float w = bounds.getWidth(), h = bounds.getHeight();

    g.setColour (juce::Colours::black.withAlpha (0.25f));
    for (int r = 0; (float) r < h; r += 3)
        g.fillRect (juce::Rectangle<float> (0.0f, (float) r, w, 1.0f));

    juce::ColourGradient vignette (juce::Colours::transparentBlack, bounds.getCentre(),
                                   juce::Colours::black.withAlpha (0.6f), bounds.getTopLeft(), true);
    // The vignette stays clear out to 65 % of the centre-to-corner distance, then darkens to 60 %
    // black at the corner.
    vignette.addColour (0.65, juce::Colours::transparentBlack);
    g.setGradientFill (vignette);
    g.fillRect (bounds);

    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.06f), 0.0f, 0.0f,
                                             juce::Colours::transparentWhite, 0.0f, 0.45f * h, false));
    // The sheen band covers the top 45 % of the height.
    g.fillRect (juce::Rectangle<float> (bounds.getX(), bounds.getY(), w, juce::jmax (0.45f * h, 0.0f)));

    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (bounds.reduced (1.0f), 10.0f, 2.5f);
}

void repaintLastColumn (juce::Component& screen)
{
    screen.repaint (screen.getWidth() - 1, 0, 1, screen.getHeight());
}
} // namespace qcui
