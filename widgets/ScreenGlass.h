#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qcui
{
// The glass over the LFO and envelope screens: scan lines every 3 px, a vignette towards
// the corners, a faint sheen on the upper part and the dark bezel line. `bounds` are the
// screen's local bounds (origin 0, 0).
void drawScreenGlass (juce::Graphics& g, juce::Rectangle<float> bounds);

// Asked with every small repaint of a moving marker. The renderer covers the last column of the
// area it repaints a shade less where a curve runs out of it (a level per curve, so four for
// the trace's fill and strokes); with the screen's own last column in that area, the shade
// falls on the bezel, where no curve runs.
void repaintLastColumn (juce::Component& screen);
} // namespace qcui
