#include "widgets/LfoScreen.h"

#include "widgets/Fonts.h"
#include "widgets/RoundedInterior.h"
#include "widgets/ScreenGlass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace qcui
{
namespace
{
    constexpr float pointRadius = 7.0f;
    constexpr float handleRadius = 8.0f;
    constexpr int curveSteps = 160;

    float snapTo (float value, float steps) { return std::round (value * steps) / steps; }

    // The lowest and highest level the curve takes within one pixel column.
    struct ColumnBand
    {
        float low = 2.0f, high = -2.0f;
        void add (float v) { low = juce::jmin (low, v); high = juce::jmax (high, v); }
    };

    // Between two points a segment runs monotonically from one level to the other, so a
    // column's band spans the points inside it and the segments reaching in from both sides.
    // Columns no point falls in take the curve's level at their centre.
    std::vector<ColumnBand> columnBands (const qc::LfoShape& shape, int columns)
    {
        std::vector<ColumnBand> bands ((size_t) columns);
        const auto columnOf = [columns] (float x)
        { return juce::jlimit (0, columns - 1, (int) std::floor ((std::isfinite (x) ? x : 0.0f) * (float) columns)); };
        const auto level = [] (float y) { return std::isfinite (y) ? y : 0.0f; };

        const auto& pts = shape.points;
        for (size_t i = 0; i < pts.size(); ++i)
        {
            const int c = columnOf (pts[i].x);
            bands[(size_t) c].add (level (pts[i].y));
            if (i + 1 < pts.size() && columnOf (pts[i + 1].x) == c + 1)
            {
                bands[(size_t) c].add (level (pts[i + 1].y));
                bands[(size_t) c + 1].add (level (pts[i].y));
            }
        }
        for (int c = 0; c < columns; ++c)
            if (auto& band = bands[(size_t) c]; band.low > band.high)
                band.add (shape.valueAt (((float) c + 0.5f) / (float) columns));
        return bands;
    }

    // The outline of the bands widened by thickness: along the tops left to right, then back
    // along the bottoms. With thickness 0 only the tops, as an open path.
    juce::Path bandOutline (const std::vector<ColumnBand>& bands, juce::Rectangle<float> plot, float thickness)
    {
        const float w = plot.getWidth() / (float) bands.size();
        const auto y = [&] (float v) { return plot.getY() + (1.0f - v) * plot.getHeight(); };
        juce::Path path;
        path.preallocateSpace ((int) bands.size() * 12);
        for (size_t c = 0; c < bands.size(); ++c)
        {
            const juce::Point<float> left (plot.getX() + (float) c * w, y (bands[c].high) - thickness * 0.5f);
            if (c == 0)
                path.startNewSubPath (left);
            else
                path.lineTo (left);
            path.lineTo (left.x + w, left.y);
        }
        if (thickness <= 0.0f)
            return path;
        for (size_t c = bands.size(); c-- > 0;)
        {
            const float x = plot.getX() + (float) c * w;
            path.lineTo (x + w, y (bands[c].low) + thickness * 0.5f);
            path.lineTo (x, y (bands[c].low) + thickness * 0.5f);
        }
        path.closeSubPath();
        return path;
    }

    // Beyond this many dots, each look is drawn once into a small image and stamped at whole
    // physical pixels: a shape of thousands of points then costs as many image copies instead
    // of thousands of path fills.
    constexpr int separateDotLimit = 64;

    // In a shape denser than the screen's columns, the points' dots overlap into one band of
    // the ring's colour, their dark centres hidden under their neighbours' rings. The band is
    // drawn as solid discs (the ring's outer size) a few pixels apart: the same band from a
    // fraction of the stamps.
    constexpr float denseDotSize = 8.4f;
    constexpr float denseDotSpacing = 3.0f;

    // The glow's opacity that, one dot every denseDotSpacing pixels, builds up the band's edge
    // as thickly as a glow of the given opacity did one dot per pixel.
    float denseGlowAlpha (float alpha)
    {
        return 1.0f - std::pow (1.0f - alpha, denseDotSpacing);
    }

    // The cells (of cellsPerPixel per design pixel, whatever the display scale) that already
    // hold a dot. A stored shape may have thousands of points on a screen two hundred pixels
    // wide; each cell gets one dot, as more could not be told apart. The points of an
    // ordinary shape lie pixels apart and all keep theirs.
    class PixelMask
    {
    public:
        PixelMask (juce::Rectangle<float> area, float cellsPerPixel)
            : origin (area.getPosition()), scale (cellsPerPixel),
              width (juce::jlimit (1, 4096, (int) std::ceil (area.getWidth() * scale) + 1)),
              height (juce::jlimit (1, 4096, (int) std::ceil (area.getHeight() * scale) + 1)),
              taken ((size_t) (width * height), false)
        {
        }

        // False when a dot already sits in the cell.
        bool claim (juce::Point<float> position)
        {
            const auto [x, y] = cellOf (position);
            if (x < 0 || y < 0 || x >= width || y >= height)
                return true;
            const auto cell = (size_t) (y * width + x);
            if (taken[cell])
                return false;
            taken[cell] = true;
            return true;
        }

        // True when a dot sits in the position's cell or in one next to it.
        bool nearTaken (juce::Point<float> position) const
        {
            const auto [cx, cy] = cellOf (position);
            if (cx >= 0 && cy >= 0 && cx < width && cy < height && taken[(size_t) (cy * width + cx)])
                return true;
            for (int y = juce::jmax (0, cy - 1); y <= juce::jmin (height - 1, cy + 1); ++y)
                for (int x = juce::jmax (0, cx - 1); x <= juce::jmin (width - 1, cx + 1); ++x)
                    if (taken[(size_t) (y * width + x)])
                        return true;
            return false;
        }

    private:
        std::pair<int, int> cellOf (juce::Point<float> position) const
        {
            return { (int) std::floor ((position.x - origin.x) * scale), (int) std::floor ((position.y - origin.y) * scale) };
        }

        juce::Point<float> origin;
        float scale;
        int width, height;
        std::vector<bool> taken;
    };

    using Dots = std::vector<std::pair<juce::Point<float>, bool>>;

    // Of a dense shape's points in order, those no later point lies next to: each ends a run
    // of the band and shows whole, as the last of a run of ordinary dots does. The active
    // points come too.
    Dots bandEnds (const Dots& dots, juce::Rectangle<float> area)
    {
        PixelMask later (area, 1.0f / denseDotSpacing);
        Dots ends;
        for (auto dot = dots.rbegin(); dot != dots.rend(); ++dot)
        {
            if (dot->second || ! later.nearTaken (dot->first))
                ends.push_back (*dot);
            later.claim (dot->first);
        }
        std::reverse (ends.begin(), ends.end());
        return ends;
    }

    // One layer of a dot's look: a filled disc, or its outline when ring is above 0.
    struct DotLayer
    {
        juce::Colour colour;
        float size;
        float ring = 0.0f;
    };

    void drawDot (juce::Graphics& g, juce::Point<float> centre, std::initializer_list<DotLayer> look)
    {
        for (const auto& layer : look)
        {
            g.setColour (layer.colour);
            const auto disc = juce::Rectangle<float> (layer.size, layer.size).withCentre (centre);
            if (layer.ring > 0.0f)
                g.drawEllipse (disc, layer.ring);
            else
                g.fillEllipse (disc);
        }
    }

    // A dot's look drawn once, with each row's covered span and the opaque run inside it,
    // so stamping skips the empty corners and copies the opaque middle without blending.
    // Its translucent pixels go over what is already there, or under it when underneath is
    // set: then every glow lies below every disc, as if all glows were drawn first.
    class DotStamp
    {
    public:
        DotStamp (const juce::Image& look, bool underneath)
            : image (look), pixels (image, juce::Image::BitmapData::readOnly), under (underneath)
        {
            for (int y = 0; y < pixels.height; ++y)
            {
                Row row { pixels.width, 0, 0, 0 };
                for (int x = 0; x < pixels.width; ++x)
                {
                    if (at (x, y)->getAlpha() == 0)
                        continue;
                    row.begin = juce::jmin (row.begin, x);
                    row.end = x + 1;
                }
                // The longest run of opaque pixels.
                for (int x = row.begin, run = row.begin; x < row.end; ++x)
                {
                    if (at (x, y)->getAlpha() != 255)
                        run = x + 1;
                    else if (x + 1 - run > row.opaqueEnd - row.opaqueBegin)
                        row.opaqueBegin = run, row.opaqueEnd = x + 1;
                }
                rows.push_back (row);
            }
        }

        // Source-over at (left, top) into the image, both premultiplied ARGB.
        void into (juce::Image::BitmapData& target, int left, int top) const
        {
            const int y0 = juce::jmax (0, -top), y1 = juce::jmin (pixels.height, target.height - top);
            for (int y = y0; y < y1; ++y)
            {
                const auto& row = rows[(size_t) y];
                const int x0 = juce::jmax (row.begin, -left), x1 = juce::jmin (row.end, target.width - left);
                if (x0 >= x1)
                    continue;
                auto* out = reinterpret_cast<juce::PixelARGB*> (target.getPixelPointer (left + x0, top + y));
                const int o0 = juce::jlimit (x0, x1, row.opaqueBegin), o1 = juce::jlimit (o0, x1, row.opaqueEnd);
                blend (out, x0, y, x0, o0);
                std::memcpy (out + (o0 - x0), at (o0, y), (size_t) (o1 - o0) * sizeof (juce::PixelARGB));
                blend (out, x0, y, o1, x1);
            }
        }

    private:
        struct Row
        {
            int begin, end, opaqueBegin, opaqueEnd;
        };

        const juce::PixelARGB* at (int x, int y) const
        {
            return reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y));
        }

        // Stamp pixels x0 to x1 of row y; out holds stamp pixel first.
        void blend (juce::PixelARGB* out, int first, int y, int x0, int x1) const
        {
            for (int x = x0; x < x1; ++x)
            {
                const auto* in = at (x, y);
                if (const auto alpha = in->getAlpha(); alpha == 255)
                {
                    out[x - first] = *in;
                }
                else if (alpha != 0 && ! under)
                {
                    out[x - first].blend (*in);
                }
                else if (alpha != 0 && out[x - first].getAlpha() != 255)
                {
                    auto below = *in;
                    below.blend (out[x - first]);
                    out[x - first] = below;
                }
            }
        }

        juce::Image image;
        juce::Image::BitmapData pixels;
        bool under;
        std::vector<Row> rows;
    };

    // Dots of one look stamped into a layer; their translucent parts go under what earlier
    // passes left when glowsUnder is set.
    struct DotPass
    {
        const Dots& dots;
        std::initializer_list<DotLayer> look;
        bool glowsUnder = false;
    };

    // The passes' inactive dots in order, stamped at whole physical pixels into one layer.
    void stampDots (juce::Graphics& g, float scale, juce::Rectangle<int> bounds, std::initializer_list<DotPass> passes)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) bounds.getWidth() * scale),
                           juce::roundToInt ((float) bounds.getHeight() * scale), true, juce::SoftwareImageType());
        for (const auto& pass : passes)
        {
            float extent = 0.0f;
            for (const auto& layer : pass.look)
                extent = juce::jmax (extent, layer.size + layer.ring);
            const int half = (int) std::ceil (extent * 0.5f * scale) + 1;

            juce::Image lookImage (juce::Image::ARGB, 2 * half + 1, 2 * half + 1, true, juce::SoftwareImageType());
            {
                juce::Graphics sg (lookImage);
                sg.addTransform (juce::AffineTransform::scale (scale));
                drawDot (sg, { ((float) half + 0.5f) / scale, ((float) half + 0.5f) / scale }, pass.look);
            }
            const DotStamp stamp (lookImage, pass.glowsUnder);
            juce::Image::BitmapData target (image, juce::Image::BitmapData::readWrite);
            for (const auto& [c, active] : pass.dots)
                if (! active)
                    stamp.into (target, (int) std::floor (c.x * scale) - half, (int) std::floor (c.y * scale) - half);
        }
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale));
    }

    // Dots in order, the active ones (hovered, dragged) in their own look. Few dots are drawn
    // one by one exactly as ever; many are stamped, with the active ones drawn over them.
    void drawDots (juce::Graphics& g, float scale, juce::Rectangle<int> bounds, const Dots& dots,
                   std::initializer_list<DotLayer> look, std::initializer_list<DotLayer> activeLook)
    {
        if ((int) dots.size() <= separateDotLimit)
        {
            for (const auto& [c, active] : dots)
                drawDot (g, c, active ? activeLook : look);
            return;
        }

        stampDots (g, scale, bounds, { { dots, look } });
        for (const auto& [c, active] : dots)
            if (active)
                drawDot (g, c, activeLook);
    }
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
    const float phase = publishedPhase();
    if (phaseTaken && phase == shownPhase)
        return;
    repaint (shownPlayhead);
    takePhase (phase);
    repaint (shownPlayhead);
    repaintLastColumn (*this);
}

