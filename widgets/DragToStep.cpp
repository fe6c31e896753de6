/*
 * Maps a press-and-drag onto whole positions of an attached parameter: press stores the start,
 * drag opens a single gesture once the pointer passes the click threshold, and release or the
 * destructor closes it.
 */
#include "widgets/DragToStep.h"

namespace qcui
{
DragToStep::~DragToStep()
{
    if (dragging)
        attachment.endGesture();
}

void DragToStep::press (int position)
{
    startPosition = position;
    dragging = false;
}

void DragToStep::drag (const juce::MouseEvent& e, int position, int count)
{
    if (! dragging)
    {
        if (e.getDistanceFromDragStart() < clickThreshold)
            return;
        dragging = true;
        attachment.beginGesture();
    }

    // Screen y grows downward, so right and up both add travel. Integer division truncates toward
    // zero: 48 px right from position 2 reaches 4, while 23 px either way stays at 2.
    const int travel = e.getDistanceFromDragStartX() - e.getDistanceFromDragStartY();
    const int reached = juce::jlimit (0, count - 1, startPosition + travel / pixelsPerStep);
    if (reached != position)
        attachment.setValueAsPartOfGesture ((float) reached);
}

bool DragToStep::release()
{
    if (! dragging)
        return false;
    attachment.endGesture();
    dragging = false;
    return true;
}
} // namespace qcui
