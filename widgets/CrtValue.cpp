/*
 * A drag-to-set signed percentage bound to one host parameter. mouseDown opens a host gesture and
 * copies the current value into dragValue. mouseDrag adds vertical travel to dragValue and sends
 * it, snapped to 0 inside the dead zone. endDrag closes the gesture; it runs on release, hiding,
 * reparenting, rebinding and destruction. Only the attachment callback writes value, so the text
 * and outline follow the parameter rather than the pointer.
 */
#include "widgets/CrtValue.h"

#include "widgets/CrtControlLook.h"
#include "widgets/Palette.h"

#include <algorithm>
#include <cmath>

namespace qcui
{
namespace
{
// The parameter snaps to 0 while a drag's running value lies this close to it.
constexpr float deadZone = 0.015f;
// Pixels of travel that cover the whole range.
constexpr float fullRangePixels = 200.0f;
} // namespace

CrtValue::CrtValue (const juce::String& labelText) : label (labelText)
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

CrtValue::~CrtValue()
{
    endDrag();
}

void CrtValue::setParameter (juce::RangedAudioParameter* p)
{
    if (p == parameter)
        return;

    endDrag();
    parameter = p;
    attachment.reset();

    if (p == nullptr)
        return;

    // Every parameter change, whether from the host or from this field's own drag, lands here;
    // sendInitialUpdate makes the first paint show the current value.
    attachment = std::make_unique<juce::ParameterAttachment> (*p, [this] (float newValue)
    {
        value = newValue;
        repaint();
    });
    attachment->sendInitialUpdate();
}

void CrtValue::endDrag()
{
    if (dragging && attachment != nullptr)
        attachment->endGesture();
    dragging = false;
}

juce::String CrtValue::getDisplayText() const
{
    // Halves go to the even neighbour (the default rounding mode).
    const int percent = (int) std::nearbyint (100.0f * value);
    // 0.35 reads "+35" and -0.2 reads "-20", the minus coming from the number itself; 0 gets no
    // sign.
    return label + " " + (percent > 0 ? "+" : "") + juce::String (percent);
}

void CrtValue::paint (juce::Graphics& g)
{
    const auto box = crtControlBox (*this);
    const bool hovered = isMouseOver (false);
    // Below 0.005 the text rounds to 0 anyway, so the field draws dim exactly when it reads 0.
    const bool active = std::abs (value) > 0.005f;

    float outlineAlpha = active ? 0.5f : 0.22f;
    if (hovered || dragging)
    {
        g.setColour (Palette::phosphorGreen.withAlpha (dragging ? 0.3f : 0.15f));
        g.fillRoundedRectangle (box, 2.0f);
        outlineAlpha = 0.8f;
    }

    g.setColour (Palette::phosphorGreen.withAlpha (outlineAlpha));
    g.drawRoundedRectangle (box, 2.0f, 1.0f);

    const auto textColour = hovered || dragging ? crtControlHighlight()
                                                : Palette::phosphorGreen.withAlpha (active ? 0.95f : 0.4f);
    drawCrtControlText (g, getDisplayText(), box, textColour);
}

void CrtValue::mouseEnter (const juce::MouseEvent&) { repaint(); }
void CrtValue::mouseExit (const juce::MouseEvent&) { repaint(); }

void CrtValue::mouseDown (const juce::MouseEvent& e)
{
    // Right-clicks and a zero-sized field start no gesture.
    if (attachment == nullptr || e.mods.isRightButtonDown() || getWidth() <= 0 || getHeight() <= 0)
        return;

    endDrag(); // a press that follows a lost release starts afresh
    dragValue = value;
    lastY = e.position.y;
    dragging = true;
    attachment->beginGesture();
    repaint();
}

void CrtValue::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || parameter == nullptr || attachment == nullptr)
        return;

    const float dy = lastY - e.position.y;
    lastY = e.position.y;

    const auto& range = parameter->getNormalisableRange();
    const float fine = e.mods.isShiftDown() ? 0.1f : 1.0f;
    // Screen y grows downward, so dragging up is positive. Over a -1..1 range, 20 px up adds 20 *
    // 2 / 200 = 0.2, or 0.02 with Shift held.
    const float moved = dragValue + dy * (range.end - range.start) / fullRangePixels * fine;
    // A non-finite step keeps the previous running value.
    if (std::isfinite (moved))
        dragValue = std::clamp (moved, range.start, range.end);

    // Only the sent value snaps; dragValue stays unsnapped, so the drag moves on smoothly past the
    // centre.
    attachment->setValueAsPartOfGesture (std::abs (dragValue) < deadZone ? 0.0f : dragValue);
}

void CrtValue::mouseUp (const juce::MouseEvent&)
{
    endDrag();
    repaint();
}

void CrtValue::mouseDoubleClick (const juce::MouseEvent&)
{
    // Sends 0 as a single gesture of its own.
    if (attachment != nullptr && getWidth() > 0 && getHeight() > 0)
        attachment->setValueAsCompleteGesture (0.0f);
}

void CrtValue::visibilityChanged()
{
    // A hidden field will not receive the release, so the gesture is closed here.
    if (! isVisible() && dragging)
    {
        endDrag();
        repaint();
    }
}

void CrtValue::parentHierarchyChanged()
{
    // Moved or taken off the panel mid-drag: the release goes elsewhere.
    if (dragging)
    {
        endDrag();
        repaint();
    }
}
} // namespace qcui
