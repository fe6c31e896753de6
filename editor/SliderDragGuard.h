#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

// Knows which of the editor's knobs are being dragged and on which parameter their
// attachment opened a host gesture, so a rebind can wait for the drag to end and a closing
// editor can end the gestures that its vanishing sliders never will.
class SliderDragGuard : private juce::Slider::Listener
{
public:
    SliderDragGuard() = default;
    ~SliderDragGuard() override;

    // Watches a slider; the parameter is the one its attachment is bound to (may be null).
    void watch (juce::Slider& slider, juce::RangedAudioParameter* parameter);
    void forget (juce::Slider& slider);
    // The slider's attachment now edits another parameter.
    void rebind (juce::Slider& slider, juce::RangedAudioParameter* parameter);

    bool isDragging (const juce::Slider& slider) const;
    bool anyDragging() const;

    // Ends the host gesture of every drag still open; the sliders stay watched.
    void endOpenGestures();

private:
    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    struct Watched
    {
        juce::RangedAudioParameter* parameter = nullptr;
        juce::RangedAudioParameter* draggedParameter = nullptr; // the gesture a drag opened
        bool dragging = false;
    };
    std::map<juce::Slider*, Watched> sliders;
};
