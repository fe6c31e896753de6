/*
 * Draws a two-line display and splits clicks into three zones. setText skips the repaint when
 * nothing has changed. paint draws the background, then the scanlines, both text lines and the two
 * arrows with a glow, and finally a highlight over the top half. A press in the left 22 px calls
 * onPrev, one in the right 22 px calls onNext, and one anywhere else calls onClick.
 */
#include "widgets/Lcd.h"

#include "widgets/Fonts.h"
#include "widgets/Palette.h"

#include <algorithm>

namespace qcui
{
namespace
{
// Phosphor text with a faint bloom one pixel round it.
void glowText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
               juce::Colour colour, juce::Justification justification)
{
    g.setFont (font);
    g.setColour (colour.withAlpha (0.18f));
    // Draws four copies at 18% alpha, each offset by one pixel left, right, up or down, before the
    // text itself goes on top.
    for (const auto offset : { juce::Point<float> (-1.0f, 0.0f), juce::Point<float> (1.0f, 0.0f),
                               juce::Point<float> (0.0f, -1.0f), juce::Point<float> (0.0f, 1.0f) })
        g.drawText (text, area + offset, justification, false);
    g.setColour (colour);
    g.drawText (text, area, justification, false);
}
} // namespace

void Lcd::setText (const juce::String& top, const juce::String& bottom)
{
    if (top == topLine && bottom == bottomLine)
        return;
    topLine = top;
    bottomLine = bottom;
    repaint();
}

void Lcd::mouseDown (const juce::MouseEvent& e)
{
    // For a width of 200, x from 0 to 21 goes to onPrev, x of 179 and above goes to onNext, and
    // the rest goes to onClick. A callback that is not set does nothing.
    const auto& callback = e.x <= 21 ? onPrev : (e.x > getWidth() - 22 ? onNext : onClick);
    if (callback)
        callback();
}

void Lcd::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    // An empty component draws nothing and avoids gradients of zero size.
    if (w <= 0.0f || h <= 0.0f)
        return;

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff102a14), bounds.getCentre(),
                                             juce::Colour (0xff040b05), bounds.getTopLeft(), true));
    g.fillRect (bounds);

    g.setColour (juce::Colours::black.withAlpha (0.25f));
    // Draws a dark line every 3 px, snapped to whole pixels by the int cast.
    for (float v = y; v < y + h; v += 3.0f)
        g.fillRect (x, (float) (int) v, w, 1.0f);

    const float textH = std::max (h - 12.0f, 0.0f);
    // The text is inset 22 px on each side, clear of the arrow zones, and 6 px at the top and
    // bottom.
    const juce::Rectangle<float> text (x + 22.0f, y + 6.0f, std::max (w - 44.0f, 0.0f), textH);
    auto rest = text;
    // The top line takes 56% of the text height and the bottom line takes the rest.
    const auto top = rest.removeFromTop (0.56f * textH);

    const auto bold15 = getFont (15.0f, true);
    glowText (g, topLine, top, bold15, Palette::phosphorGreen, juce::Justification::centred);
    glowText (g, bottomLine, rest, getFont (10.5f, false), Palette::phosphorGreen.withAlpha (0.7f),
              juce::Justification::centred);

    const auto arrow = Palette::phosphorGreen.withAlpha (0.8f);
    glowText (g, "<", { x, y, 20.0f, h }, bold15, arrow, juce::Justification::centred);
    glowText (g, ">", { x + w - 20.0f, y, 20.0f, h }, bold15, arrow, juce::Justification::centred);

    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.06f), x, y,
                                             juce::Colours::white.withAlpha (0.0f), x, y + h / 2.0f, false));
    // The highlight fades from 6% white at the top to nothing at half height.
    g.fillRect (x, y, w, std::max (h / 2.0f, 0.0f));
}
} // namespace qcui
