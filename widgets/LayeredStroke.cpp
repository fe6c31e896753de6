/*
 * Paints a polyline into an ARGB image by distance instead of by outline. For each column within
 * reach of the line's x span, it first takes every segment that could reach the column. From those
 * it stores, for each row they can touch, the squared distance from the pixel centre to the
 * nearest segment. It then blends each layer's colour over those pixels in order, with coverage
 * falling from full to none across the last pixel of each layer's radius. The segments are scanned
 * from a start index that only moves forward, which depends on the points running left to right.
 * Each row's distance is reset to farAway as its pixel is inked, so the next column starts clean.
 */
#include "widgets/LayeredStroke.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif

namespace qcui
{
namespace
{
struct Segment
{
    float ax, ay, dx, dy;
    float inverseLengthSquared; // 0 for a segment of no length: its distance is to its start
};

struct LayerInk
{
    float radius; // half the width plus the half pixel over which the edge fades out
    float alpha;
    float red, green, blue; // 0..255, not premultiplied
};

// Lowers each of `rows` squared distances, for the pixel centres (px, firstY + i)
// relative to the segment's start, to the squared distance to the segment.
void nearerRows (float* squared, int rows, float px, float firstY, const Segment& seg) noexcept
{
    // along and py * dy together give the dot product with the segment direction. Scaled by the
    // inverse squared length and clamped to 0..1, it gives the nearest point on the segment.
    const float along = px * seg.dx;
    int i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    // Four rows at a time: a steep segment runs through many rows of a column.
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f);
    const __m128 vx = _mm_set1_ps (px), vdx = _mm_set1_ps (seg.dx), vdy = _mm_set1_ps (seg.dy);
    const __m128 valong = _mm_set1_ps (along), vscale = _mm_set1_ps (seg.inverseLengthSquared);
    // The four lanes hold rows firstY to firstY + 3; _mm_set_ps lists the highest lane first.
    __m128 vy = _mm_add_ps (_mm_set1_ps (firstY), _mm_set_ps (3.0f, 2.0f, 1.0f, 0.0f));
    const __m128 four = _mm_set1_ps (4.0f);
    for (; i + 4 <= rows; i += 4)
    {
        // This is the same clamped projection as the scalar loop. A zero-length segment has a
        // scale of 0, so t is 0 and the distance is to its start.
        const __m128 t = _mm_min_ps (_mm_max_ps (_mm_mul_ps (_mm_add_ps (valong, _mm_mul_ps (vy, vdy)), vscale), zero), one);
        const __m128 ex = _mm_sub_ps (vx, _mm_mul_ps (t, vdx));
        const __m128 ey = _mm_sub_ps (vy, _mm_mul_ps (t, vdy));
        const __m128 d = _mm_add_ps (_mm_mul_ps (ex, ex), _mm_mul_ps (ey, ey));
        _mm_storeu_ps (squared + i, _mm_min_ps (d, _mm_loadu_ps (squared + i)));
        vy = _mm_add_ps (vy, four);
    }
#endif
    // Handles the rows left over from the groups of four, or every row when SSE2 is absent.
    for (; i < rows; ++i)
    {
        const float py = firstY + (float) i;
        const float t = std::clamp ((along + py * seg.dy) * seg.inverseLengthSquared, 0.0f, 1.0f);
        const float ex = px - t * seg.dx, ey = py - t * seg.dy;
        squared[i] = std::min (squared[i], ex * ex + ey * ey);
    }
}
std::vector<LayerInk> makeInks (const StrokeLayer* layers, int layerCount)
{
    std::vector<LayerInk> inks;
    inks.reserve ((size_t) layerCount);
    for (int l = 0; l < layerCount; ++l)
    {
        const auto& layer = layers[l];
        // A width of 3 gives a radius of 2.0; a negative width counts as 0 and gives 0.5.
        const float radius = std::max (layer.width, 0.0f) * 0.5f + 0.5f;
        inks.push_back ({ radius, layer.colour.getFloatAlpha(), (float) layer.colour.getRed(),
                          (float) layer.colour.getGreen(), (float) layer.colour.getBlue() });
    }
    return inks;
}

std::vector<Segment> makeSegments (const std::vector<juce::Point<float>>& points)
{
    std::vector<Segment> segments;
    // paintLayeredStroke only calls this with at least two points, so size() - 1 cannot wrap.
    segments.reserve (points.size() - 1);
    for (size_t i = 0; i + 1 < points.size(); ++i)
    {
        const auto a = points[i], b = points[i + 1];
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float lengthSquared = dx * dx + dy * dy;
        // A squared length under 1e-12 counts as no length at all.
        segments.push_back ({ a.x, a.y, dx, dy, lengthSquared > 1.0e-12f ? 1.0f / lengthSquared : 0.0f });
    }
    return segments;
}

// Walks the image column by column: each column's pixels near the line learn their squared
// distance to it, then take every layer's ink.
struct StrokeColumns
{
    const std::vector<Segment>& segments;
    const std::vector<LayerInk>& inks;
    const juce::Image::BitmapData& pixels;
    float reach;
    int height;
    std::vector<float> nearest; // squared distance from each pixel centre of the column to the line
    size_t first = 0;           // the first segment that may still reach the current column

    static constexpr float farAway = std::numeric_limits<float>::max();

