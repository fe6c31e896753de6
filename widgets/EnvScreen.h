#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>

namespace qcui
{
// Screen colour of the envelope editor's background corners.
inline const juce::Colour envScreenDark { 0xff03121a };

// Small cyan CRT that draws a comb's ADSR envelope and edits its four parameters
// by dragging the peak (attack), the knee (decay, sustain) and the end (release).
// It keeps no model: it reads and writes the parameters inside host gestures.
class EnvScreen : public juce::Component,
                  public juce::SettableTooltipClient
{
public:
    EnvScreen();
    ~EnvScreen() override;

    std::function<float()> getLevel; // envelope level 0..1 of the comb on show
    std::function<int()> getStage;   // 0 idle, 1 attack, 2 decay, 3 sustain, 4 release
    std::function<bool()> hasMidi;   // false until a note has arrived

    // Attack, decay, sustain, release; any may be null (reads as 0, never written).
    void setParameters (juce::RangedAudioParameter* attack, juce::RangedAudioParameter* decay,
                        juce::RangedAudioParameter* sustain, juce::RangedAudioParameter* release);

    // Called at the display rate: repaints the whole screen when the envelope or the caption
    // changed (automation, undo, the first note), only the marker's old and new places when
    // just the marker moved, and nothing when the picture is unchanged.
    void repaintChanges();

    // The parameter's text in capitals without blanks; empty for a null slot.
    juce::String valueText (int index) const;

    struct Points
    {
        juce::Point<float> start, peak, knee, sustainEnd, end;
    };

    enum Handle
    {
        none = -1,
        peakHandle = 0,
        kneeHandle = 1,
        endHandle = 2
    };

    juce::Rectangle<float> plotArea() const;
    Points envelopePoints() const;
    // The nearest handle less than 9 px away (ties to the earlier one), or -1.
    int handleAt (juce::Point<float> position) const;

    struct Caption
    {
        juce::String text;
        juce::Colour colour;
    };
    Caption caption() const;

    // Where the live marker stands, from the published stage and level; nothing when none is drawn.
    std::optional<float> markerX() const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    // The part of its bounds (parent coordinates) that its paint covers with opaque pixels.
    juce::RectangleList<int> coveredArea() const;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    static constexpr float handleRadius = 9.0f;

private:
    float valueOf (int index) const;
    void write (int index, float normalised);
    // Closes the gestures of an open drag (mouse-up, or the screen going away mid-drag).
    void endDrag();

    template <typename Fn>
    static void forEachParameterOf (int handle, Fn&& fn)
    {
        if (handle == peakHandle)
            fn (0);
        else if (handle == kneeHandle)
        {
            fn (1);
            fn (2);
        }
        else if (handle == endHandle)
            fn (3);
    }

    std::array<juce::RangedAudioParameter*, 4> parameters {};
    int hoverHandle = -1;
    int dragHandle = -1;
    std::array<float, 4> startValues {};

    // What the last repaint request showed: the four values, whether a note has arrived,
    // and where the marker stood.
    struct Shown
    {
        std::array<float, 4> values { -1.0f, -1.0f, -1.0f, -1.0f };
        bool midi = false;
        std::optional<juce::Point<float>> marker;
        bool operator== (const Shown& o) const { return values == o.values && midi == o.midi && marker == o.marker; }
    };
    Shown shown;
    bool shownTaken = false;
    Shown currentPicture() const;
    juce::Rectangle<int> markerArea (juce::Point<float> marker) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvScreen)
};
} // namespace qcui
