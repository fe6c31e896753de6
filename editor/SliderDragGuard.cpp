/*
 * Listens to the drag start and end of each watched slider and keeps, per slider, whether it is
 * being dragged and the parameter it was bound to when the drag began. The editor uses this to
 * hold off a rebind while a drag is open, and endOpenGestures uses the recorded parameters to
 * close host gestures the sliders will no longer end.
 */
#include <utility>
#include "editor/SliderDragGuard.h"

SliderDragGuard::~SliderDragGuard()
{
    // Every slider still in the map must outlive the guard, which is why the editor declares the
    // guard last.
    for (auto& entry : sliders)
        entry.first->removeListener (this);
}

void SliderDragGuard::watch (juce::Slider& slider, juce::RangedAudioParameter* parameter)
{
    // The listener is added only on the first watch; later calls just replace the parameter and
    // keep the drag state, which is why rebind can simply call watch.
    if (sliders.find (&slider) == sliders.end())
        slider.addListener (this);
    sliders[&slider].parameter = parameter;
}

void SliderDragGuard::forget (juce::Slider& slider)
{
    slider.removeListener (this);
    sliders.erase (&slider);
}

void SliderDragGuard::rebind (juce::Slider& slider, juce::RangedAudioParameter* parameter)
{
    watch (slider, parameter);
}

bool SliderDragGuard::isDragging (const juce::Slider& slider) const
{
    // The const_cast only matches the map's non-const key type; the lookup changes nothing.
    const auto found = sliders.find (const_cast<juce::Slider*> (&slider));
    return found != sliders.end() && found->second.dragging;
}

bool SliderDragGuard::anyDragging() const
{
    for (const auto& entry : sliders)
        if (entry.second.dragging)
            return true;
    return false;
}

void SliderDragGuard::endOpenGestures()
{
    for (auto& entry : sliders)
    {
        entry.second.dragging = false;
        // std::exchange clears the parameter before the gesture ends, so a second call ends
        // nothing twice; a slider with no bound parameter is skipped.
        if (auto* p = std::exchange (entry.second.draggedParameter, nullptr))
            p->endChangeGesture();
    }
}

void SliderDragGuard::sliderDragStarted (juce::Slider* slider)
{
    const auto found = sliders.find (slider);
    if (found != sliders.end())
    {
        found->second.dragging = true;
        // Snapshots the parameter at drag start, so a rebind during the drag still leaves the
        // gesture tied to the parameter it opened on.
        found->second.draggedParameter = found->second.parameter;
    }
}

void SliderDragGuard::sliderDragEnded (juce::Slider* slider)
{
    const auto found = sliders.find (slider);
    if (found != sliders.end())
    {
        found->second.dragging = false;
        // A normal drag end only clears the record, because the slider's attachment ends its own
        // gesture.
        found->second.draggedParameter = nullptr;
    }
}
