#pragma once

#include "engine/VoicingCurve.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qcui
{
// An invisible layer over the response screen's plot on which the comb's
// 48-band voicing curve is drawn with the mouse: one stroke from press to
// release, every point sending the whole curve; a double-click restores the
// flat curve as a stroke of its own.
class VoicingPad : public juce::Component,
                   public juce::SettableTooltipClient
{
public:
    VoicingPad();
    ~VoicingPad() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    std::function<VoicingCurve()> getCurve;
    std::function<void (const VoicingCurve&)> onCurveChanged;
    std::function<void()> onGestureStart, onGestureEnd;

private:
    void paintAt (juce::Point<float> position, bool first);
    // Closes a stroke whose release will never arrive here.
    void endStroke();

    VoicingCurve curve = makeFlatVoicingCurve();
    float lastPosition = 0.0f;
    float lastLevel = 1.0f;
    bool stroking = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoicingPad)
};
} // namespace qcui
