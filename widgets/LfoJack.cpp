/*
 * A jack the user drags onto knobs. Dragging starts a drag-and-drop whose description is a text
 * tag naming either ENV or LFO, with a small image in the jack's ring colour. The isEnv flag,
 * fixed at construction, picks the tooltip, the tag and the colour. A drop target can therefore
 * tell the two sources apart by the tag alone.
 */
#include "widgets/LfoJack.h"

#include "widgets/LfoScreen.h"
#include "widgets/Palette.h"

namespace qcui
{
LfoJack::LfoJack (bool env) : isEnv (env)
{
    setTooltip (isEnv ? "Drag this jack onto a knob: the ENV (started by your MIDI notes) moves it. Then drag the cyan "
                        "ring to set the depth; Shift + Option click the ring: unipolar / bipolar (right-click the "
                        "knob: more, or remove)."
                      : "Drag this jack onto a knob: the LFO moves it. Then drag the orange ring to set the depth; "
                        "Shift + Option click the ring: unipolar / bipolar (right-click the knob: more, or remove).");
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

juce::var LfoJack::dragDescription() const
{
    return juce::var (isEnv ? "QUORVEL_COMB_ENV" : "QUORVEL_COMB_LFO");
}

juce::Colour LfoJack::ringColour() const
{
    return isEnv ? Palette::envColour : lfoScreenOrange;
}

juce::Image LfoJack::createDragImage() const
{
    // The image is 34 by 34 and starts transparent. It holds a faint 32 px halo, a 16 px core and
    // an off-centre highlight.
    juce::Image image (juce::Image::ARGB, 34, 34, true);
    juce::Graphics g (image);
    const auto c = ringColour();
    g.setColour (c.withAlpha (0.3f));
    g.fillEllipse (1.0f, 1.0f, 32.0f, 32.0f);
    g.setColour (c);
    g.fillEllipse (9.0f, 9.0f, 16.0f, 16.0f);
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.fillEllipse (13.0f, 12.0f, 6.0f, 5.0f);
    return image;
}

void LfoJack::mouseDrag (const juce::MouseEvent&)
{
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    // Without a drag container among the parents nothing starts. While a drag is already running,
    // later drag events do not start another.
    if (container == nullptr || container->isDragAndDropActive())
        return;

    // The final true lets the drag reach other JUCE windows; the image is used at a scale of 1.
    container->startDragging (dragDescription(), this, juce::ScaledImage (createDragImage(), 1.0), true);
}

void LfoJack::paint (juce::Graphics& g)
{
    const auto c = getLocalBounds().toFloat().getCentre();
    // r is 0.42 of the smaller side, so a 30 px jack gives r = 12.6.
    const float r = 0.42f * (float) juce::jmin (getWidth(), getHeight());
    if (r <= 0.0f)
        return;

    const auto disc = [c] (float diameter, juce::Point<float> offset = {})
    { return juce::Rectangle<float> (diameter, diameter).withCentre (c + offset); };

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (disc (2.0f * r, { 1.0f, 1.8f }));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd8d8d0), c.x - r, c.y - r,
                                             juce::Colour (0xff4a4b44), c.x + r, c.y + r, false));
    g.fillEllipse (disc (2.0f * r));

    g.setColour (ringColour());
    // The coloured ring is drawn at 1.2 r across, inside the 2 r metal body.
    g.drawEllipse (disc (1.2f * r), 1.6f);

    g.setColour (juce::Colour (0xff060606));
    // The dark socket, 0.9 r across, sits inside the ring.
    g.fillEllipse (disc (0.9f * r));
}
} // namespace qcui
