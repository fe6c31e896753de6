#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qcui
{
// A labelled signed percentage on the screen glass (BEND, SPIRAL), bound to one
// host parameter: dragged up and down, with a dead zone that holds it at
// exactly 0 while a drag passes through the centre. Double-click sets 0.
class CrtValue : public juce::Component,
                 public juce::SettableTooltipClient
{
public:
    explicit CrtValue (const juce::String& labelText);
    ~CrtValue() override;

    // Binds the field to a parameter (not owned), or unbinds it with null; an
    // open drag on the old parameter ends first.
    void setParameter (juce::RangedAudioParameter* p);

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    // What the field reads, e.g. "BEND +35", "BEND -20" or "BEND 0".
    juce::String getDisplayText() const;

private:
    // Closes a drag whose release will never arrive here.
    void endDrag();

    juce::String label;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    float value = 0.0f;
    float dragValue = 0.0f;
    float lastY = 0.0f;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrtValue)
};
} // namespace qcui
