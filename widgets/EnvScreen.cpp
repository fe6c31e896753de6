/*
 * Draws and edits an ADSR envelope from four parameter pointers, keeping only drag and repaint
 * bookkeeping of its own. envelopePoints turns the normalised values into plot positions, and
 * paint, handleAt and markerX all share them, so hit-testing matches the drawing. A mouse-down on
 * a handle opens change gestures on that handle's parameters and records start values; drags write
 * start value plus offset, and endDrag closes the gestures on mouse-up, double-click, hiding,
 * removal, new parameters or destruction. repaintChanges compares a Shown snapshot with the
 * previous one to choose between a full repaint and repainting only the marker's old and new
 * areas, and paint draws the marker from that snapshot.
 */
#include "widgets/EnvScreen.h"

#include "widgets/Fonts.h"
#include "widgets/ScreenGlass.h"
#include "widgets/Palette.h"
#include "widgets/RoundedInterior.h"

#include <cmath>

namespace qcui
{
namespace
{
// paint draws both curved segments with exp(-curveSharpness * u) and markerX inverts them with
// log(...) / -curveSharpness, so changing it moves the drawing and the marker together.
constexpr float curveSharpness = 4.6f; // e^-4.6 ~ 1 %: the exponential segments end near their target
// Each curved segment is drawn as this many straight pieces.
constexpr int curveSteps = 24;
} // namespace

EnvScreen::EnvScreen()
{
    setTooltip ("ENV (ADSR), started by the MIDI notes. Drag the peak: attack. The knee: decay (sideways) "
                "and sustain (up / down). The end: release. Double-click a point: default.");
}

EnvScreen::~EnvScreen()
{
    endDrag();
}

void EnvScreen::setParameters (juce::RangedAudioParameter* attack, juce::RangedAudioParameter* decay,
                               juce::RangedAudioParameter* sustain, juce::RangedAudioParameter* release)
{
    // Gestures opened on the previous comb's parameters are closed on those same parameters.
    endDrag();
    parameters = { attack, decay, sustain, release };
    // The whole shape depends on every value, so the whole screen is repainted.
    repaint();
}

EnvScreen::Shown EnvScreen::currentPicture() const
{
    // Holds the normalised values, whether a note has arrived (true when no hasMidi callback is
    // set) and the marker point, whose y is the current level scaled into the plot height.
    Shown now;
    for (int i = 0; i < 4; ++i)
        now.values[(size_t) i] = valueOf (i);
    now.midi = hasMidi ? hasMidi() : true;
    // markerX yields a value only when both getStage and getLevel are set, so getLevel is always
    // set when this line calls it.
    if (const auto x = markerX())
        now.marker = juce::Point<float> (*x, plotArea().getBottom() - getLevel() * plotArea().getHeight());
    return now;
}

juce::Rectangle<int> EnvScreen::markerArea (juce::Point<float> marker) const
{
    const auto plot = plotArea();
    // Covers both parts paint draws for the marker: the 1 px column at the truncated x over the
    // plot's height and the 5 px dot, grown by a pixel on each side.
    const juce::Rectangle<float> column ((float) (int) marker.x, plot.getY(), 1.0f, plot.getHeight());
    return column.getUnion (juce::Rectangle<float> (5.0f, 5.0f).withCentre (marker))
        .getSmallestIntegerContainer()
        .expanded (1);
}

void EnvScreen::repaintChanges()
{
    const auto now = currentPicture();
    // The default values of -1 never equal a normalised value, so the first snapshot always leads
    // to a full repaint.
    if (shownTaken && now == shown)
        return;
    // A change in values or MIDI state alters the curve or the caption, so all is repainted;
    // otherwise only the marker moved.
    if (now.values != shown.values || now.midi != shown.midi)
    {
        repaint();
    }
    else
    {
        if (shown.marker)
            repaint (markerArea (*shown.marker));
        if (now.marker)
            repaint (markerArea (*now.marker));
        repaintLastColumn (*this);
    }
    // Stored in every case, so paint draws the marker exactly where the requested areas were.
    shown = now;
    shownTaken = true;
}

float EnvScreen::valueOf (int index) const
{
    auto* p = parameters[(size_t) index];
    return p != nullptr ? p->getValue() : 0.0f;
}

void EnvScreen::write (int index, float normalised)
{
    auto* p = parameters[(size_t) index];
    // NaN and infinite values are dropped; anything else is clamped to 0..1 before it reaches the
    // host.
    if (p == nullptr || ! std::isfinite (normalised))
        return;
    p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
}

juce::String EnvScreen::valueText (int index) const
{
    if (index < 0 || index > 3 || parameters[(size_t) index] == nullptr)
        return {};
    // For example a text of "12 ms" becomes "12MS".
    return parameters[(size_t) index]->getCurrentValueAsText().toUpperCase().removeCharacters (" \t\r\n");
}

juce::Rectangle<float> EnvScreen::plotArea() const
{
    const auto b = getLocalBounds().toFloat();
    // Insets 9 px left and right, 16 px at the top for the caption and 8 px at the bottom; clamped
    // so a small component gives an empty plot, never a negative size.
    return { b.getX() + 9.0f, b.getY() + 16.0f, juce::jmax (b.getWidth() - 18.0f, 0.0f),
             juce::jmax (b.getHeight() - 24.0f, 0.0f) };
}

EnvScreen::Points EnvScreen::envelopePoints() const
{
    const auto p = plotArea();
    const float pw = p.getWidth(), ph = p.getHeight(), bottom = p.getBottom();
    // Attack, decay and release each get at most a quarter of the width plus a 2 % gap, and
    // sustain a fixed 16 %, so the end reaches at most 3 × 27 % + 16 % = 97 % of the width.
    const float seg = 0.25f * pw, gap = 0.02f * pw;
    const float a = valueOf (0), d = valueOf (1), s = valueOf (2), r = valueOf (3);

    Points pts;
    pts.start = { p.getX(), bottom };
    pts.peak = { p.getX() + gap + a * seg, p.getY() };
    // Sustain 0.5 on a 100 px plot puts the knee 50 px above the bottom.
    pts.knee = { pts.peak.x + gap + d * seg, bottom - s * ph };
    pts.sustainEnd = { pts.knee.x + 0.16f * pw, pts.knee.y };
    pts.end = { pts.sustainEnd.x + gap + r * seg, bottom };
    return pts;
}

int EnvScreen::handleAt (juce::Point<float> position) const
{
    // A screen smaller than its plot has nothing to grab (and no scale to drag by).
    const auto plot = plotArea();
    if (plot.getWidth() <= 0.0f || plot.getHeight() <= 0.0f)
        return none;

    const auto pts = envelopePoints();
    const juce::Point<float> handles[] = { pts.peak, pts.knee, pts.end };
    int best = none;
    // Seeding bestDistance with handleRadius is what enforces the radius, and the strict
    // comparison keeps the earlier handle on a tie.
    float bestDistance = handleRadius;
    for (int i = 0; i < 3; ++i)
    {
        const float d = position.getDistanceFrom (handles[i]);
        if (d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

EnvScreen::Caption EnvScreen::caption() const
{
    // An open drag outranks hover, so the caption keeps naming the dragged handle when the pointer
    // leaves it.
    const int handle = dragHandle >= 0 ? dragHandle : hoverHandle;
    const auto cyan = Palette::envColour.withAlpha (0.9f);
    switch (handle)
    {
        case peakHandle: return { "A " + valueText (0), cyan };
        case kneeHandle: return { "D " + valueText (1) + "  S " + valueText (2), cyan };
        case endHandle: return { "R " + valueText (3), cyan };
        default: break;
    }

    // The note seen by the last tick, as the marker.
    if (shownTaken ? ! shown.midi : (hasMidi && ! hasMidi()))
        return { "NO MIDI", Palette::alarmRed.withAlpha (0.85f) };
    // Reached when no handle is active and a note has been seen, or before the first snapshot when
    // no hasMidi callback is set.
    return { "ENV", cyan };
}

std::optional<float> EnvScreen::markerX() const
{
    if (! getStage || ! getLevel)
        return std::nullopt;
    const int stage = getStage();
    if (stage <= 0)
        return std::nullopt;

    const float l = getLevel();
    const float s = valueOf (2);
    const auto plot = plotArea();
    const auto pts = envelopePoints();

    switch (stage)
    {
        // Attack is drawn as a straight rise, so level 0.5 puts the marker halfway from the plot's
        // left edge to the peak.
        case 1: return plot.getX() + (pts.peak.x - plot.getX()) * l;
        case 2:
        {
            // Inverts level = s + (1 - s) * exp(-4.6 u) as u = ln((l - s) / (1 - s)) / -4.6; with
            // s = 0.5 and l = 0.75 the ratio is 0.5 and u ≈ 0.15. The floors keep log away from
            // zero and negatives.
            const float ratio = juce::jmax ((l - s) / juce::jmax (1.0f - s, 0.0001f), 0.0001f);
            const float u = juce::jlimit (0.0f, 1.0f, std::log (ratio) / -curveSharpness);
            return pts.peak.x + (pts.knee.x - pts.peak.x) * u;
        }
        // Sustain shows no progress, so the marker sits midway along the flat stretch.
        case 3: return (pts.knee.x + pts.sustainEnd.x) * 0.5f;
        default:
        {
            // Any stage above 3 is read as release, inverting level = s * exp(-4.6 u); sustain is
            // floored at 0.01, so a level at or above the floor puts the marker at the segment
            // start.
            const float ratio = juce::jmax (l / juce::jmax (s, 0.01f), 0.0001f);
            const float u = juce::jlimit (0.0f, 1.0f, std::log (ratio) / -curveSharpness);
            return pts.sustainEnd.x + (pts.end.x - pts.sustainEnd.x) * u;
        }
    }
}

void EnvScreen::mouseMove (const juce::MouseEvent& e)
{
    const int h = handleAt (e.position);
    // Set on every move, not only on a change of handle: leaving keeps the cursor, so
    // coming back in away from the handles would otherwise still show a resize cursor.
    setMouseCursor (h == kneeHandle   ? juce::MouseCursor::UpDownLeftRightResizeCursor
                    : h == none       ? juce::MouseCursor::NormalCursor
                                      : juce::MouseCursor::LeftRightResizeCursor);
    // Only a change of handle alters the highlight and caption, so only then is a repaint needed.
    if (h == hoverHandle)
        return;

    hoverHandle = h;
    repaint();
}

void EnvScreen::mouseExit (const juce::MouseEvent&)
{
    hoverHandle = none;
    repaint();
}

void EnvScreen::mouseDown (const juce::MouseEvent& e)
{
    // Closes any drag still open before a new one starts, so no gesture is left without its end.
    endDrag();
    dragHandle = handleAt (e.position);
    if (dragHandle < 0)
        return;

    // Every drag offset is measured from these values, so returning to the press point restores
    // them exactly.
    for (int i = 0; i < 4; ++i)
        startValues[(size_t) i] = valueOf (i);
    // The peak opens attack, the knee both decay and sustain, the end release.
    forEachParameterOf (dragHandle, [this] (int i)
                        {
                            if (auto* p = parameters[(size_t) i])
                                p->beginChangeGesture();
                        });
}

void EnvScreen::mouseDrag (const juce::MouseEvent& e)
{
    if (dragHandle < 0)
        return;

    const auto plot = plotArea();
    const float seg = 0.25f * plot.getWidth(), ph = plot.getHeight();
    if (seg <= 0.0f || ph <= 0.0f)
        return;

    // Ctrl scales both axes to a quarter for fine adjustment.
    const float k = e.mods.isCtrlDown() ? 0.25f : 1.0f;
    // One seg of travel (a quarter of the plot) changes a value by 1.0: 40 px on a 160 px seg adds
    // 0.25.
    const float t = (float) e.getDistanceFromDragStartX() / seg * k;
    const float dy = (float) e.getDistanceFromDragStartY();

    if (dragHandle == peakHandle)
        write (0, startValues[0] + t);
    else if (dragHandle == endHandle)
        write (3, startValues[3] + t);
    else
    {
        write (1, startValues[1] + t);
        // Subtracted because screen y grows downward, so dragging up raises sustain; one plot
        // height spans the whole range.
        write (2, startValues[2] - dy / ph * k);
    }
    repaint();
}

void EnvScreen::endDrag()
{
    // Without an open drag this does nothing, so the destructor, setParameters and the visibility
    // hooks can call it unconditionally.
    if (dragHandle < 0)
        return;

    // Ends the gestures on the same parameters mouseDown opened, chosen again from the handle.
    forEachParameterOf (dragHandle, [this] (int i)
                        {
                            if (auto* p = parameters[(size_t) i])
                                p->endChangeGesture();
                        });
    dragHandle = none;
    repaint();
}

void EnvScreen::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void EnvScreen::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The second press already opened a drag gesture; close it so each reset is a gesture of its own.
    endDrag();

    const int h = handleAt (e.position);
    if (h < 0)
        return;

    // Each parameter gets its own begin, set-to-default, end sequence; the knee resets decay and
    // sustain together.
    forEachParameterOf (h, [this] (int i)
                        {
                            if (auto* p = parameters[(size_t) i])
                            {
                                p->beginChangeGesture();
                                p->setValueNotifyingHost (p->getDefaultValue());
                                p->endChangeGesture();
                            }
                        });
    repaint();
}

void EnvScreen::visibilityChanged()
{
    if (! isVisible())
        endDrag();
}

void EnvScreen::parentHierarchyChanged()
{
    if (getParentComponent() == nullptr)
        endDrag();
}

juce::RectangleList<int> EnvScreen::coveredArea() const
{
    // The radius matches the rounded rectangle paint clips to.
    return roundedInterior (getBounds(), 10); // the screen's corner
}

void EnvScreen::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float w = bounds.getWidth();
    const auto plot = plotArea();
    const float pw = plot.getWidth(), ph = plot.getHeight(), bottom = plot.getBottom();
    const auto pts = envelopePoints();
    const float sustain = valueOf (2);

    juce::Path screen;
    screen.addRoundedRectangle (bounds, 10.0f);
    // Everything after this is clipped to the rounded screen, leaving the corners outside
    // untouched.
    g.reduceClipRegion (screen);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff06303d), bounds.getCentre(), envScreenDark,
                                             bounds.getTopLeft(), true));
    g.fillRect (bounds);

    g.setColour (Palette::envColour.withAlpha (0.12f));
    // Seven vertical and three horizontal lines split the plot into 8 × 4 cells, each snapped to
    // whole pixels.
    for (int j = 1; j <= 7; ++j)
        g.fillRect (juce::Rectangle<float> ((float) (int) (plot.getX() + (float) j * pw / 8.0f), plot.getY(), 1.0f, ph));
    for (int j = 1; j <= 3; ++j)
        g.fillRect (juce::Rectangle<float> (plot.getX(), (float) (int) (plot.getY() + (float) j * ph / 4.0f), pw, 1.0f));

    juce::Path env;
    env.startNewSubPath (plot.getX(), bottom);
    env.lineTo (pts.peak);
    for (int j = 1; j <= curveSteps; ++j)
    {
        const float u = (float) j / (float) curveSteps;
        // Falls from 1 at the peak toward sustain, within about 1 % of it at the knee.
        const float level = sustain + (1.0f - sustain) * std::exp (-curveSharpness * u);
        env.lineTo (pts.peak.x + u * (pts.knee.x - pts.peak.x), bottom - level * ph);
    }
    env.lineTo (pts.sustainEnd);
    for (int j = 1; j <= curveSteps; ++j)
    {
        const float u = (float) j / (float) curveSteps;
        env.lineTo (pts.sustainEnd.x + u * (pts.end.x - pts.sustainEnd.x),
                    bottom - sustain * std::exp (-curveSharpness * u) * ph);
    }
    // Runs along the baseline to the plot's right edge so the fill closes along the bottom.
    env.lineTo (plot.getX() + pw, bottom);

    auto fill = env;
    fill.closeSubPath();
    g.setGradientFill (juce::ColourGradient (Palette::envColour.withAlpha (0.2f), 0.0f, plot.getY(),
                                             Palette::envColour.withAlpha (0.02f), 0.0f, bottom, false));
    g.fillPath (fill);

    const auto stroke = [&] (juce::Colour c, float width)
    {
        g.setColour (c);
        g.strokePath (env, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    // Wide and faint to narrow and bright, the three strokes build a glow around the line.
    stroke (Palette::envColour.withAlpha (0.12f), 6.0f);
    stroke (Palette::envColour.withAlpha (0.3f), 3.2f);
    stroke (Palette::envColour.brighter (0.3f), 1.5f);

    // The marker stands where the last tick marked it (a paint before any tick takes it
    // itself): a level read again here could land outside the area that tick repainted.
    if (! shownTaken)
    {
        // This also sets shownTaken, so the next repaintChanges compares against this picture.
        shown = currentPicture();
        shownTaken = true;
    }
    if (const auto marker = shown.marker)
    {
        g.setColour (juce::Colours::white.withAlpha (0.3f));
        g.fillRect (juce::Rectangle<float> ((float) (int) marker->x, plot.getY(), 1.0f, ph));
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (*marker));
    }

    const juce::Point<float> handles[] = { pts.peak, pts.knee, pts.end };
    for (int i = 0; i < 3; ++i)
    {
        // Highlighted while hovered or dragged.
        const bool active = i == hoverHandle || i == dragHandle;
        g.setColour (Palette::envColour.withAlpha (0.25f));
        g.fillEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre (handles[i]));
        const auto dot = juce::Rectangle<float> (7.0f, 7.0f).withCentre (handles[i]);
        g.setColour (envScreenDark);
        g.fillEllipse (dot);
        g.setColour (active ? juce::Colours::white : Palette::envColour.brighter (0.4f));
        g.drawEllipse (dot, 1.4f);
    }

    const auto text = caption();
    g.setFont (getFont (11.5f, true));
    g.setColour (text.colour);
    // The 3..15 px strip lies inside the 16 px the plot leaves at the top.
    g.drawText (text.text, juce::Rectangle<float> (9.0f, 3.0f, w - 18.0f, 12.0f), juce::Justification::centredRight,
                false);

    // Drawn last so the glass lies over the curve, marker and caption.
    drawScreenGlass (g, bounds);
}
} // namespace qcui
