#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace qcui
{
// The drag rule of the panel's stepped controls (the key switch, the selector knobs): up or
// right steps up, one position every 24 px, counted from the press so a drag back returns
// exactly; a press that moves less than 4 px stays a click. The whole drag is one gesture.
class DragToStep
{
public:
    explicit DragToStep (juce::ParameterAttachment& attachmentToUse) : attachment (attachmentToUse) {}
    // A control closed mid-drag must not leave the host's gesture open.
    ~DragToStep();

    static constexpr int pixelsPerStep = 24;
    static constexpr int clickThreshold = 4;

    void press (int position);
    // Moves the parameter to the position this drag reaches, within 0 .. count - 1.
    void drag (const juce::MouseEvent& e, int position, int count);
    // True when the press was a drag, now ended; false when it was a click.
    bool release();

private:
    juce::ParameterAttachment& attachment;
    int startPosition = 0;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE (DragToStep)
};
} // namespace qcui
