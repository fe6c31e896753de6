#pragma once

#include "engine/CombSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace qcui
{
struct ScreenPlot;

// The "COMB RESPONSE" screen: the comb's magnitude response drawn on a green
// phosphor tube, with a title, three info lines, a grid, the voicing curve in
// DRAW mode, a sweep that draws a new curve over the old one, and a hazard plate
// while bypassed. Passive: the editor drives it through setSettings, setInfo,
// beginSweep and setTime, and the controls lying over it take the mouse.
class CrtScreen : public juce::Component
{
public:
    CrtScreen();

    // Marks the response for recomputation when the snapshot differs in any byte
    // or the rate moves by more than 0.5 Hz. No repaint.
    void setSettings (const CombSettings& newSettings, double newSampleRate);
    // Keeps the curve shown now as the old curve of a sweep starting now.
    void beginSweep();
    void setInfo (const juce::String& frequencyText, const juce::String& combText, const juce::String& mutationText);
    // Advances the display clock (seconds), recomputes when needed and repaints.
    void setTime (double seconds);

    void paint (juce::Graphics& g) override;
    // The part of its bounds (parent coordinates) that its paint covers with opaque pixels.
    juce::RectangleList<int> coveredArea() const;

    // Where a sweep stands `elapsed` seconds after it began: how much of the new
    // curve is drawn (0..1) and how strong the flash noise is (0..1).
    struct Sweep
    {
        float reveal = 1.0f;
        float flash = 0.0f;
    };
    static Sweep sweepAt (double elapsed) noexcept;

    bool bypassed = false;
    bool showVoicing = false;
    float infoRightInset = 0.0f;
    // Where the frequency line may begin (component x): the screen keys of the header row
    // lie left of it, so a long line shrinks and is cut rather than running under a key.
    float infoLeftInset = 0.0f;

private:
    friend struct CrtScreenTestAccess;

    struct TextStrip
    {
        juce::Image image;
        juce::Rectangle<float> area;
    };

    void computeResponse (double seconds);
    void buildBackground (float scale);
    void buildTextStrips (float scale);
    void buildCurveImage (float scale);
    // The curve's points from the first up to `reveal` (0..1) of the way across.
    std::vector<juce::Point<float>> responsePoints (const std::vector<float>& values, float reveal) const;
    // Paints a curve (area and stroke) into an image of the display drawn at `scale`.
    void strokeResponse (juce::Image& layer, float scale, const std::vector<float>& values, float reveal, float alpha) const;
    void paintVoicing (juce::Graphics& g, float flicker) const;
    void paintSweepBeam (juce::Graphics& g, float reveal) const;
    void paintFlashNoise (juce::Graphics& g, float flash) const;
    void paintBypassPlate (juce::Graphics& g) const;
    void paintScanBar (juce::Graphics& g) const;
    bool curveImageFits (float scale) const;
    // What changes from one display tick to the next while nothing else does: the strokes of
    // the flickering curve, the flickering texts and the scan bar where it was and where it is.
    // A tick that changes what the screen shows (bypass, DRAW, a sweep beginning or ending)
    // repaints it whole.
    void repaintMovingParts();
    // The faint fill below the curve, band by band in rows of cells: a cell is repainted once
    // the flicker has moved far enough from the levels it was last painted at to show.
    void repaintStaleFill (const ScreenPlot& plot, int band, juce::Rectangle<int> strokes, float flicker);
    void noteFillPainted (juce::Graphics& g, bool whole, float flicker);
    juce::Rectangle<int> fillCellArea (const ScreenPlot& plot, int band, int row) const;
    // Rebuilds the text strips for changed texts and repaints their old and new letters
    // (nothing before the first paint has built them).
    void restripChangedTexts();
    // The texts and insets the strips are drawn from (kept until a text changes).
    juce::String textKey();
    juce::Rectangle<int> scanBarArea() const;

    juce::Image baseImage, glassImage;
    float imageScale = 0.0f;
    int imageSize[2] {};

    TextStrip headerStrip, footerStrip, mutationStrip;
    // Where the flickering strips hold ink: all that their flicker repaints.
    juce::RectangleList<int> headerInk, mutationInk;
    juce::String headerKey;
    float headerScale = 0.0f;
    int headerSize[2] {};

    juce::Image curveImage;
    std::vector<float> curveValues;
    float curveScale = 0.0f;
    int curveSize[2] {};
    // A running sweep's curves: the old one stroked once when the sweep starts,
    // the new one afresh each frame. Both are released when the sweep ends.
    juce::Image oldCurveImage, sweepLayer;

    CombSettings settings;
    double sampleRate = 48000.0;
    std::vector<float> response;
    std::vector<float> oldResponse;
    double time = 0.0;
    double sweepStart = -10.0;
    bool dirty = true;

    juce::String frequencyLine, combLine, mutationLine;
    juce::Rectangle<int> shownScanBar;
    // What the last tick showed over the curve (bypass plate, voicing, sweep), one bit each.
    int shownLook = 0;
    bool wholeAsked = false;
    // The flash noise of a sweep is drawn from this tick's seed, so every paint of one tick
    // throws the same dashes.
    juce::int64 noiseSeed = 0;

    // What the pixels of one cell of the fill were painted with: the lowest and highest
    // flicker since they were last painted whole, and whether a whole repaint is asked.
    struct FillCell
    {
        float low = 0.0f, high = 2.0f;
        bool asked = false;
    };
    std::vector<FillCell> fillCells;
    int fillRows = 0;
    juce::String shownTextKey;
    float keyInsets[2] {};
    juce::Random random;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrtScreen)
};
} // namespace qcui
