#include "widgets/LfoScreen.h"

#include "widgets/Fonts.h"
#include "widgets/ScreenGlass.h"

#include <cmath>
#include <limits>

namespace qcui
{
namespace
{
    constexpr float pointRadius = 7.0f;
    constexpr float handleRadius = 8.0f;
    constexpr int curveSteps = 160;

    float snapTo (float value, float steps) { return std::round (value * steps) / steps; }
} // namespace

LfoScreen::LfoScreen()
{
    setTooltip ("LFO shape. Double-click: add a point. Alt-click or right-click: delete. "
                "Drag the small dots to bend a segment.");
}

LfoScreen::~LfoScreen()
{
    endDrag();
}

void LfoScreen::reloadShape()
{
    shape = getShape ? getShape() : qc::LfoShape {};
    repaint();
}

juce::Rectangle<float> LfoScreen::plotArea() const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    return { 9.0f, 16.0f, juce::jmax (w - 18.0f, 0.0f), juce::jmax (h - 24.0f, 0.0f) };
}

juce::Point<float> LfoScreen::toScreen (float u, float v) const
{
    const auto p = plotArea();
    return { p.getX() + u * p.getWidth(), p.getY() + (1.0f - v) * p.getHeight() };
}

juce::Point<float> LfoScreen::toShape (juce::Point<float> screen) const
{
    const auto p = plotArea();
    return { (screen.x - p.getX()) / p.getWidth(), (p.getBottom() - screen.y) / p.getHeight() };
}

bool LfoScreen::plotIsUsable() const
{
    // Without a plot there is no way back from pixels to the shape.
    const auto p = plotArea();
    return p.getWidth() > 0.0f && p.getHeight() > 0.0f;
}

juce::Point<float> LfoScreen::handlePosition (int segment) const
{
    const auto& pts = shape.points;
    if (segment < 1 || segment >= (int) pts.size())
        return {};

    const auto& from = pts[(size_t) segment - 1];
    const auto& to = pts[(size_t) segment];
    const float u = (from.x + to.x) * 0.5f;
    const float k = -8.0f * to.curve;
    const float s = std::abs (k) < 0.001f ? 0.5f : (std::exp (k * 0.5f) - 1.0f) / (std::exp (k) - 1.0f);
    return toScreen (u, from.y + (to.y - from.y) * s);
}

int LfoScreen::pointAt (juce::Point<float> position) const
{
    for (int i = 0; i < (int) shape.points.size(); ++i)
    {
        const auto& p = shape.points[(size_t) i];
        if (toScreen (p.x, p.y).getDistanceFrom (position) < pointRadius)
            return i;
    }
    return -1;
}

int LfoScreen::handleAt (juce::Point<float> position) const
{
    for (int i = 1; i < (int) shape.points.size(); ++i)
        if (handlePosition (i).getDistanceFrom (position) < handleRadius)
            return i;
    return -1;
}

void LfoScreen::notifyShapeChanged()
{
    if (onShapeChanged)
        onShapeChanged (shape);
    repaint();
}

void LfoScreen::endDrag()
{
    dragPoint = -1;
    dragHandle = -1;
    if (gestureOpen)
    {
        gestureOpen = false;
        if (onGestureEnd)
            onGestureEnd();
    }
}

void LfoScreen::visibilityChanged()
{
    if (! isShowing())
        endDrag();
}

void LfoScreen::parentHierarchyChanged()
{
    if (! isShowing())
        endDrag();
}

void LfoScreen::mouseMove (const juce::MouseEvent& e)
{
    if (! plotIsUsable())
        return;

    const int point = pointAt (e.position);
    const int handle = point < 0 ? handleAt (e.position) : -1;
    // Set on every move: the cursor outlives a mouse exit, so coming back in away from
    // the points would otherwise still show the last hover's cursor.
    setMouseCursor (handle >= 0  ? juce::MouseCursor::UpDownResizeCursor
                    : point >= 0 ? juce::MouseCursor::DraggingHandCursor
                                 : juce::MouseCursor::NormalCursor);
    if (point == hoverPoint && handle == hoverHandle)
        return;

    hoverPoint = point;
    hoverHandle = handle;
    repaint();
}