float LfoScreen::publishedPhase() const
{
    const float p = getPhase ? getPhase() : std::numeric_limits<float>::quiet_NaN();
    return std::isfinite (p) ? juce::jlimit (0.0f, 1.0f, p) : -1.0f;
}

void LfoScreen::takePhase (float phase)
{
    phaseTaken = true;
    shownPhase = phase;
    shownPlayhead = phase >= 0.0f ? playheadArea (phase) : juce::Rectangle<int>();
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

juce::RectangleList<int> LfoScreen::coveredArea() const
{
    return roundedInterior (getBounds(), 10); // the screen's corner
}

void LfoScreen::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    if (bounds.isEmpty())
        return;

    const auto plot = plotArea();
    const float pw = plot.getWidth();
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

    // A shape with more segments than the plot has pixel columns is drawn at the screen's
    // resolution: per column, the band its curve covers there.
    const float scale = layers.scale;
    const int n = (int) shape.points.size();
    const int columns = juce::jmax (1, (int) std::ceil (pw * scale));
    const bool dense = n - 1 > columns;
    const auto bands = dense ? columnBands (shape, columns) : std::vector<ColumnBand>();

    juce::Path curve;
    if (dense)
    {
        curve = bandOutline (bands, plot, 0.0f);
        curve.lineTo (plot.getRight(), bottom);
        curve.lineTo (plot.getX(), bottom);
        curve.closeSubPath();
    }
    else
    {
        for (int j = 0; j <= curveSteps; ++j)
        {
            const float u = (float) j / (float) curveSteps;
            const auto pos = toScreen (u, shape.valueAt (u));
            if (j == 0)
                curve.startNewSubPath (pos);
            else
                curve.lineTo (pos);
        }
    }

    juce::Path fill (curve);
    if (! dense)
    {
        fill.lineTo (plot.getRight(), bottom);
        fill.lineTo (plot.getX(), bottom);
        fill.closeSubPath();
    }
    g.setGradientFill (juce::ColourGradient (orange.withAlpha (0.2f), 0.0f, plot.getY(),
                                             orange.withAlpha (0.02f), 0.0f, bottom, false));
    g.fillPath (fill);

    const auto stroke = [&] (juce::Colour colour, float thickness)
    {
        g.setColour (colour);
        if (dense)
            g.fillPath (bandOutline (bands, plot, thickness));
        else
            g.strokePath (curve, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    stroke (orange.withAlpha (0.12f), 6.0f);
    stroke (orange.withAlpha (0.3f), 3.2f);
    stroke (brightOrange, 1.5f);

    // The playhead stands where the last tick marked it (a paint before any tick takes the
    // phase itself): a phase read again here could land outside the area that tick repainted.
    // Its area is taken again with the shape now shown, which a whole repaint may have changed.
    takePhase (phaseTaken ? shownPhase : publishedPhase());
    paintPlayhead (g, shownPhase);
    paintDots (g, dense);

    g.drawImageTransformed (layers.above, toLogical);
}

// The phase now: a faint column and a dot on the curve.
void LfoScreen::paintPlayhead (juce::Graphics& g, float phase) const
{
    if (phase < 0.0f)
        return;

    const auto plot = plotArea();
    g.setColour (juce::Colours::white.withAlpha (0.3f));
    g.fillRect (juce::Rectangle<float> ((float) (int) (plot.getX() + phase * plot.getWidth()), plot.getY(), 1.0f,
                                        plot.getHeight()));
    g.setColour (juce::Colours::white.withAlpha (0.9f));
    const auto dot = toScreen (phase, shape.valueAt (phase));
    g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (dot));
}

// Handles, then points; a dense shape has no handles and shows its points as a band.
void LfoScreen::paintDots (juce::Graphics& g, bool dense) const
{
    const auto bounds = getLocalBounds().toFloat();
    const float scale = layers.scale;
    const int n = (int) shape.points.size();
    const auto orange = lfoScreenOrange;
    const auto handleColour = orange.brighter (0.3f).withAlpha (0.8f);
    const auto pointColour = orange.brighter (0.4f);
    if (! dense)
    {
        PixelMask mask (bounds, 1.0f);
        std::vector<std::pair<juce::Point<float>, bool>> dots;
        for (int i = 1; i < n; ++i)
        {
            const bool active = i == hoverHandle || i == dragHandle;
            if (const auto c = handlePosition (i); active || mask.claim (c))
                dots.push_back ({ c, active });
        }
        drawDots (g, scale, getLocalBounds(), dots, { { lfoScreenDark, 5.0f }, { handleColour, 5.0f, 1.1f } },
                  { { lfoScreenDark, 7.0f }, { juce::Colours::white, 7.0f, 1.1f } });
    }
    {
        PixelMask mask (bounds, dense ? 1.0f / denseDotSpacing : 1.0f);
        std::vector<std::pair<juce::Point<float>, bool>> dots, all;
        all.reserve (dense ? (size_t) n : 0);
        for (int i = 0; i < n; ++i)
        {
            const auto& pt = shape.points[(size_t) i];
            const bool active = i == hoverPoint || i == dragPoint;
            const auto c = toScreen (pt.x, pt.y);
            if (active || mask.claim (c))
                dots.push_back ({ c, active });
            if (dense)
                all.push_back ({ c, active });
        }
        const DotLayer glow { orange.withAlpha (0.25f), 12.0f }, disc { lfoScreenDark, 7.0f };
        const DotLayer ring { pointColour, 7.0f, 1.4f }, activeRing { juce::Colours::white, 7.0f, 1.4f };
        if (! dense)
        {
            drawDots (g, scale, getLocalBounds(), dots, { glow, disc, ring }, { glow, disc, activeRing });
        }
        else
        {
            // The band in the ring's colour as the next dot's glow tints it; its runs end in
            // whole dots.
            const DotLayer denseGlow { orange.withAlpha (denseGlowAlpha (0.25f)), 12.0f };
            const DotLayer band { pointColour.overlaidWith (glow.colour), denseDotSize };
            const auto ends = bandEnds (all, bounds);
            stampDots (g, scale, getLocalBounds(), { { dots, { denseGlow, band }, true }, { ends, { glow, disc, ring } } });
            for (const auto& [c, active] : ends)
                if (active)
                    drawDot (g, c, { glow, disc, activeRing });
        }
    }
}
} // namespace qcui
