#include "editor/QuorvelCombEditor.h"
#include "editor/FreqTurningText.h"
#include "editor/PanelArtwork.h"
#include "editor/PanelFocus.h"
#include "editor/PanelLayout.h"
#include "editor/PanelTooltips.h"
#include "editor/RepaintAnchor.h"
#include "state/SideStateKeys.h"
#include "widgets/ImageResources.h"
#include "widgets/Palette.h"
#include "widgets/PixelAligned.h"

#include <cmath>

namespace
{
using qcui::Palette;

constexpr double minScale = 0.6;
constexpr double maxScale = 1.75;
constexpr int settleMilliseconds = 150;
constexpr int snapshotMilliseconds = 600;
constexpr float maxSnapshotScale = 4000.0f / (float) PanelLayout::designWidth;

juce::RangedAudioParameter& parameterRef (QuorvelCombProcessor& p, const char* id)
{
    auto* parameter = p.parameters.getParameter (id);
    jassert (parameter != nullptr);
    return *parameter;
}
} // namespace

double QuorvelCombEditor::clockNow() { return juce::Time::getMillisecondCounterHiRes() * 0.001; }

QuorvelCombEditor::QuorvelCombEditor (QuorvelCombProcessor& p)
    : juce::AudioProcessorEditor (p),
      processorRef (p),
      lookAndFeelHolder (qcui::sharedLookAndFeel()),
      outputKnob ({}, Palette::lfoColour, false, false),
      wildnessSwitch (parameterRef (p, "wildness")),
      lfoRateKnob ({}, Palette::lfoColour, false, false),
      clipSelector (parameterRef (p, "clip"), juce::StringArray { "OFF", "SOFT", "MID", "HARD" }, Palette::lfoColour),
      hvLed (Palette::alarmRed),
      armedLed (Palette::lfoColour)
{
    buildCombKnobs();
    wireControls();
    keepFocusOffControls (content);

    content.onPaint = [this] (juce::Graphics& g) { paintContent (g); };
    settleTimer.callback = [this] { settle(); };
    snapshotTimer.callback = [this] { takeSnapshot(); };

    content.addMouseListener (this, true);
    content.setOpaque (true);
    content.setCachedComponentImage (new RepaintAnchor (content));
    addAndMakeVisible (content);
    // Its paint covers its bounds (the content, a snapshot or a fill), so the host's window
    // behind it is not painted again.
    setOpaque (true);
    setWantsKeyboardFocus (true);
    content.setBounds (0, 0, PanelLayout::designWidth, PanelLayout::designHeight);

    layoutChildren();

    double scale = (double) processorRef.getUiProperty (qc::sidestate::uiScale, 1.0);
    if (! std::isfinite (scale)) // a damaged project: would open a window of no size
        scale = 1.0;
    setResizable (true, true);
    scale = scale < minScale ? minScale : juce::jmin (scale, maxScale);
    setResizeLimits (744, 434, 2170, 1265);
    if (auto* c = getConstrainer())
        c->setFixedAspectRatio ((double) PanelLayout::designWidth / (double) PanelLayout::designHeight);
    settingSize = true;
    setSize (juce::roundToInt (PanelLayout::designWidth * scale), juce::roundToInt (PanelLayout::designHeight * scale));
    settingSize = false;
    updateContentTransform();

    curveDisplay.setSettings (processorRef.getCombSettings (shownComb), curveSampleRate());
    refresh (clockNow());
    tube.animateOnVBlank ([] { return clockNow(); });

    if (! liveResizing)
        snapshotTimer.startTimer (snapshotMilliseconds);
    startTimerHz (30);
}

QuorvelCombEditor::~QuorvelCombEditor()
{
    settleTimer.stopTimer();
    snapshotTimer.stopTimer();
    content.removeMouseListener (this);
    stopTimer();

    // A drag or stroke cut short by the closing window never sees its mouse-up: end what
    // it opened, so the host is not left inside a gesture and the undo step is committed.
    sliderGuard.endOpenGestures();
    bendValue.setParameter (nullptr);
    spiralValue.setParameter (nullptr);
    endContinuousEdit();
    // The screen and the pad end their own drags as they go; that edit is closed already.
    lfoScreen.onGestureEnd = nullptr;
    voicingPad.onGestureEnd = nullptr;
}

void QuorvelCombEditor::buildCombKnobs()
{
    static const char* labels[8] { "FREQ", "FEEDBACK", "DAMPING", "DENSITY", "SPREAD", "STEREO", "DRIFT", "MIX" };
    for (size_t i = 0; i < combKnobs.size(); ++i)
    {
        combKnobs[i] = std::make_unique<qcui::CombKnob> (labels[i], Palette::phosphorGreen, i == 1, true);
        auto& knob = *combKnobs[i];
        knob.slider.setTooltip (PanelTooltips::combKnobs[i]);
        if (i == 0)
            knob.turning = [] (double hz)
            {
                const auto text = freqTurningText (hz);
                qcui::CombKnob::Turning turning;
                turning.valueSuffix = text.valueSuffix;
                turning.caption = text.caption;
                return turning;
            };
        knob.lockButton.onClick = [this, i]
        {
            processorRef.setLocked (perCombParameterId (shownCombIndex(), mainKnobIds[i]),
                                    combKnobs[i]->lockButton.getToggleState());
        };
        content.addAndMakeVisible (knob);
    }
}

