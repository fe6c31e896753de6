#pragma once

#include "engine/LfoShape.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qcui
{
// Colours of the orange LFO screen; nothing outside the LFO editor and its jack uses them.
inline const juce::Colour lfoScreenOrange { 0xffff9a2e };
inline const juce::Colour lfoScreenDark { 0xff140a04 };

// The small orange screen on which the user draws a comb's LFO waveform. It edits a
// private copy of the shape and hands every change to onShapeChanged; a drag is
// bracketed by onGestureStart / onGestureEnd so it becomes one undo step.
class LfoScreen : public juce::Component,
                  public juce::SettableTooltipClient
{
public:
    LfoScreen();
    ~LfoScreen() override;

    std::function<qc::LfoShape()> getShape;
    std::function<void (const qc::LfoShape&)> onShapeChanged;
    std::function<float()> getPhase;
    std::function<void()> onGestureStart;
    std::function<void()> onGestureEnd;

    qc::LfoShape shape;
    juce::String title;

    // Takes the stored shape (or the default one) without handing it back.
    void reloadShape();
    // Called at the display rate: repaints the playhead where it was and where it is now,
    // and nothing while the phase stands still.
    void repaintPlayhead();

    // Geometry, in local coordinates.
    juce::Rectangle<float> plotArea() const;
    juce::Point<float> toScreen (float u, float v) const;
    juce::Point<float> handlePosition (int segment) const;
    int pointAt (juce::Point<float> position) const;
    int handleAt (juce::Point<float> position) const;

    int getHoverPoint() const noexcept { return hoverPoint; }
    int getHoverHandle() const noexcept { return hoverHandle; }
    int getDragPoint() const noexcept { return dragPoint; }
    int getDragHandle() const noexcept { return dragHandle; }
    bool isGestureOpen() const noexcept { return gestureOpen; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    // The part of its bounds (parent coordinates) that its paint covers with opaque pixels.
    juce::RectangleList<int> coveredArea() const;

    // A drag cut short (the screen hidden or taken off the panel) still closes
    // its undo step.
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

private:
    // The glass (background, grid) and what lies over the trace (caption, scan lines,
    // vignette, sheen, frame) only change with the size, the pixel scale and the
    // caption; they are kept as images at the physical scale.
    struct Layers
    {
        juce::Image below, above;
        float scale = 0.0f;
        juce::Rectangle<int> bounds;
        juce::String title;
    };

    void updateLayers (float scale);
    // The column and dot of the playhead at a phase, with a pixel around them.
    juce::Rectangle<int> playheadArea (float phase) const;
    void drawGlass (juce::Graphics&) const;
    void drawOverGlass (juce::Graphics&) const;
    void paintPlayhead (juce::Graphics&, float phase) const;
    // The phase for the playhead, 0..1, or -1 for none.
    float publishedPhase() const;
    void takePhase (float phase);
    void paintDots (juce::Graphics&, bool dense) const;

    void notifyShapeChanged();
    void endDrag();
    bool plotIsUsable() const;
    juce::Point<float> toShape (juce::Point<float> screen) const;

    int hoverPoint = -1;
    int hoverHandle = -1;
    int dragPoint = -1;
    int dragHandle = -1;
    float dragStartCurve = 0.0f;
    bool gestureOpen = false;
    Layers layers;
    // The phase of the playhead shown (-1: none), taken once per tick, and where it stands.
    bool phaseTaken = false;
    float shownPhase = -1.0f;
    juce::Rectangle<int> shownPlayhead;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoScreen)
};
} // namespace qcui