    void paintColumn (int column)
    {
        const float cx = (float) column + 0.5f;
        const float left = cx - reach, right = cx + reach;

        // Skips segments whose right end lies left of the column's reach. With x never decreasing,
        // no later column can reach them either.
        while (first < segments.size() && segments[first].ax + std::max (segments[first].dx, 0.0f) < left)
            ++first;

        // The touched range starts out empty (top above bottom), so a column that no segment
        // reaches inks nothing.
        int touchedTop = height, touchedBottom = -1;
        // Stops at the first segment that starts right of the reach, since every later one starts
        // at least as far right.
        for (size_t s = first; s < segments.size() && segments[s].ax + std::min (segments[s].dx, 0.0f) <= right; ++s)
            measureSegment (segments[s], cx, touchedTop, touchedBottom);

        for (int row = touchedTop; row <= touchedBottom; ++row)
            inkPixel (column, row);
    }

    void measureSegment (const Segment& seg, float cx, int& touchedTop, int& touchedBottom)
    {
        // The part of the segment within reach across, widened by the reach up and down.
        float t0 = 0.0f, t1 = 1.0f;
        if (std::abs (seg.dx) > 1.0e-6f)
        {
            // Finds the part of the segment whose x lies within cx ± reach. When dx is negative,
            // t0 comes out greater than t1, and the min and max below handle that.
            t0 = std::clamp ((cx - reach - seg.ax) / seg.dx, 0.0f, 1.0f);
            t1 = std::clamp ((cx + reach - seg.ax) / seg.dx, 0.0f, 1.0f);
        }
        const float y0 = seg.ay + t0 * seg.dy, y1 = seg.ay + t1 * seg.dy;
        const float top = std::min (y0, y1) - reach, bottom = std::max (y0, y1) + reach;
        // NaN is the only value that is not equal to itself, so a NaN top or bottom skips the
        // segment.
        if (! (top == top && bottom == bottom))
            return;

        // Takes the rows whose centre (row + 0.5) lies within top..bottom: a top of 3.2 gives
        // ceil(2.7) = 3, whose centre 3.5 is inside.
        const int rowTop = std::max (0, (int) std::ceil (top - 0.5f));
        const int rowBottom = std::min (height - 1, (int) std::floor (bottom - 0.5f));
        if (rowTop > rowBottom)
            return;
        touchedTop = std::min (touchedTop, rowTop);
        touchedBottom = std::max (touchedBottom, rowBottom);

        // The coordinates passed are relative to the segment's start, beginning at the first
        // touched row's centre.
        nearerRows (nearest.data() + rowTop, rowBottom - rowTop + 1, cx - seg.ax, (float) rowTop + 0.5f - seg.ay, seg);
    }

    void inkPixel (int column, int row)
    {
        auto& squared = nearest[(size_t) row];
        // Each layer's radius is at most the reach, so a pixel at or beyond it gets no ink.
        if (squared >= reach * reach)
        {
            squared = farAway;
            return;
        }
        const float distance = std::sqrt (squared);
        // The distance is reset here, before the blend, so the next column sees farAway in this
        // row.
        squared = farAway;

        auto* pixel = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (column, row));
        float a = pixel->getAlpha(), r = pixel->getRed(), g = pixel->getGreen(), b = pixel->getBlue();
        for (const auto& ink : inks)
        {
            // Coverage falls off over the pixel that the edge crosses.
            const float coverage = std::clamp (ink.radius - distance, 0.0f, 1.0f) * ink.alpha;
            if (coverage <= 0.0f)
                continue;
            const float keep = 1.0f - coverage;
            // Alpha is blended toward 255 with the same weight as the colour channels, so each
            // layer lays its colour over what lies below.
            a = 255.0f * coverage + a * keep;
            r = ink.red * coverage + r * keep;
            g = ink.green * coverage + g * keep;
            b = ink.blue * coverage + b * keep;
        }
        // Adding 0.5 rounds to the nearest value. Each channel is a weighted mix of values in
        // 0..255, so it stays in range.
        pixel->setARGB ((juce::uint8) (a + 0.5f), (juce::uint8) (r + 0.5f), (juce::uint8) (g + 0.5f),
                        (juce::uint8) (b + 0.5f));
    }
};
} // namespace

void paintLayeredStroke (juce::Image& image, const std::vector<juce::Point<float>>& points,
                         const StrokeLayer* layers, int layerCount)
{
    // Nothing is drawn for an invalid image, fewer than two points or no layers.
    if (! image.isValid() || points.size() < 2 || layers == nullptr || layerCount <= 0)
        return;

    jassert (image.getFormat() == juce::Image::ARGB);
    // Release builds also return here, since the pixels are read through PixelARGB.
    if (image.getFormat() != juce::Image::ARGB)
        return;

    const auto inks = makeInks (layers, layerCount);
    float reach = 0.0f;
    // The reach is the largest layer radius, so every pixel that any layer could touch gets
    // measured.
    for (const auto& ink : inks)
        reach = std::max (reach, ink.radius);
    const auto segments = makeSegments (points);

    const int width = image.getWidth(), height = image.getHeight();
    const float firstX = points.front().x, lastX = points.back().x;
    jassert (firstX <= lastX);
    if (! (std::isfinite (firstX) && std::isfinite (lastX)))
        return;

    // The columns are the line's x span widened by the reach and clipped to the image: a firstX of
    // 10.3 with a reach of 2 starts at column 8.
    const int columnStart = std::max (0, (int) std::floor (firstX - reach));
    const int columnEnd = std::min (width - 1, (int) std::ceil (lastX + reach));
    if (columnStart > columnEnd)
        return;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    StrokeColumns columns { segments, inks, pixels, reach, height,
                            std::vector<float> ((size_t) height, StrokeColumns::farAway) };
    for (int column = columnStart; column <= columnEnd; ++column)
        columns.paintColumn (column);
}
} // namespace qcui
