/*
 * Draws a rotary knob whose value comes from an invisible KnobSlider laid over the knob square,
 * with up to two modulation rings around it whose depths live in host parameters given through
 * setModSlot. getSquare fixes the square once for layout, painting and ring hit-testing. Presses
 * on the outer band or beside the slider reach the knob itself, which drags ring depths, shows the
 * ring menu and takes jack drops. Each depth change sits between beginChangeGesture and
 * endChangeGesture. ringDragSlot marks an open gesture, which the next mouseDown, the mouseUp or
 * the destructor closes. Painting keeps the parts below and above the rings as cached images and
 * draws only the rings, halo and text live.
 */
#include "widgets/CombKnob.h"

#include "widgets/Fonts.h"
#include "widgets/ImageResources.h"
#include "widgets/LockLook.h"
#include "widgets/Palette.h"
#include "widgets/PillDrawing.h"

#include <cmath>

namespace qcui
{
namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;
    // Angles run clockwise from twelve o'clock, as onCircle's sin/cos and addCentredArc both use
    // them: travel starts at 1.2π (lower left) and ends at 2.8π, so proportion 0.5 lands on 2π,
    // straight up.
    constexpr float travelStart = 1.2f * pi;
    constexpr float travelSpan = 1.6f * pi;
    constexpr float twelveOClock = 2.0f * pi;

    // Drag descriptions compared as strings against the source's description; only these two mark
    // an LFO or ENV jack.
    const char* const lfoDescription = "QUORVEL_COMB_LFO";
    const char* const envDescription = "QUORVEL_COMB_ENV";

    float angleOf (float proportion) { return travelStart + travelSpan * proportion; }

    juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
    {
        return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
    }

    void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to,
                    juce::Colour colour, float width)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
        g.setColour (colour);
        g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // Any slot other than 0 gets the ENV colour and name.
    juce::Colour slotColour (int slot) { return slot == 0 ? Palette::lfoColour : Palette::envColour; }
    const char* slotName (int slot) { return slot == 0 ? "LFO" : "ENV"; }
} // namespace

//==============================================================================
bool CombKnob::KnobSlider::hitTest (int x, int y)
{
    // When excludeHit claims the point, the slider refuses it and the press goes to the knob
    // component beneath.
    if (excludeHit && excludeHit (x, y))
        return false;
    return juce::Component::hitTest (x, y);
}

void CombKnob::KnobSlider::mouseDown (const juce::MouseEvent& e)
{
    // Remembered for the whole press, so that its drags and release are kept from the Slider as
    // well.
    popupPress = e.mods.isPopupMenu();
    if (! popupPress)
        juce::Slider::mouseDown (e);
}

void CombKnob::KnobSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! popupPress)
        juce::Slider::mouseDrag (e);
}

void CombKnob::KnobSlider::mouseUp (const juce::MouseEvent& e)
{
    if (popupPress)
        popupPress = false;
    else
        juce::Slider::mouseUp (e);
}

//==============================================================================
CombKnob::CombKnob (juce::String knobName, juce::Colour accentColour, bool isBipolar, bool hasLock)
    : name (std::move (knobName)), accent (accentColour), bipolar (isBipolar), withLock (hasLock)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // The slider's rotary range matches angleOf, so a drag and the painted angle agree; stopAtEnd
    // keeps it from wrapping past either end.
    slider.setRotaryParameters (travelStart, travelStart + travelSpan, true);
    // 220 px of drag covers the full range.
    slider.setMouseDragSensitivity (220);
    slider.setVelocityBasedMode (false);
    // Fully transparent but still hit-tested: the slider only takes input, and paint draws
    // everything from its value.
    slider.setAlpha (0.0f);
    slider.addListener (this);
    // Lets the knob see presses on the slider too, so a popup click anywhere on the knob opens the
    // ring menu.
    slider.addMouseListener (this, false);

    // With modulation active the knob's outer band belongs to the rings.
    slider.excludeHit = [this] (int x, int y)
    {
        if (! anySlotActive())
            return false;
        const float half = (float) slider.getWidth() * 0.5f;
        const juce::Point<float> centre ((float) slider.getWidth() * 0.5f, (float) slider.getHeight() * 0.5f);
        // Ring radii are 1.04r and 1.125r and the knob image is 0.82r, so the band past 0.84 of
        // the half width goes to the rings; e.g. a 50 px slider keeps only points within 21 px of
        // its centre.
        return centre.getDistanceFrom ({ (float) x, (float) y }) > 0.84f * half;
    };
    addAndMakeVisible (slider);

    lockButton.setLookAndFeel (&lockLook());
    // The key only changes when pressed or toggled; the knob around it repaints far more often.
    lockButton.setBufferedToImage (true);
    lockButton.setTooltip ("Lock: GENERATE leaves " + name.toUpperCase() + " as it is.");
    if (withLock)
        addAndMakeVisible (lockButton);
}

