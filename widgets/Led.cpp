#include "widgets/Led.h"

#include "widgets/LedDrawing.h"

namespace qcui
{
Led::Led (juce::Colour lampColour) : colour (lampColour)
{
    setInterceptsMouseClicks (false, false);
}

void Led::paint (juce::Graphics& g)
{
    drawLed (g, getLocalBounds().toFloat().getCentre(), 0.42f * (float) getHeight(), colour, level);
}
} // namespace qcui
