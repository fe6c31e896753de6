#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace qcui
{
// The panel's rotary knob: a photographed knob turned by an invisible slider, a
// value arc, a label that becomes a value pill while held, an optional caption and
// lock key, and up to two modulation rings (slot 0 LFO, slot 1 ENV) whose depths
// are changed by dragging the ring, by its menu or by dropping a jack on the knob.
class CombKnob : public juce::Component,
                 public juce::DragAndDropTarget,
                 public juce::Slider::Listener
{
public:
    struct Turning
    {
        juce::String valueSuffix; // after the value in the pill while held
        juce::String caption;     // replaces the caption while held
    };

    struct ModSlot
    {
        juce::RangedAudioParameter* depth = nullptr; // real value -1..1
        std::function<bool()> isBipolar;
        std::function<void (bool)> setBipolar;
    };

    class KnobSlider : public juce::Slider
    {
    public:
        std::function<bool (int, int)> excludeHit;

        bool hitTest (int x, int y) override;

        // A popup-menu press belongs to the knob's menu: it neither turns the
        // value nor starts the slider's drag gesture, nor do its drags.
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

        bool isHeld() const { return isMouseButtonDown() && ! popupPress; }

    private:
        bool popupPress = false;
    };

    // The knob square, shared by layout, painting and the ring test.
    struct Square
    {
        float top = 0.0f, side = 0.0f, r = 0.0f;
        juce::Point<float> centre;
        juce::Rectangle<float> area;
    };

    CombKnob (juce::String name, juce::Colour accent, bool bipolar, bool withLock);
    ~CombKnob() override;

    KnobSlider slider;
    juce::ToggleButton lockButton;
    std::function<Turning (double)> turning;
    bool showCaptions = true;

    void setModSlot (juce::RangedAudioParameter* depth, std::function<float()> liveValue, int slot);
    void setModBipolarCallbacks (std::function<bool()> isBipolar, std::function<void (bool)> setBipolar, int slot);
    bool isModSlotActive (int slot) const;

    Square getSquare() const;
    // 0 LFO ring, 1 ENV ring, -1 none, for a point in knob coordinates.
    int ringAt (juce::Point<float> position) const;
    float getDepth (int slot) const;
    int getHoverSlot() const noexcept { return hoverSlot; }
    int getRingDragSlot() const noexcept { return ringDragSlot; }

    // The ring menu, and what choosing its result id does.
    juce::PopupMenu buildModMenu() const;
    void modMenuChosen (int result);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

private:
    // The layers below and above the rings depend only on the value, the size and the
    // pixel scale; the refresh repaints knobs with live rings 30 times a second, so
    // they are kept as images at the physical scale and redrawn only when those move.
    struct Layers
    {
        juce::Image below, above;
        juce::Rectangle<int> area; // in physical pixels, relative to the knob's origin
        float angle = -1.0f, scale = 0.0f;
        juce::Rectangle<float> square;
    };

    void updateLayers (float valueAngle, float scale, const Square& s);
    void drawBelowRings (juce::Graphics& g, float valueAngle, const Square& s) const;
    void drawAboveRings (juce::Graphics& g, float valueAngle, const Square& s) const;
    void placeLayer (juce::Graphics& g, const juce::Image& layer) const;
    void paintModRing (juce::Graphics& g, int slot, const Square& s, float value) const;
    void paintTopBand (juce::Graphics& g, bool held);
    void paintCaption (juce::Graphics& g, const Square& s, bool held);

    bool hasDepth (int slot) const;
    void setDepth (int slot, float value);
    void showModMenu();
    bool anySlotActive() const;

    std::array<ModSlot, 2> modSlots;
    std::function<float()> liveValue;
    int hoverSlot = -1;
    int ringDragSlot = -1;
    float dragStartDepth = 0.0f;
    juce::String name;
    juce::Colour accent;
    bool bipolar;
    bool withLock;
    Layers layers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CombKnob)
};
} // namespace qcui
