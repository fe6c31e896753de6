/*
 * Builds the covered area from two crossing rectangles: one is inset by the corner across and the
 * rim down, the other the reverse.
 */
#include "widgets/RoundedInterior.h"

namespace qcui
{
juce::RectangleList<int> roundedInterior (juce::Rectangle<int> bounds, int cornerSize)
{
    constexpr int rim = 2;
    juce::RectangleList<int> covered;
    const int corner = juce::jmax (cornerSize, rim);
    covered.addWithoutMerging (bounds.reduced (corner, rim));
    covered.addWithoutMerging (bounds.reduced (rim, corner));
    covered.consolidate();
    return covered;
}
} // namespace qcui