CombKnob::~CombKnob()
{
    // A knob closed mid-drag still ends the host's gesture.
    if (ringDragSlot >= 0 && hasDepth (ringDragSlot))
        modSlots[(size_t) ringDragSlot].depth->endChangeGesture();

    // The look-and-feel is detached before the button is destroyed.
    lockButton.setLookAndFeel (nullptr);
    slider.removeMouseListener (this);
    slider.removeListener (this);
}

//==============================================================================
void CombKnob::setModSlot (juce::RangedAudioParameter* depth, std::function<float()> live, int slot)
{
    // Slots other than 0 and 1 are ignored.
    if (! juce::isPositiveAndBelow (slot, 2))
        return;
    modSlots[(size_t) slot].depth = depth;
    // One live-value callback serves both slots: each call replaces it, and every active ring
    // draws the dot from it.
    liveValue = std::move (live);
}

void CombKnob::setModBipolarCallbacks (std::function<bool()> isBipolar, std::function<void (bool)> setBipolar, int slot)
{
    if (! juce::isPositiveAndBelow (slot, 2))
        return;
    modSlots[(size_t) slot].isBipolar = std::move (isBipolar);
    modSlots[(size_t) slot].setBipolar = std::move (setBipolar);
    repaint();
}

bool CombKnob::hasDepth (int slot) const
{
    return juce::isPositiveAndBelow (slot, 2) && modSlots[(size_t) slot].depth != nullptr;
}

float CombKnob::getDepth (int slot) const
{
    if (! hasDepth (slot))
        return 0.0f;
    auto* p = modSlots[(size_t) slot].depth;
    // The parameter stores 0..1; the depth is read back in its real range, -1..1 per ModSlot.
    return p->convertFrom0to1 (p->getValue());
}

void CombKnob::setDepth (int slot, float value)
{
    // Non-finite values are dropped rather than clamped; callers open and close the host gesture
    // themselves.
    if (! hasDepth (slot) || ! std::isfinite (value))
        return;
    auto* p = modSlots[(size_t) slot].depth;
    p->setValueNotifyingHost (p->convertTo0to1 (juce::jlimit (-1.0f, 1.0f, value)));
    repaint();
}

bool CombKnob::isModSlotActive (int slot) const
{
    // A depth of exactly zero counts as no modulation: no ring, no outer band and disabled menu
    // items.
    return hasDepth (slot) && getDepth (slot) != 0.0f;
}

bool CombKnob::anySlotActive() const
{
    return isModSlotActive (0) || isModSlotActive (1);
}

//==============================================================================
CombKnob::Square CombKnob::getSquare() const
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // Example: w 80, h 120 with caption, name and lock: bottom 14, lockSpace 36, top 20, side
    // min(50, 66) = 50, r 25, centre (40, 45), area (15, 20, 50, 50).
    const float bottom = showCaptions ? 14.0f : 2.0f;
    const float lockSpace = withLock ? 36.0f : 0.0f;

    Square s;
    s.top = (showCaptions || name.isNotEmpty()) ? 20.0f : 0.0f;
    // A knob squeezed below its label, caption and lock has no knob left, never a negative one.
    s.side = juce::jmax (0.0f, juce::jmin (h - s.top - bottom - lockSpace, w - 14.0f));
    s.r = s.side * 0.5f;
    s.centre = { w * 0.5f, s.top + s.r };
    s.area = { w * 0.5f - s.r, s.top, s.side, s.side };
    return s;
}

