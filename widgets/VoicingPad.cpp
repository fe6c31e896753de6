#include "widgets/VoicingPad.h"

#include "widgets/ScreenPlot.h"

#include <algorithm>
#include <cmath>

namespace qcui
{
namespace
{
constexpr int lastBand = voicingBandCount - 1;
// Levels this close to the bottom mean "mute the band".
constexpr float muteBelow = 0.03f;
} // namespace

VoicingPad::VoicingPad()
{
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
}

VoicingPad::~VoicingPad()
{
    endStroke();
}

void VoicingPad::endStroke()
{
    if (! stroking)
        return;
    stroking = false;
    if (onGestureEnd != nullptr)
        onGestureEnd();
}

void VoicingPad::mouseDown (const juce::MouseEvent& e)
{
    // Too small to hold a plot: no band or level can be read from the pointer.
    if (! ScreenPlot ((float) getWidth(), (float) getHeight()).isUsable())
        return;

    endStroke(); // a press that follows a lost release starts afresh
    if (getCurve != nullptr)
        curve = getCurve();
    stroking = true;
    if (onGestureStart != nullptr)
        onGestureStart();
    paintAt (e.position, true);
}

void VoicingPad::mouseDrag (const juce::MouseEvent& e)
{
    if (stroking)
        paintAt (e.position, false);
}

void VoicingPad::mouseUp (const juce::MouseEvent&)
{
    endStroke();
}

void VoicingPad::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! ScreenPlot ((float) getWidth(), (float) getHeight()).isUsable())
        return;

    endStroke();
    curve = makeFlatVoicingCurve();
    if (onGestureStart != nullptr)
        onGestureStart();
    if (onCurveChanged != nullptr)
        onCurveChanged (curve);
    if (onGestureEnd != nullptr)
        onGestureEnd();
}

void VoicingPad::visibilityChanged()
{
    if (! isVisible())
        endStroke();
}

void VoicingPad::parentHierarchyChanged()
{
    // Moved or taken off the panel mid-stroke: the release goes elsewhere.
    endStroke();
}

void VoicingPad::paintAt (juce::Point<float> position, bool first)
{
    const ScreenPlot plot ((float) getWidth(), (float) getHeight());
    if (! plot.isUsable() || ! std::isfinite (position.x) || ! std::isfinite (position.y))
        return;

    const float u = std::clamp ((position.x - plot.x) / plot.w, 0.0f, 1.0f) * (float) lastBand;
    float level = std::clamp ((plot.bottom - position.y) / (plot.bottom - plot.zeroDbY), 0.0f, 1.0f);
    if (level < muteBelow)
        level = 0.0f;

    const float startPosition = first ? u : lastPosition;
    const float startLevel = first ? level : lastLevel;

    const int from = std::clamp ((int) std::round (std::min (u, startPosition)), 0, lastBand);
    const int to = std::clamp ((int) std::round (std::max (u, startPosition)), 0, lastBand);
    const bool still = std::abs (u - startPosition) < 0.0001f;
    for (int k = from; k <= to; ++k)
    {
        // A fast drag fills every band it skipped with a straight line.
        const float along = still ? 1.0f : std::clamp (((float) k - startPosition) / (u - startPosition), 0.0f, 1.0f);
        curve[(size_t) k] = still ? level : std::clamp (startLevel + along * (level - startLevel), 0.0f, 1.0f);
    }

    lastPosition = u;
    lastLevel = level;

    if (onCurveChanged != nullptr)
        onCurveChanged (curve);
}
} // namespace qcui