void QuorvelCombEditor::resized()
{
    if (! settingSize && getWidth() > 0 && isShowing())
    {
        if (! liveResizing)
        {
            if (! snapshot.isValid())
                takeSnapshot();
            snapshotTimer.stopTimer();
            liveResizing = true;
            stopTimer();
            content.setVisible (false);
        }
        repaint();
        settleTimer.startTimer (settleMilliseconds);
        return;
    }

    updateContentTransform();
    // A hidden editor that has been on screen (a minimised host window) keeps the size it is
    // given; before it was ever shown, a size comes from the window being set up around it,
    // not from the user or the host.
    if (! settingSize && getWidth() > 0 && wasOnScreen)
        storeUiScale();
}

void QuorvelCombEditor::storeUiScale()
{
    processorRef.setUiProperty (qc::sidestate::uiScale, (double) ((float) getWidth() / (float) PanelLayout::designWidth));
}

void QuorvelCombEditor::settle()
{
    const auto mods = juce::ModifierKeys::getCurrentModifiersRealtime();
    if (mods.isLeftButtonDown() || mods.isRightButtonDown() || mods.isMiddleButtonDown())
        settleTimer.startTimer (settleMilliseconds);
    else
        finishLiveResize();
}

void QuorvelCombEditor::finishLiveResize()
{
    liveResizing = false;
    updateContentTransform();
    content.setVisible (true);
    startTimerHz (30);
    storeUiScale();
    repaint();
    snapshot = juce::Image();
    snapshotTimer.startTimer (snapshotMilliseconds);
}

void QuorvelCombEditor::updateContentTransform()
{
    content.setTransform (juce::AffineTransform::scale ((float) getWidth() / (float) PanelLayout::designWidth));
}

void QuorvelCombEditor::takeSnapshot()
{
    if (liveResizing || getWidth() <= 0)
        return;

    // The scale the content is shown at: a resize that takes the first picture has already
    // changed the width, but not yet the transform.
    const float contentScale = std::sqrt (std::abs (content.getTransform().getDeterminant()));
    const float scale = juce::jlimit (0.25f, maxSnapshotScale,
                                      juce::jmax (1.0f, juce::Component::getApproximateScaleFactorForComponent (this))
                                          * contentScale);
    takingSnapshot = true;
    snapshot = content.createComponentSnapshot (content.getLocalBounds(), true, scale);
    takingSnapshot = false;
}

void QuorvelCombEditor::mouseUp (const juce::MouseEvent&)
{
    if (! liveResizing)
        snapshotTimer.startTimer (snapshotMilliseconds);
}

void QuorvelCombEditor::paint (juce::Graphics& g)
{
    if (liveResizing && snapshot.isValid())
    {
        g.fillAll (Palette::panelBlack); // under any edge the stretched picture leaves partly clear
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        g.drawImage (snapshot, getLocalBounds().toFloat());
        return;
    }
    // Only what the scaled content leaves uncovered (a last fractional row or column).
    if (content.isVisible())
        g.excludeClipRegion ({ getWidth(), (int) ((float) getWidth() * PanelLayout::designHeight / PanelLayout::designWidth) });
    g.fillAll (Palette::panelBlack);
}

void QuorvelCombEditor::paintContent (juce::Graphics& g)
{
    wasOnScreen = wasOnScreen || isShowing();
    const float p = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! panelCache.isValid() || (std::abs (p - panelCacheScale) > 0.01f && ! takingSnapshot))
    {
        panelCacheScale = p;
        panelCache = juce::Image (juce::Image::RGB, juce::roundToInt (PanelLayout::designWidth * p),
                                  juce::roundToInt (PanelLayout::designHeight * p), false);
        juce::Graphics cg (panelCache);
        cg.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        const auto& background = qcui::backgroundImage();
        if (background.isValid())
            cg.drawImage (background, panelCache.getBounds().toFloat());
        else
            cg.fillAll (Palette::panelGrey);
        cg.addTransform (juce::AffineTransform::scale (p));
        paintPanel (cg);
    }

    // The screens cover their interiors: the panel behind them is not drawn.
    const auto excludeCovered = [&g] (const auto& screen)
    {
        if (screen.isVisible())
            for (const auto& area : screen.coveredArea())
                g.excludeClipRegion (area);
    };
    excludeCovered (curveDisplay);
    excludeCovered (lfoScreen);
    excludeCovered (envScreen);
    g.setOpacity (1.0f);
    if (std::abs (p - panelCacheScale) <= 0.01f)
    {
        // Made at this scale: copied pixel for pixel, never resampled.
        qcui::drawPixelAlignedTiles (g, panelCache, panelCacheScale);
    }
    else
    {
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        g.drawImage (panelCache, juce::Rectangle<float> (0.0f, 0.0f, (float) PanelLayout::designWidth,
                                                         (float) PanelLayout::designHeight));
    }
    // The page shown by the controls, so the labels never disagree with them.
    PanelArtwork::paintDynamic (g, shownComb, shownModPage == 1);
}

void QuorvelCombEditor::paintPanel (juce::Graphics& g) { PanelArtwork::paintStatic (g); }

double QuorvelCombEditor::curveSampleRate() const
{
    const double rate = processorRef.getSampleRate();
    return rate > 0.0 ? rate : 48000.0;
}

juce::RangedAudioParameter* QuorvelCombEditor::parameter (const juce::String& id) const
{
    return processorRef.parameters.getParameter (id);
}

juce::RangedAudioParameter* QuorvelCombEditor::combParameter (int comb, const juce::String& baseId) const
{
    return parameter (perCombParameterId (juce::jlimit (0, combCount - 1, comb), baseId));
}

float QuorvelCombEditor::rawValue (const juce::String& id) const
{
    if (auto* value = processorRef.parameters.getRawParameterValue (id))
        return value->load();
    return 0.0f;
}

float QuorvelCombEditor::combParameterValue (int comb, const juce::String& baseId) const
{
    return rawValue (perCombParameterId (juce::jlimit (0, combCount - 1, comb), baseId));
}
