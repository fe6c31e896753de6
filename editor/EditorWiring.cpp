#include "editor/PanelLayout.h"
#include "editor/PanelTooltips.h"
#include "editor/QuorvelCombEditor.h"
#include "widgets/Palette.h"

namespace
{
void makeLitKey (juce::TextButton& button)
{
    button.setClickingTogglesState (false);
    button.getProperties().set ("lit", true);
}

void hideCaptions (qcui::CombKnob& knob)
{
    knob.showCaptions = false;
    knob.resized();
    knob.repaint();
}
} // namespace

// Creates the controls after the comb knobs, gives them their tooltips and callbacks and
// adds them in their z-order, later ones on top.
void QuorvelCombEditor::wireControls()
{
    using qcui::Palette;
    auto& tree = processorRef.parameters;

    outputAttachment = std::make_unique<SliderAttachment> (tree, "output", outputKnob.slider);
    sliderGuard.watch (outputKnob.slider, parameter ("output"));
    outputKnob.slider.setTooltip (PanelTooltips::output);
    content.addAndMakeVisible (outputKnob);
    clipSelector.setTooltip (PanelTooltips::clip);
    content.addAndMakeVisible (clipSelector);

    autoGainButton.setClickingTogglesState (true);
    autoGainAttachment = std::make_unique<ButtonAttachment> (tree, "autogain", autoGainButton);
    autoGainButton.setTooltip (PanelTooltips::autoGain);
    content.addAndMakeVisible (autoGainButton);
    bypassButton.setClickingTogglesState (true);
    bypassButton.getProperties().set ("red", true);
    bypassAttachment = std::make_unique<ButtonAttachment> (tree, "bypass", bypassButton);
    bypassButton.setTooltip (PanelTooltips::bypass);
    content.addAndMakeVisible (bypassButton);
    kbdButton.setClickingTogglesState (true);
    kbdButton.setTooltip (PanelTooltips::kbd);
    content.addAndMakeVisible (kbdButton);

    combPanel.onSelectComb = [this] (int comb)
    {
        processorRef.setSelectedComb (comb);
        showComb (comb);
    };
    combPanel.onToggleComb = [this] (int comb) { processorRef.setCombOn (comb, ! processorRef.isCombOn (comb)); };
    content.addAndMakeVisible (combPanel);

    static const char* disperserLabels[4] { "AMOUNT", "FREQ", "SPREAD", "ZAP" };
    for (size_t i = 0; i < disperserKnobs.size(); ++i)
    {
        disperserKnobs[i] = std::make_unique<qcui::CombKnob> (disperserLabels[i], Palette::disperserViolet, false, false);
        disperserKnobs[i]->slider.setTooltip (PanelTooltips::disperserKnobs[i]);
        content.addAndMakeVisible (*disperserKnobs[i]);
    }

    for (auto* button : { &preButton, &postButton })
    {
        makeLitKey (*button);
        content.addAndMakeVisible (*button);
    }
    preButton.onClick = [this]
    {
        if (dispPostAttachment != nullptr)
            dispPostAttachment->setValueAsCompleteGesture (0.0f);
    };
    postButton.onClick = [this]
    {
        if (dispPostAttachment != nullptr)
            dispPostAttachment->setValueAsCompleteGesture (1.0f);
    };
    preButton.setTooltip (PanelTooltips::pre);
    postButton.setTooltip (PanelTooltips::post);

    lfoScreen.getShape = [this] { return processorRef.getLfoShape (juce::jmax (shownComb, 0)); };
    lfoScreen.onShapeChanged = [this] (const qc::LfoShape& shape)
    { processorRef.setLfoShape (juce::jmax (shownComb, 0), shape); };
    lfoScreen.getPhase = [this] { return processorRef.lfoPhase[(size_t) juce::jmax (shownComb, 0)].load(); };
    lfoScreen.onGestureStart = [this] { beginContinuousEdit(); };
    lfoScreen.onGestureEnd = [this] { endContinuousEdit(); };
    content.addAndMakeVisible (lfoScreen);
    content.addAndMakeVisible (lfoJack);

    lfoRateKnob.slider.setTooltip (PanelTooltips::lfoRate);
    hideCaptions (lfoRateKnob);
    sliderGuard.watch (lfoRateKnob.slider, nullptr);
    content.addAndMakeVisible (lfoRateKnob);
    syncButton.setClickingTogglesState (true);
    syncButton.setTooltip (PanelTooltips::sync);
    content.addAndMakeVisible (syncButton);
    strButton.setTooltip (PanelTooltips::str);
    strButton.onClick = [this] { stepParameterCycle (perCombParameterId (juce::jmax (shownComb, 0), "lfoType"), 3, true); };
    content.addAndMakeVisible (strButton);

    envScreen.getLevel = [this] { return processorRef.envLevel[(size_t) juce::jmax (shownComb, 0)].load(); };
    envScreen.getStage = [this] { return processorRef.envStage[(size_t) juce::jmax (shownComb, 0)].load(); };
    envScreen.hasMidi = [this] { return processorRef.currentNote.load() >= 0; };
    content.addChildComponent (envScreen);
    content.addChildComponent (envJack);

    for (size_t i = 0; i < envKnobs.size(); ++i)
    {
        envKnobs[i] = std::make_unique<qcui::CombKnob> (juce::String(), Palette::envColour, false, false);
        hideCaptions (*envKnobs[i]);
        envKnobs[i]->slider.setTooltip (PanelTooltips::envKnobs[i]);
        content.addChildComponent (*envKnobs[i]);
    }

    for (auto* button : { &lfoPageButton, &envPageButton })
    {
        makeLitKey (*button);
        content.addAndMakeVisible (*button);
    }
    lfoPageButton.setTooltip (PanelTooltips::lfoPage);
    envPageButton.setTooltip (PanelTooltips::envPage);
    lfoPageButton.onClick = [this] { setModPage (0); };
    envPageButton.onClick = [this] { setModPage (1); };

    showComb (processorRef.getSelectedComb());
    // The stored page is shown, not stored again: opening a window changes no state.
    showModPage (isEnvPageStored() ? 1 : 0);

    content.addAndMakeVisible (curveDisplay);
    saveCombButton.setTooltip (PanelTooltips::saveComb);
    saveCombButton.onClick = [this] { askSaveCombName(); };
    loadCombButton.setTooltip (PanelTooltips::loadComb);
    loadCombButton.onClick = [this] { showCombMenu(); };
    content.addChildComponent (voicingPad);
    voicingPad.setTooltip (PanelTooltips::voicingPad);
    voicingPad.getCurve = [this] { return processorRef.getVoicing (juce::jmax (shownComb, 0)); };
    voicingPad.onGestureStart = [this] { beginContinuousEdit(); };
    voicingPad.onCurveChanged = [this] (const VoicingCurve& curve)
    { processorRef.setVoicing (juce::jmax (shownComb, 0), curve); };
    voicingPad.onGestureEnd = [this] { endContinuousEdit(); };
    drawButton.setTooltip (PanelTooltips::draw);
    drawButton.onClick = [this] { setDrawMode (! drawMode); };
    flatButton.setTooltip (PanelTooltips::flat);
    flatButton.onClick = [this] { processorRef.setVoicing (juce::jmax (shownComb, 0), makeFlatVoicingCurve()); };
    content.addAndMakeVisible (drawButton);
    content.addChildComponent (flatButton);
    content.addAndMakeVisible (saveCombButton);
    content.addAndMakeVisible (loadCombButton);
    bendValue.setTooltip (PanelTooltips::bend);
    spiralValue.setTooltip (PanelTooltips::spiral);
    content.addAndMakeVisible (bendValue);
    content.addAndMakeVisible (spiralValue);
    tailButton.setTooltip (PanelTooltips::tail);
    tailButton.onClick = [this] { stepParameterCycle ("tail", 3, false); };
    content.addAndMakeVisible (tailButton);

    curveDisplay.infoRightInset = 148.0f;
    curveDisplay.infoLeftInset = PanelLayout::frequencyLineLeft (false);
    tube.glassArea = PanelLayout::glassArea();
    content.addAndMakeVisible (tube);
    content.addAndMakeVisible (wildnessSwitch);

    launchButton.keyArea = PanelLayout::launchKeyArea();
    launchButton.onLaunch = [this] { generateShownComb(); };
    launchButton.setTooltip (PanelTooltips::launch);
    content.addAndMakeVisible (launchButton);

    undoButton.setTooltip (PanelTooltips::undo);
    redoButton.setTooltip (PanelTooltips::redo);
    savePresetButton.setTooltip (PanelTooltips::savePreset);
    undoButton.onClick = [this] { undoRedo (false); };
    redoButton.onClick = [this] { undoRedo (true); };
    savePresetButton.onClick = [this] { askSaveName(); };
    content.addAndMakeVisible (undoButton);
    content.addAndMakeVisible (redoButton);
    content.addAndMakeVisible (savePresetButton);

    lcd.onClick = [this] { showPresetMenu(); };
    lcd.onPrev = [this] { stepPreset (-1); };
    lcd.onNext = [this] { stepPreset (+1); };
    lcd.setTooltip (PanelTooltips::lcd);
    content.addAndMakeVisible (lcd);
    for (auto* led : { &hvLed, &armedLed })
    {
        led->setInterceptsMouseClicks (false, false);
        content.addAndMakeVisible (*led);
    }

    // Controls that change only when touched keep their last picture, so a whole-window
    // repaint (uncovering, rescaling) blits them instead of drawing every key again.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &combPanel, &wildnessSwitch, &clipSelector, &lcd, &autoGainButton, &bypassButton, &kbdButton,
             &preButton, &postButton, &syncButton, &strButton, &lfoPageButton, &envPageButton, &undoButton,
             &redoButton, &savePresetButton })
        c->setBufferedToImage (true);
}