void CombKnob::resized()
{
    const auto s = getSquare();
    slider.setBounds (juce::roundToInt (s.area.getX()), juce::roundToInt (s.area.getY()),
                      juce::roundToInt (s.area.getWidth()), juce::roundToInt (s.area.getHeight()));
    if (withLock)
        lockButton.setBounds (getWidth() / 2 - 19, (int) (s.top + s.side + 18.0f), 38, 32);
}

int CombKnob::ringAt (juce::Point<float> position) const
{
    const bool lfo = isModSlotActive (0);
    const bool env = isModSlotActive (1);
    if (! lfo && ! env)
        return -1;
    // With one ring active, every point belongs to that ring.
    if (lfo != env)
        return lfo ? 0 : 1;

    const auto s = getSquare();
    // 1.085r lies between the LFO ring (1.04r) and the ENV ring (1.125r); anything nearer the
    // centre, knob included, counts as LFO.
    return position.getDistanceFrom (s.centre) >= 1.085f * s.r ? 1 : 0;
}

//==============================================================================
void CombKnob::mouseDown (const juce::MouseEvent& e)
{
    // Never leave a host gesture open, whatever the order of presses.
    if (ringDragSlot >= 0 && hasDepth (ringDragSlot))
        modSlots[(size_t) ringDragSlot].depth->endChangeGesture();
    ringDragSlot = -1;
    // With neither slot wired there is no menu and no ring to drag.
    if (! hasDepth (0) && ! hasDepth (1))
        return;

    if (e.mods.isPopupMenu())
    {
        showModMenu();
        return;
    }

    // Presses on the slider reach here through the mouse listener; only the popup menu is handled
    // for them.
    if (e.eventComponent != this)
        return;

    const int ring = ringAt (e.getEventRelativeTo (this).position);
    if (ring < 0)
        return;

    auto& slot = modSlots[(size_t) ring];
    if (e.mods.isShiftDown() && e.mods.isAltDown())
    {
        if (slot.setBipolar)
        {
            // Without an isBipolar getter the toggle always switches bipolar on.
            slot.setBipolar (slot.isBipolar ? ! slot.isBipolar() : true);
            repaint();
        }
        return;
    }

    // The start depth is kept so the drag is measured from the press, not added up step by step.
    ringDragSlot = ring;
    dragStartDepth = getDepth (ring);
    slot.depth->beginChangeGesture();
}

void CombKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (ringDragSlot < 0)
        return;
    // 160 px covers a depth of 1, upward raising it: from 0.25, 40 px up gives 0.5; setDepth
    // clamps to ±1.
    setDepth (ringDragSlot, dragStartDepth - (e.position.y - e.mouseDownPosition.y) / 160.0f);
}

void CombKnob::mouseUp (const juce::MouseEvent&)
{
    if (ringDragSlot >= 0 && hasDepth (ringDragSlot))
        modSlots[(size_t) ringDragSlot].depth->endChangeGesture();
    ringDragSlot = -1;
    // Also runs for slider releases through the listener, so the value pill turns back into the
    // label.
    repaint();
}

//==============================================================================
juce::PopupMenu CombKnob::buildModMenu() const
{
    juce::PopupMenu menu;
    for (int i = 0; i < 2; ++i)
    {
        if (! hasDepth (i))
            continue;

        const auto& slot = modSlots[(size_t) i];
        const bool active = getDepth (i) != 0.0f;
        menu.addSectionHeader (juce::String (slotName (i)) + " > " + name);
        // Item ids are 10 × slot + item: LFO uses 1..6 and ENV 11..16, which modMenuChosen splits
        // back with / and %.
        menu.addItem (10 * i + 1, "25 %", true, false);
        menu.addItem (10 * i + 2, "50 %", true, false);
        menu.addItem (10 * i + 3, "100 %", true, false);
        // Inverting, bipolar and removing only make sense for a ring that is on.
        menu.addItem (10 * i + 4, "INVERT", active, false);
        if (slot.setBipolar)
            menu.addItem (10 * i + 6, "BIPOLAR  (shift+option click)", active, slot.isBipolar && slot.isBipolar());
        menu.addItem (10 * i + 5, juce::String ("REMOVE ") + slotName (i), active, false);
        if (i == 0)
            menu.addSeparator();
    }
    return menu;
}

void CombKnob::showModMenu()
{
    buildModMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                  [safe = juce::Component::SafePointer<CombKnob> (this)] (int result)
                                  {
                                      // The menu answers asynchronously; the safe pointer skips
                                      // the callback if the knob is gone by then.
                                      if (safe != nullptr)
                                          safe->modMenuChosen (result);
                                  });
}

