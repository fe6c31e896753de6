/*
 * Finds the parts of an image layer that hold visible pixels and maps them to component
 * rectangles. inkedRows scans every pixel once, recording for each column the span of rows with
 * non-zero alpha; inkAreas then walks the columns left to right, merges columns separated by at
 * most joinGap empty ones into runs, and scales each run's columns and the union of its row spans
 * from layer pixels into the target area.
 */
#include "widgets/InkAreas.h"

#include <vector>

namespace qcui
{
namespace
{
// First and last inked row of each column, or -1 where the column is empty.
std::vector<juce::Range<int>> inkedRows (const juce::Image& layer)
{
    const juce::Image::BitmapData data (layer, juce::Image::BitmapData::readOnly);
    std::vector<juce::Range<int>> columns ((size_t) layer.getWidth(), juce::Range<int> (-1, -1));
    // ARGB pixels are read straight from the alpha byte; other formats go through getPixelColour.
    const bool argb = layer.getFormat() == juce::Image::ARGB;
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            if (argb ? data.getPixelPointer (x, y)[juce::PixelARGB::indexA] != 0 : data.getPixelColour (x, y).getAlpha() != 0)
            {
                auto& c = columns[(size_t) x];
                // The first hit sets the span, later hits widen it, giving first row to last row
                // plus one.
                c = c.getStart() < 0 ? juce::Range<int> (y, y + 1) : c.getUnionWith (juce::Range<int> (y, y + 1));
            }
    return columns;
}
} // namespace

juce::RectangleList<int> inkAreas (const juce::Image& layer, juce::Rectangle<float> area, float scale, int joinGap)
{
    juce::RectangleList<int> areas;
    if (! layer.isValid() || ! (scale > 0.0f))
        return areas;

    const auto columns = inkedRows (layer);
    // Per-axis factors from layer pixels to area coordinates.
    const float toX = area.getWidth() / (float) layer.getWidth(), toY = area.getHeight() / (float) layer.getHeight();
    const auto addRun = [&] (int first, int end, juce::Range<int> rows)
    {
        areas.addWithoutMerging (juce::Rectangle<float> (area.getX() + (float) first * toX, area.getY() + (float) rows.getStart() * toY,
                                                         (float) (end - first) * toX, (float) rows.getLength() * toY)
                                     .getSmallestIntegerContainer()
                                     .expanded (1));
    };

    int first = -1, end = -1;
    juce::Range<int> rows;
    for (int x = 0; x < (int) columns.size(); ++x)
    {
        const auto c = columns[(size_t) x];
        if (c.getStart() < 0)
            continue;
        // x - end counts the empty columns between: with joinGap 8, inked columns 10 and 18 stay
        // one run (7 empty), while 10 and 20 split (9 empty).
        if (first >= 0 && x - end > joinGap)
        {
            addRun (first, end, rows);
            first = -1;
        }
        rows = first < 0 ? c : rows.getUnionWith (c);
        first = first < 0 ? x : first;
        end = x + 1;
    }
    // Flushes the last open run.
    if (first >= 0)
        addRun (first, end, rows);
    return areas;
}
} // namespace qcui
