/*
 * Draws each lock button as a key face from drawKey with a padlock on it: a body whose darkness
 * follows the toggle state and a shackle whose right leg meets the body only when on. Both sink
 * with the key when it is pressed.
 */
#include "widgets/LockLook.h"

#include "widgets/KeyDrawing.h"

namespace qcui
{
void LockLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool down)
{
    const bool on = button.getToggleState();
    const auto key = button.getLocalBounds().toFloat().reduced (1.0f);
    drawKey (g, key, on, down, true, false);

    const float cx = key.getCentreX();
    const float cy = key.getCentreY() + (down ? 2.5f : 1.5f);
    g.setColour (juce::Colour (0xff1d1e19).withAlpha (on ? 0.85f : 0.55f));
    g.fillRoundedRectangle (cx - 5.0f, cy - 4.0f, 10.0f, 8.0f, 1.5f);

    // An open shackle stops short of the body on the right.
    juce::Path shackle;
    shackle.startNewSubPath (cx - 3.2f, cy - 4.0f);
    shackle.lineTo (cx - 3.2f, cy - 6.3f);
    // The arc runs from 9 o'clock over the top to 3 o'clock, joining the two legs.
    shackle.addCentredArc (cx, cy - 6.3f, 3.2f, 3.2f, 0.0f, -juce::MathConstants<float>::halfPi,
                           juce::MathConstants<float>::halfPi, false);
    shackle.lineTo (cx + 3.2f, on ? cy - 4.0f : cy - 6.0f);
    g.strokePath (shackle, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

LockLook& lockLook()
{
    static LockLook look;
    return look;
}
} // namespace qcui
