/*
 * Draws a boxed label on the screen glass and reports clicks through onClick. Hover and the lit
 * flag light the box and the label. Each mouse handler only repaints, so paint reads hover and
 * press from the component itself.
 */
#include "widgets/CrtButton.h"

#include "widgets/CrtControlLook.h"
#include "widgets/Palette.h"

namespace qcui
{
CrtButton::CrtButton (const juce::String& buttonText) : text (buttonText)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void CrtButton::paint (juce::Graphics& g)
{
    const auto box = crtControlBox (*this);
    const bool hovered = isMouseOver (false);

    if (hovered || lit)
    {
        // In fill strength, pressed outranks lit and lit outranks hover.
        const float alpha = isMouseButtonDown (false) ? 0.35f : (lit ? 0.28f : 0.18f);
        g.setColour (Palette::phosphorGreen.withAlpha (alpha));
        g.fillRoundedRectangle (box, 2.0f);
    }

    g.setColour (Palette::phosphorGreen.withAlpha (hovered ? 0.9f : 0.5f));
    g.drawRoundedRectangle (box, 2.0f, 1.0f);

    drawCrtControlText (g, text, box, hovered || lit ? crtControlHighlight() : Palette::phosphorGreen.withAlpha (0.85f));
}

void CrtButton::mouseEnter (const juce::MouseEvent&) { repaint(); }
void CrtButton::mouseExit (const juce::MouseEvent&) { repaint(); }
void CrtButton::mouseDown (const juce::MouseEvent&) { repaint(); }

void CrtButton::mouseUp (const juce::MouseEvent& e)
{
    repaint();
    if (onClick != nullptr && getLocalBounds().contains (e.getPosition()))
        onClick();
}
} // namespace qcui