void LfoScreen::mouseExit (const juce::MouseEvent&)
{
    hoverPoint = -1;
    hoverHandle = -1;
    repaint();
}

void LfoScreen::mouseDown (const juce::MouseEvent& e)
{
    // A press that was not released (the screen hidden mid-drag) must not leave its gesture open.
    endDrag();
    if (! plotIsUsable())
        return;

    dragPoint = pointAt (e.position);
    dragHandle = dragPoint < 0 ? handleAt (e.position) : -1;
    if (dragPoint < 0 && dragHandle < 0)
        return;

    const bool deleting = e.mods.isAltDown() || e.mods.isRightButtonDown();
    if (! deleting && onGestureStart)
    {
        gestureOpen = true;
        onGestureStart();
    }

    if (deleting && dragPoint >= 0)
    {
        if (dragPoint > 0 && dragPoint < (int) shape.points.size() - 1)
        {
            shape.points.erase (shape.points.begin() + dragPoint);
            hoverPoint = -1;
            notifyShapeChanged();
        }
        dragPoint = -1;
        return;
    }

    if (dragHandle >= 0)
        dragStartCurve = shape.points[(size_t) dragHandle].curve;
}

void LfoScreen::mouseDrag (const juce::MouseEvent& e)
{
    if (! plotIsUsable())
        return;

    auto& pts = shape.points;
    const int n = (int) pts.size();

    if (dragPoint >= 0 && dragPoint < n)
    {
        auto uv = toShape (e.position);
        if (e.mods.isCtrlDown())
            uv = { snapTo (uv.x, 16.0f), snapTo (uv.y, 20.0f) };

        auto& point = pts[(size_t) dragPoint];
        if (dragPoint == 0)
        {
            point.x = 0.0f;
        }
        else if (dragPoint == n - 1)
        {
            point.x = 1.0f;
        }
        else
        {
            const float lower = pts[(size_t) dragPoint - 1].x + 0.001f;
            const float upper = pts[(size_t) dragPoint + 1].x - 0.001f;
            point.x = uv.x < lower ? lower : juce::jmin (uv.x, upper);
        }
        point.y = juce::jlimit (0.0f, 1.0f, uv.y);
        notifyShapeChanged();
    }
    else if (dragHandle >= 1 && dragHandle < n)
    {
        const float a = pts[(size_t) dragHandle - 1].y;
        const float b = pts[(size_t) dragHandle].y;
        float curve;
        if (std::abs (b - a) > 0.02f)
        {
            // Inverse of the handle position: the handle follows the mouse height,
            // held to 2 %..98 % of the way from a to b.
            const float t = (toShape (e.position).y - a) / (b - a);
            const float f = t < 0.02f ? 49.0f : 1.0f / juce::jmin (t, 0.98f) - 1.0f;
            curve = -0.25f * std::log (f);
        }
        else
        {
            curve = dragStartCurve - (float) e.getDistanceFromDragStartY() / 120.0f;
        }
        pts[(size_t) dragHandle].curve = juce::jlimit (-1.0f, 1.0f, curve);
        notifyShapeChanged();
    }
}

