#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

// Where everything sits on the panel, in pixels of the fixed design space. The editor
// never moves a control: it scales the whole content view instead.
namespace PanelLayout
{
constexpr int designWidth = 1240;
constexpr int designHeight = 723;

// The layout table, rows 0..35 (see the comments for what each row holds).
const std::array<juce::Rectangle<int>, 36>& rows();
juce::Rectangle<int> row (int index);

// The tube's glass (row 8) and the launch key (row 22) are float rectangles.
juce::Rectangle<float> glassArea();
// The launch key in the launch button's own coordinates: row 22 less the origin of row 21.
juce::Rectangle<float> launchKeyArea();

juce::Rectangle<int> hvLedBounds();
juce::Rectangle<int> armedLedBounds();

// A row cut left to right into count slices of min(left, maxSlice) each (integer division
// of the width by count when maxSlice is 0).
std::vector<juce::Rectangle<int>> sliceRow (juce::Rectangle<int> area, int count, int maxSlice);

// The four disperser knobs: AMOUNT, FREQ (top), SPREAD, ZAP (bottom).
std::array<juce::Rectangle<int>, 4> quarters (juce::Rectangle<int> area);

// "DISPERSER n" above the disperser knobs; repainted when the comb changes.
juce::Rectangle<float> disperserTitleArea();

// The modulation page's area grown by 4 px: repainted when the page changes.
juce::Rectangle<int> modPageRepaintArea();

// Where the curve display's frequency line may begin, in the display's own coordinates: 6 px
// right of the last screen key in its header row (FLAT in DRAW mode, else DRAW).
float frequencyLineLeft (bool drawMode);

// Named rows.
enum Row
{
    curveRow = 0, saveCombRow, loadCombRow, drawRow, flatRow, tailRow, bendRow, spiralRow,
    glassRow, tubeRow, combKnobRow, wildnessRow, modPageRow, modScreenRow, jackRow, lfoRateRow,
    syncRow, strRow, lfoPageRow, envPageRow, envKnobRow, launchRow, launchKeyRow, undoRow,
    redoRow, savePresetRow, lcdRow, clipRow, autoGainRow, outputRow, disperserRow, preRow,
    postRow, combPanelRow, bypassRow, kbdRow
};
} // namespace PanelLayout
