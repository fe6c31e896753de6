#include "editor/PanelLayout.h"

namespace PanelLayout
{
const std::array<juce::Rectangle<int>, 36>& rows()
{
    static const std::array<juce::Rectangle<int>, 36> table {
        juce::Rectangle<int> { 180, 110, 565, 200 }, // 0 curve display and voicing pad
        { 318, 116, 78, 17 },   // 1 SAVE COMB
        { 402, 116, 78, 17 },   // 2 LOAD COMB
        { 486, 116, 52, 17 },   // 3 DRAW
        { 542, 116, 46, 17 },   // 4 FLAT
        { 663, 156, 70, 16 },   // 5 TAIL
        { 593, 136, 66, 16 },   // 6 BEND
        { 663, 136, 70, 16 },   // 7 SPIRAL
        { 955, 125, 140, 295 }, // 8 the tube's glass
        { 925, 92, 200, 362 },  // 9 tube
        { 86, 347, 768, 146 },  // 10 the eight comb knobs
        { 64, 519, 132, 132 },  // 11 wildness switch
        { 220, 520, 200, 156 }, // 12 modulation page area
        { 220, 538, 200, 66 },  // 13 LFO and envelope screens
        { 221, 625, 22, 22 },   // 14 LFO and ENV jacks
        { 244, 614, 60, 44 },   // 15 LFO-rate knob
        { 306, 619, 54, 34 },   // 16 SYNC
        { 366, 619, 54, 34 },   // 17 STR
        { 218, 515, 46, 21 },   // 18 LFO page button
        { 268, 515, 46, 21 },   // 19 ENV page button
        { 246, 618, 176, 46 },  // 20 the four ENV knobs
        { 443, 505, 202, 160 }, // 21 launch button
        { 477, 540, 137, 98 },  // 22 the launch key
        { 684, 530, 60, 36 },   // 23 UNDO
        { 684, 572, 60, 36 },   // 24 REDO
        { 684, 614, 60, 36 },   // 25 SAVE
        { 782, 557, 172, 67 },  // 26 LCD
        { 958, 520, 108, 113 }, // 27 CLIP selector
        { 966, 636, 92, 27 },   // 28 AUTO GAIN
        { 1082, 534, 96, 116 }, // 29 OUTPUT knob
        { 794, 152, 96, 140 },  // 30 the four disperser knobs
        { 796, 300, 44, 26 },   // 31 PRE
        { 844, 300, 44, 26 },   // 32 POST
        { 52, 158, 74, 138 },   // 33 comb panel
        { 50, 308, 78, 28 },    // 34 BYPASS
        { 60, 104, 58, 24 },    // 35 KBD
    };
    return table;
}

juce::Rectangle<int> row (int index) { return rows()[(size_t) juce::jlimit (0, 35, index)]; }

juce::Rectangle<float> glassArea() { return row (glassRow).toFloat(); }

juce::Rectangle<float> launchKeyArea()
{
    return row (launchKeyRow).toFloat() - row (launchRow).getPosition().toFloat();
}

juce::Rectangle<int> hvLedBounds() { return { 803, 88, 32, 32 }; }
juce::Rectangle<int> armedLedBounds() { return { 849, 88, 32, 32 }; }

std::vector<juce::Rectangle<int>> sliceRow (juce::Rectangle<int> area, int count, int maxSlice)
{
    std::vector<juce::Rectangle<int>> slices;
    const int slice = maxSlice > 0 ? maxSlice : area.getWidth() / juce::jmax (count, 1);
    int x = area.getX();
    int left = area.getWidth();
    for (int i = 0; i < count; ++i)
    {
        const int w = juce::jmin (left, slice);
        slices.push_back ({ x, area.getY(), w, area.getHeight() });
        x += w;
        left -= w;
    }
    return slices;
}

std::array<juce::Rectangle<int>, 4> quarters (juce::Rectangle<int> area)
{
    const int hw = area.getWidth() / 2;
    const int hh = area.getHeight() / 2;
    const int x = area.getX(), y = area.getY();
    return { juce::Rectangle<int> { x, y, hw, hh }, { x + hw, y, hw, hh }, { x, y + hh, hw, hh },
             { x + hw, y + hh, hw, hh } };
}

juce::Rectangle<float> disperserTitleArea()
{
    const auto r = row (disperserRow);
    return { (float) r.getX() - 6.0f, 140.0f, (float) r.getWidth() + 12.0f, 14.0f };
}

float frequencyLineLeft (bool drawMode)
{
    return (float) (row (drawMode ? flatRow : drawRow).getRight() + 6 - row (curveRow).getX());
}

juce::Rectangle<int> modPageRepaintArea() { return row (modPageRow).expanded (4); }
} // namespace PanelLayout