void LfoScreen::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void LfoScreen::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! plotIsUsable())
        return;

    auto& pts = shape.points;
    const int point = pointAt (e.position);
    const int handle = point < 0 ? handleAt (e.position) : -1;

    if (handle >= 0)
    {
        pts[(size_t) handle].curve = 0.0f;
    }
    else if (point >= 0)
    {
        pts[(size_t) point].curve = 0.0f;
    }
    else
    {
        const auto uv = toShape (e.position);
        const float u = juce::jlimit (0.001f, 0.999f, uv.x);
        const float v = juce::jlimit (0.0f, 1.0f, uv.y);
        auto at = std::find_if (pts.begin(), pts.end(), [u] (const qc::LfoPoint& p) { return p.x > u; });
        if (at == pts.begin() && ! pts.empty())
            ++at;
        if (at == pts.end() && pts.size() >= 2)
            --at;
        pts.insert (at, { u, v, 0.0f });
    }
    notifyShapeChanged();
}

void LfoScreen::repaintPlayhead()
{
    const float p = getPhase ? getPhase() : std::numeric_limits<float>::quiet_NaN();
    const float phase = std::isfinite (p) ? juce::jlimit (0.0f, 1.0f, p) : -1.0f;
    if (phase == shownPhase)
        return;
    shownPhase = phase;
    repaint (shownPlayhead);
    shownPlayhead = phase >= 0.0f ? playheadArea (phase) : juce::Rectangle<int>();
    repaint (shownPlayhead);
}

juce::Rectangle<int> LfoScreen::playheadArea (float phase) const
{
    const auto plot = plotArea();
    const juce::Rectangle<float> column ((float) (int) (plot.getX() + phase * plot.getWidth()), plot.getY(), 1.0f,
                                         plot.getHeight());
    const auto dot = juce::Rectangle<float> (5.0f, 5.0f).withCentre (toScreen (phase, shape.valueAt (phase)));
    return column.getUnion (dot).getSmallestIntegerContainer().expanded (1);
}

void LfoScreen::updateLayers (float scale)
{
    if (std::abs (scale - layers.scale) <= 0.01f && layers.bounds == getLocalBounds() && layers.title == title
        && layers.below.isValid())
        return;

    layers.scale = scale;
    layers.bounds = getLocalBounds();
    layers.title = title;

    const auto physical = (getLocalBounds().toFloat() * scale).getSmallestIntegerContainer();
    const auto render = [&] (auto&& draw)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, physical.getWidth()), juce::jmax (1, physical.getHeight()), true);
        juce::Graphics lg (image);
        lg.addTransform (juce::AffineTransform::scale (scale));
        juce::Path frame;
        frame.addRoundedRectangle (getLocalBounds().toFloat(), 10.0f);
        lg.reduceClipRegion (frame);
        draw (lg);
        return image;
    };
    layers.below = render ([this] (juce::Graphics& lg) { drawGlass (lg); });
    layers.above = render ([this] (juce::Graphics& lg) { drawOverGlass (lg); });
}

void LfoScreen::drawGlass (juce::Graphics& g) const
{
    const auto bounds = getLocalBounds().toFloat();
    const auto plot = plotArea();
    const float pw = plot.getWidth(), ph = plot.getHeight();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a1405), bounds.getCentre(),
                                             lfoScreenDark, bounds.getTopLeft(), true));
    g.fillRect (bounds);

    // Grid: eighths in time, quarters in level.
    g.setColour (lfoScreenOrange.withAlpha (0.12f));
    for (int j = 1; j <= 7; ++j)
        g.fillRect (juce::Rectangle<float> ((float) (int) (plot.getX() + (float) j * pw / 8.0f), plot.getY(), 1.0f, ph));
    for (int j = 1; j <= 3; ++j)
        g.fillRect (juce::Rectangle<float> (plot.getX(), (float) (int) (plot.getY() + (float) j * ph / 4.0f), pw, 1.0f));
}

void LfoScreen::drawOverGlass (juce::Graphics& g) const
{
    const auto bounds = getLocalBounds().toFloat();
    const float w = bounds.getWidth();

    g.setFont (getFont (11.5f, true));
    const float captionWidth = juce::jmax (w - 18.0f, 0.0f);
    g.setColour (lfoScreenOrange.withAlpha (0.2f));
    g.drawText (title, juce::Rectangle<float> (9.0f, 4.0f, captionWidth, 12.0f), juce::Justification::centredLeft, false);
    g.setColour (lfoScreenOrange.withAlpha (0.9f));
    g.drawText (title, juce::Rectangle<float> (9.0f, 3.0f, captionWidth, 12.0f), juce::Justification::centredLeft, false);

    drawScreenGlass (g, bounds);
}

