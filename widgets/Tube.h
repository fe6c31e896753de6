#pragma once

#include "widgets/SpecimenFrames.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace qcui
{
// The animated specimen tube: a creature swaying in green liquid, breathing bubbles,
// jolted by arcs when GENERATE is pressed. Driven by explicit ticks of the editor's
// clock (vertical blank, or the editor's timer as a fallback); takes no mouse input.
class Tube : public juce::Component
{
public:
    struct Bubble
    {
        float x, y;   // centre, tube coordinates
        float size;   // radius, px
        float speed;  // upward, px/s
        float phase;  // radians
        float wobble; // sideways sway factor
        float age;    // -1 while rising, else seconds since it reached the surface
    };

    Tube();
    ~Tube() override;

    // Installs a vertical-blank callback that ticks with the given clock (seconds).
    void animateOnVBlank (std::function<double()> timeSource);

    // One animation step at time t (seconds of the editor's clock).
    void tick (double t);

    void paint (juce::Graphics&) override;

    // GENERATE jolt strength d seconds after the press: 0..1, over 1.1 s.
    static float kickEnvelope (double d);
    static constexpr double kickSeconds = 1.1;
    static constexpr size_t maxBubbles = 91;

    // A jagged line from a to b: n segments, offsets up to q across the chord, largest mid-way.
    static juce::Path arcPath (juce::Point<float> a, juce::Point<float> b, int n, float q, juce::Random& random);

    juce::Rectangle<float> glassArea; // glass interior, parent coordinates

private:
    friend struct TubeTestAccess;

    // Frames come from the process-wide container; replaceable so the still-image path can be exercised.
    struct FrameSource
    {
        std::function<SpecimenInfo()> info;
        std::function<juce::Image (int, int, int)> scaledFrame;
    };

    juce::Rectangle<float> glass() const;
    juce::Rectangle<float> specimenRect (juce::Rectangle<float> g, double t) const;
    juce::Point<float> mouthPoint (juce::Rectangle<float> g) const;
    void addBubble (float x, float y, float size);
    float advanceClock (double t);
    void chooseFrame (int frameCount, double loopSeconds);
    void tubeVBlank (const std::function<double()>& timeSource);
    void drawSpecimen (juce::Graphics&, juce::Rectangle<float> g, float kick, juce::Random& random);
    void takePicture();
    void drawBubbles (juce::Graphics&, juce::Rectangle<float> g) const;
    void drawArc (juce::Graphics&, const juce::Path& path, float alpha) const;
    void drawGlass (juce::Graphics&, juce::Rectangle<float> g);
    // Bands of a few rows covering every pixel of frame `index` that is not fully
    // transparent, with a margin for the resampler's reach; found once per frame and size.
    const juce::RectangleList<int>& visibleBands (const juce::Image& frame, int index);

public:
    double now = 0.0; // time of the latest tick; read by the editor

private:
    double lastTickTime = -1.0;

public:
    double kickTime = -10.0; // time of the last GENERATE press; set by the editor

private:
    double nextBurstTime = 3.0;
    double breath = 0.0;
    std::vector<Bubble> bubbles;
    std::unique_ptr<juce::VBlankAttachment> vblank;
    int paintedFrame = -1;
    bool kickWasActive = false;
    juce::Image glassCache;
    float glassScale = 0.0f;
    juce::Rectangle<float> glassRect;
    std::vector<juce::Rectangle<int>> glassSpans; // the columns of the glass cache that are not clear

public:
    double lastVBlankTime = -10.0; // wall clock of the latest vertical blank; read by the editor

private:
    int frameIndex = 0;
    double framePhase = 0.0;
    double frameInterval = 0.0;
    juce::Random random;
    // What the latest repaint asked to show: paint draws this, whatever ticks came after.
    struct Picture
    {
        double time = 0.0;
        int frame = 0;
        std::vector<Bubble> bubbles;
        juce::int64 seed = 0;
        bool taken = false;
    };
    Picture picture;
    FrameSource frames;
    std::vector<juce::RectangleList<int>> frameBands; // per frame index; empty = not found yet
    juce::RectangleList<int> wholeFrame;              // the bands of a frame with no index of its own
    juce::Point<int> frameBoundsSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tube)
};
} // namespace qcui
