/*
 * Sizes the lamp component past its spot by a halo margin and paints the lamp centred in that
 * spot. paint recovers the spot by reducing the bounds by the margin that setLampArea stored.
 */
#include "widgets/Led.h"

#include "widgets/LedDrawing.h"

#include <algorithm>
#include <cmath>

namespace qcui
{
namespace
{
constexpr float lensPerSpot = 0.42f;
} // namespace

Led::Led (juce::Colour lampColour) : colour (lampColour)
{
    setInterceptsMouseClicks (false, false);
}

void Led::setLampArea (juce::Rectangle<int> spot)
{
    const float reach = ledReach (lensPerSpot * (float) spot.getHeight());
    const float halfSpot = 0.5f * (float) std::min (spot.getWidth(), spot.getHeight());
    // A 20 by 20 spot gives a lens of 8.4 and a reach of 13.44. Less the half spot of 10, that
    // leaves 3.44, which rounds up to 4; plus 1, the margin is 5.
    haloMargin = std::max (0, (int) std::ceil (reach - halfSpot) + 1); // one pixel for antialiasing
    setBounds (spot.expanded (haloMargin));
}

void Led::paint (juce::Graphics& g)
{
    const auto spot = getLocalBounds().reduced (haloMargin).toFloat();
    drawLed (g, spot.getCentre(), lensPerSpot * spot.getHeight(), colour, level);
}
} // namespace qcui