void LfoScreen::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    if (bounds.isEmpty())
        return;

    const auto plot = plotArea();
    const float pw = plot.getWidth();
    const float ph = plot.getHeight();
    const float bottom = plot.getBottom();
    const auto orange = lfoScreenOrange;
    const auto brightOrange = orange.brighter (0.3f);

    updateLayers (g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto toLogical = juce::AffineTransform::scale (1.0f / layers.scale);
    g.drawImageTransformed (layers.below, toLogical);

    juce::Graphics::ScopedSaveState clipState (g);
    {
        juce::Path frame;
        frame.addRoundedRectangle (bounds, 10.0f);
        g.reduceClipRegion (frame);
    }

    juce::Path curve;
    for (int j = 0; j <= curveSteps; ++j)
    {
        const float u = (float) j / (float) curveSteps;
        const auto pos = toScreen (u, shape.valueAt (u));
        if (j == 0)
            curve.startNewSubPath (pos);
        else
            curve.lineTo (pos);
    }

    juce::Path fill (curve);
    fill.lineTo (plot.getRight(), bottom);
    fill.lineTo (plot.getX(), bottom);
    fill.closeSubPath();
    g.setGradientFill (juce::ColourGradient (orange.withAlpha (0.2f), 0.0f, plot.getY(),
                                             orange.withAlpha (0.02f), 0.0f, bottom, false));
    g.fillPath (fill);

    const auto stroke = [&] (juce::Colour colour, float thickness)
    {
        g.setColour (colour);
        g.strokePath (curve, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    stroke (orange.withAlpha (0.12f), 6.0f);
    stroke (orange.withAlpha (0.3f), 3.2f);
    stroke (brightOrange, 1.5f);

    if (getPhase)
    {
        const float p = getPhase();
        if (std::isfinite (p))
        {
            const float phase = juce::jlimit (0.0f, 1.0f, p);
            g.setColour (juce::Colours::white.withAlpha (0.3f));
            g.fillRect (juce::Rectangle<float> ((float) (int) (plot.getX() + phase * pw), plot.getY(), 1.0f, ph));
            g.setColour (juce::Colours::white.withAlpha (0.9f));
            const auto dot = toScreen (phase, shape.valueAt (phase));
            g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (dot));
        }
    }

    const int n = (int) shape.points.size();
    for (int i = 1; i < n; ++i)
    {
        const bool active = i == hoverHandle || i == dragHandle;
        const auto disc = juce::Rectangle<float> (active ? 7.0f : 5.0f, active ? 7.0f : 5.0f).withCentre (handlePosition (i));
        g.setColour (lfoScreenDark);
        g.fillEllipse (disc);
        g.setColour (active ? juce::Colours::white : brightOrange.withAlpha (0.8f));
        g.drawEllipse (disc, 1.1f);
    }

    for (int i = 0; i < n; ++i)
    {
        const auto& pt = shape.points[(size_t) i];
        const auto centre = toScreen (pt.x, pt.y);
        const bool active = i == hoverPoint || i == dragPoint;
        g.setColour (orange.withAlpha (0.25f));
        g.fillEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre (centre));
        const auto disc = juce::Rectangle<float> (7.0f, 7.0f).withCentre (centre);
        g.setColour (lfoScreenDark);
        g.fillEllipse (disc);
        g.setColour (active ? juce::Colours::white : orange.brighter (0.4f));
        g.drawEllipse (disc, 1.4f);
    }

    g.drawImageTransformed (layers.above, toLogical);
}
} // namespace qcui