void CombKnob::modMenuChosen (int result)
{
    // 0 means the menu was dismissed.
    if (result < 1)
        return;
    const int index = result / 10;
    const int item = result % 10;
    if (! hasDepth (index))
        return;

    auto& slot = modSlots[(size_t) index];
    if (item == 6)
    {
        if (slot.setBipolar)
        {
            slot.setBipolar (slot.isBipolar ? ! slot.isBipolar() : true);
            repaint();
        }
        return;
    }
    if (item < 1 || item > 5)
        return;

    const float depth = getDepth (index);
    // Presets keep the ring's direction: from -0.3, "100 %" gives -1; from zero the sign is +1.
    const float sign = depth < 0.0f ? -1.0f : 1.0f;
    // Indexed by item - 1: 25 %, 50 %, 100 %, INVERT, REMOVE.
    const float values[] = { sign * 0.25f, sign * 0.5f, sign, -depth, 0.0f };

    slot.depth->beginChangeGesture();
    setDepth (index, values[item - 1]);
    slot.depth->endChangeGesture();
}

//==============================================================================
bool CombKnob::isInterestedInDragSource (const SourceDetails& details)
{
    const auto d = details.description.toString();
    // Only jacks for a slot with a depth parameter are accepted.
    return (d == lfoDescription && hasDepth (0)) || (d == envDescription && hasDepth (1));
}

void CombKnob::itemDragEnter (const SourceDetails& details)
{
    // Any description other than the ENV one highlights the LFO halo.
    hoverSlot = details.description.toString() == envDescription ? 1 : 0;
    repaint();
}

void CombKnob::itemDragExit (const SourceDetails&)
{
    hoverSlot = -1;
    repaint();
}

void CombKnob::itemDropped (const SourceDetails& details)
{
    const int slot = details.description.toString() == envDescription ? 1 : 0;
    hoverSlot = -1;
    // A drop starts modulation at 0.5 only on an idle ring; a ring already set keeps its depth.
    if (isInterestedInDragSource (details) && getDepth (slot) == 0.0f)
    {
        auto* depth = modSlots[(size_t) slot].depth;
        depth->beginChangeGesture();
        setDepth (slot, 0.5f);
        depth->endChangeGesture();
    }
    repaint();
}

void CombKnob::sliderValueChanged (juce::Slider*) { repaint(); }
void CombKnob::sliderDragStarted (juce::Slider*) { repaint(); }
void CombKnob::sliderDragEnded (juce::Slider*) { repaint(); }

//==============================================================================
void CombKnob::drawBelowRings (juce::Graphics& g, float valueAngle, const Square& s) const
{
    // Track, then the value arc from its origin (twelve o'clock for a bipolar knob).
    const float origin = bipolar ? twelveOClock : travelStart;
    const float arcRadius = 0.93f * s.r;
    // Ordered so the arc always runs clockwise: for a bipolar knob at 0.25 it spans 1.6π to 2π.
    const float from = juce::jmin (origin, valueAngle), to = juce::jmax (origin, valueAngle);
    // Track under the whole travel, then a wide faint glow beneath a thin solid line for the
    // value.
    strokeArc (g, s.centre, arcRadius, travelStart, travelStart + travelSpan, juce::Colours::black.withAlpha (0.45f), 3.0f);
    strokeArc (g, s.centre, arcRadius, from, to, accent.withAlpha (0.25f), 5.0f);
    strokeArc (g, s.centre, arcRadius, from, to, accent, 2.0f);
}

void CombKnob::drawAboveRings (juce::Graphics& g, float valueAngle, const Square& s) const
{
    const auto c = s.centre;
    const float k = 0.82f * s.r;
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // Shadow slightly larger than the knob, shifted right and down.
    g.fillEllipse (juce::Rectangle<float> (2.1f * k, 2.1f * k).withCentre (c + juce::Point<float> (0.1f * k, 0.16f * k)));

    const auto& image = knobImage();
    if (image.isValid())
    {
        // The photograph's pointer stands at twelve o'clock.
        juce::Graphics::ScopedSaveState state (g);
        // Value 0.5 gives angle 2π and no rotation.
        g.addTransform (juce::AffineTransform::rotation (valueAngle - twelveOClock, c.x, c.y));
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (image, { c.x - k, c.y - k, 2.0f * k, 2.0f * k }, juce::RectanglePlacement::stretchToFit);
    }
    else
    {
        g.setColour (juce::Colour (0xff121210));
        g.fillEllipse (juce::Rectangle<float> (2.0f * k, 2.0f * k).withCentre (c));
        g.setColour (juce::Colours::white);
        // Without the image, a dark disc and a pointer line from 0.2k to 0.9k at the value's
        // angle.
        g.drawLine ({ onCircle (c, 0.2f * k, valueAngle), onCircle (c, 0.9f * k, valueAngle) }, 2.0f);
    }
}

void CombKnob::updateLayers (float valueAngle, float scale, const Square& s)
{
    // Redrawn only when the angle, square or pixel scale (beyond 0.01) changes; the invalid image
    // on first use forces a render, as angle -1 alone would not.
    if (valueAngle == layers.angle && std::abs (scale - layers.scale) <= 0.01f && s.area == layers.square
        && layers.below.isValid())
        return;

    // The value arc's glow and the knob's shadow both end inside r + 3 px of the centre.
    const auto logical = s.area.expanded (4.0f);
    // Example at scale 2: area (15, 20, 50, 50) expands to (11, 16, 58, 58) and becomes (22, 32,
    // 116, 116) in physical pixels.
    layers.area = (logical * scale).getSmallestIntegerContainer();
    layers.angle = valueAngle;
    layers.scale = scale;
    layers.square = s.area;

    const auto render = [&] (auto&& draw)
    {
        // At least 1×1, so an empty square still yields a valid image.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, layers.area.getWidth()), juce::jmax (1, layers.area.getHeight()), true);
        juce::Graphics lg (image);
        // Scaling then shifting by the area's origin puts the area's top-left at the image's pixel
        // (0, 0).
        lg.addTransform (juce::AffineTransform::scale (scale)
                             .translated ((float) -layers.area.getX(), (float) -layers.area.getY()));
        draw (lg);
        return image;
    };
    layers.below = render ([&] (juce::Graphics& lg) { drawBelowRings (lg, valueAngle, s); });
    layers.above = render ([&] (juce::Graphics& lg) { drawAboveRings (lg, valueAngle, s); });
}

//==============================================================================
void CombKnob::paint (juce::Graphics& g)
{
    const auto s = getSquare();
    auto v = (float) slider.valueToProportionOfLength (slider.getValue());
    // A NaN proportion draws at the start of travel; others are held to 0..1.
    v = std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f;
    const bool held = slider.isHeld();

    // A squeezed knob with no side paints only the label or pill and the caption.
    if (s.r > 0.0f)
    {
        const float valueAngle = angleOf (v);
        updateLayers (valueAngle, g.getInternalContext().getPhysicalPixelScaleFactor(), s);
        placeLayer (g, layers.below);

        if (hoverSlot >= 0)
        {
            // The halo reaches the hovered slot's ring: 4 px out for LFO, 7 px for the outer ENV
            // ring.
            const float e = hoverSlot == 0 ? 4.0f : 7.0f;
            g.setColour (slotColour (hoverSlot).withAlpha (0.25f));
            g.fillEllipse (juce::Rectangle<float> (s.side + 2.0f * e, s.side + 2.0f * e).withCentre (s.centre));
        }
        for (int i = 0; i < 2; ++i)
            paintModRing (g, i, s, v);

        placeLayer (g, layers.above);
    }

    paintTopBand (g, held);
    if (showCaptions)
        paintCaption (g, s, held);
}

void CombKnob::placeLayer (juce::Graphics& g, const juce::Image& layer) const
{
    // Images take the opacity of the colour last set: the drop halo's would veil the knob.
    g.setOpacity (1.0f);
    // Undoes updateLayers: 1/scale brings physical pixels back to logical size and the shift puts
    // pixel (0, 0) at the area's logical origin, e.g. (11, 16).
    g.drawImageTransformed (layer, juce::AffineTransform::scale (1.0f / layers.scale)
                                       .translated ((float) layers.area.getX() / layers.scale,
                                                    (float) layers.area.getY() / layers.scale));
}

// One modulation ring: its arc from the value by the depth (both ways when bipolar) and
// the dot where the modulated value stands now.
void CombKnob::paintModRing (juce::Graphics& g, int i, const Square& s, float v) const
{
    const float d = getDepth (i);
    if (! hasDepth (i) || d == 0.0f)
        return;

    const auto c = s.centre;
    const float r = s.r;
    const float valueAngle = angleOf (v);
    const auto& slot = modSlots[(size_t) i];
    const auto colour = slotColour (i);
    const float q = (i == 0 ? 1.04f : 1.125f) * r;
    const bool twoSided = slot.isBipolar && slot.isBipolar();
    // The arc runs from the value by the depth and stops at the ends of travel: v 0.8 with d 0.5
    // ends at 1, i.e. 2.8π; two-sided it also reaches back to 0.3.
    const float endAngle = angleOf (juce::jlimit (0.0f, 1.0f, v + d));
    const float startAngle = twoSided ? angleOf (juce::jlimit (0.0f, 1.0f, v - d)) : valueAngle;
    const float lo = juce::jmin (startAngle, endAngle), hi = juce::jmax (startAngle, endAngle);

    strokeArc (g, c, q, lo, hi, colour.withAlpha (0.25f), i == 0 ? 6.0f : 5.0f);
    strokeArc (g, c, q, lo, hi, colour, i == 0 ? 2.6f : 2.2f);

    if (twoSided)
    {
        g.setColour (juce::Colour (0xff1d1e19));
        // Dark tick across the ring marking the unmodulated value, the centre of a two-sided arc.
        g.drawLine ({ onCircle (c, q - 0.07f * r, valueAngle), onCircle (c, q + 0.07f * r, valueAngle) }, 2.0f);
    }

    if (liveValue)
    {
        const float live = liveValue();
        if (std::isfinite (live))
        {
            g.setColour (juce::Colours::white);
            // The live value is a proportion of travel, clamped like the value.
            g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (onCircle (c, q, angleOf (juce::jlimit (0.0f, 1.0f, live)))));
        }
    }
}

// Above the knob: the depth being dragged, the value being turned, or the knob's name.
void CombKnob::paintTopBand (juce::Graphics& g, bool held)
{
    const float w = (float) getWidth();
    const juce::Rectangle<float> topBand (0.0f, 0.0f, w, 20.0f);
    // A ring drag takes the band before a held knob, and both before the name.
    if (ringDragSlot >= 0)
    {
        const float d = getDepth (ringDragSlot);
        const auto& slot = modSlots[(size_t) ringDragSlot];
        juce::String text (slotName (ringDragSlot));
        text << ' ';
        if (slot.isBipolar && slot.isBipolar())
            text << "+/-" << juce::roundToInt (100.0f * std::abs (d));
        else
            text << (d > 0.0f ? "+" : "") << juce::roundToInt (100.0f * d);
        text << " %";
        drawPill (g, topBand, text, slotColour (ringDragSlot));
    }
    else if (held)
    {
        const double value = slider.getValue();
        auto text = slider.getTextFromValue (value);
        if (turning)
            text << ' ' << turning (value).valueSuffix;
        drawPill (g, topBand, text, accent);
    }
    else if (name.isNotEmpty())
    {
        // An active ENV ring reaches further out, so the name is lifted higher above it.
        const float gap = isModSlotActive (1) ? 7.0f : 3.0f;
        g.setColour (Palette::labelCream);
        g.setFont (getFont (12.0f, true));
        g.drawText (name, juce::Rectangle<float> (0.0f, 0.0f, w, 20.0f - gap), juce::Justification::centredBottom, false);
    }
}

void CombKnob::paintCaption (juce::Graphics& g, const Square& s, bool held)
{
    const double value = slider.getValue();
    // The turning caption is used only while the knob is held; otherwise the slider's text for its
    // value.
    const auto caption = (turning && held) ? turning (value).caption : slider.getTextFromValue (value);
    g.setColour (Palette::labelCream.withAlpha (0.85f));
    g.setFont (getFont (11.0f, false));
    g.drawText (caption, juce::Rectangle<float> (0.0f, s.top + s.side + 1.0f, (float) getWidth(), 14.0f),
                juce::Justification::centred, false);
}
} // namespace qcui
