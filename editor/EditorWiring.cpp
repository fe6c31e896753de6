/*
 * Builds the editor's controls: it creates the disperser and envelope knobs, then sets tooltips,
 * click actions, parameter attachments and callbacks, and adds each control to the content view.
 * wireControls fixes the order. The knobs must exist before showComb binds them, and children
 * added later sit on top. Small helpers keep the wiring tables short: wireClicks pairs a tooltip
 * with an action, addVisible adds children in order, and makeLitKey turns a button into a key
 * whose lit state only code sets.
 */
#include "editor/PanelLayout.h"
#include "editor/PanelTooltips.h"
#include "editor/QuorvelCombEditor.h"
#include "widgets/Palette.h"

#include <functional>
#include <initializer_list>

namespace
{
void makeLitKey (juce::TextButton& button)
{
    // Clicking never toggles the key itself. Its state comes from code, such as showModPage or the
    // dispPost attachment.
    button.setClickingTogglesState (false);
    button.getProperties().set ("lit", true);
}

void hideCaptions (qcui::CombKnob& knob)
{
    knob.showCaptions = false;
    // resized() lays the knob out again without its caption space.
    knob.resized();
    knob.repaint();
}

// A control that does one thing when clicked: its tooltip and its action.
struct ClickWiring
{
    juce::SettableTooltipClient& control;
    // onClick is held by reference so that the assignment in wireClicks lands in the control's own
    // member. The wiring list itself lives only for that call.
    std::function<void()>& onClick;
    const char* tooltip;
    std::function<void()> action;
};

void wireClicks (std::initializer_list<ClickWiring> wirings)
{
    for (const auto& w : wirings)
    {
        w.control.setTooltip (w.tooltip);
        w.onClick = w.action;
    }
}

void addVisible (juce::Component& parent, std::initializer_list<juce::Component*> children)
{
    for (auto* child : children)
        parent.addAndMakeVisible (child);
}
} // namespace

// Creates the controls after the comb knobs, gives them their tooltips and callbacks and
// adds them in their z-order, later ones on top.
void QuorvelCombEditor::wireControls()
{
    wireOutputSection();

    combPanel.onSelectComb = [this] (int comb)
    {
        // The choice is stored in the processor before it is shown, so the next refresh finds the
        // same comb and leaves it.
        processorRef.setSelectedComb (comb);
        showComb (comb);
    };
    combPanel.onToggleComb = [this] (int comb) { processorRef.setCombOn (comb, ! processorRef.isCombOn (comb)); };
    content.addAndMakeVisible (combPanel);

    wireDisperser();
    wireLfoPage();
    wireEnvPage();
    wirePageKeys();

    // This must follow wireDisperser and wireEnvPage, because showComb binds the knobs those two
    // create.
    showComb (processorRef.getSelectedComb());
    // The stored page is shown, not stored again: opening a window changes no state.
    showModPage (isEnvPageStored() ? 1 : 0);

    wireCurveDisplay();
    wireGenerator();
    wirePresetSection();
    bufferStillControls();
}

void QuorvelCombEditor::wireOutputSection()
{
    auto& tree = processorRef.parameters;
    outputAttachment = std::make_unique<SliderAttachment> (tree, "output", outputKnob.slider);
    // The guard watches the output knob from the start, since this attachment is never rebound.
    sliderGuard.watch (outputKnob.slider, parameter ("output"));
    outputKnob.slider.setTooltip (PanelTooltips::output);
    clipSelector.setTooltip (PanelTooltips::clip);

    // Auto-gain and bypass are bound once here. The keytrack key's attachment is per comb and is
    // made in showComb.
    for (auto* key : { &autoGainButton, &bypassButton, &kbdButton })
        key->setClickingTogglesState (true);
    bypassButton.getProperties().set ("red", true);
    autoGainAttachment = std::make_unique<ButtonAttachment> (tree, "autogain", autoGainButton);
    bypassAttachment = std::make_unique<ButtonAttachment> (tree, "bypass", bypassButton);
    autoGainButton.setTooltip (PanelTooltips::autoGain);
    bypassButton.setTooltip (PanelTooltips::bypass);
    kbdButton.setTooltip (PanelTooltips::kbd);
    addVisible (content, { &outputKnob, &clipSelector, &autoGainButton, &bypassButton, &kbdButton });
}

void QuorvelCombEditor::wireDisperser()
{
    static const char* disperserLabels[4] { "AMOUNT", "FREQ", "SPREAD", "ZAP" };
    for (size_t i = 0; i < disperserKnobs.size(); ++i)
    {
        disperserKnobs[i] = std::make_unique<qcui::CombKnob> (disperserLabels[i], qcui::Palette::disperserViolet, false, false);
        disperserKnobs[i]->slider.setTooltip (PanelTooltips::disperserKnobs[i]);
        content.addAndMakeVisible (*disperserKnobs[i]);
    }

    // 0 selects pre and 1 selects post, matching the 0.5 threshold in showComb's callback. With no
    // dispPost attachment, the click does nothing.
    const auto choosePosition = [this] (float post)
    {
        if (dispPostAttachment != nullptr)
            dispPostAttachment->setValueAsCompleteGesture (post);
    };
    wireClicks ({ { preButton, preButton.onClick, PanelTooltips::pre, [choosePosition] { choosePosition (0.0f); } },
                  { postButton, postButton.onClick, PanelTooltips::post, [choosePosition] { choosePosition (1.0f); } } });
    for (auto* button : { &preButton, &postButton })
        makeLitKey (*button);
    addVisible (content, { &preButton, &postButton });
}

void QuorvelCombEditor::wireLfoPage()
{
    lfoScreen.getShape = [this] { return processorRef.getLfoShape (shownCombIndex()); };
    lfoScreen.onShapeChanged = [this] (const qc::LfoShape& shape) { processorRef.setLfoShape (shownCombIndex(), shape); };
    lfoScreen.getPhase = [this] { return processorRef.lfoPhase[(size_t) shownCombIndex()].load(); };
    lfoScreen.onGestureStart = [this] { beginContinuousEdit(); };
    lfoScreen.onGestureEnd = [this] { endContinuousEdit(); };

    lfoRateKnob.slider.setTooltip (PanelTooltips::lfoRate);
    hideCaptions (lfoRateKnob);
    // The rate knob starts watched with no parameter. bindLfoRateKnob gives it one through
    // bindSlider.
    sliderGuard.watch (lfoRateKnob.slider, nullptr);
    // SYNC flipped during a drag of the rate knob: the knob follows it once the drag ends.
    lfoRateKnob.slider.onDragEnd = [this] { bindLfoRateKnob(); };
    syncButton.setClickingTogglesState (true);
    syncButton.setTooltip (PanelTooltips::sync);
    wireClicks ({ { strButton, strButton.onClick, PanelTooltips::str,
                    [this] { stepParameterCycle (perCombParameterId (shownCombIndex(), "lfoType"), 3, true); } } });
    addVisible (content, { &lfoScreen, &lfoJack, &lfoRateKnob, &syncButton, &strButton });
}

void QuorvelCombEditor::wireEnvPage()
{
    // These callbacks read the shown comb's live atomics on each call, so they follow comb changes
    // without rebinding.
    envScreen.getLevel = [this] { return processorRef.envLevel[(size_t) shownCombIndex()].load(); };
    envScreen.getStage = [this] { return processorRef.envStage[(size_t) shownCombIndex()].load(); };
    envScreen.hasMidi = [this] { return processorRef.currentNote.load() >= 0; };
    // addChildComponent leaves the envelope page hidden until showModPage makes it visible.
    content.addChildComponent (envScreen);
    content.addChildComponent (envJack);

    for (size_t i = 0; i < envKnobs.size(); ++i)
    {
        envKnobs[i] = std::make_unique<qcui::CombKnob> (juce::String(), qcui::Palette::envColour, false, false);
        hideCaptions (*envKnobs[i]);
        envKnobs[i]->slider.setTooltip (PanelTooltips::envKnobs[i]);
        content.addChildComponent (*envKnobs[i]);
    }
}

void QuorvelCombEditor::wirePageKeys()
{
    for (auto* button : { &lfoPageButton, &envPageButton })
    {
        makeLitKey (*button);
        content.addAndMakeVisible (*button);
    }
    wireClicks ({ { lfoPageButton, lfoPageButton.onClick, PanelTooltips::lfoPage, [this] { setModPage (0); } },
                  { envPageButton, envPageButton.onClick, PanelTooltips::envPage, [this] { setModPage (1); } } });
}

void QuorvelCombEditor::wireCurveDisplay()
{
    content.addAndMakeVisible (curveDisplay);
    // The tail key cycles three values, counted from the denormalised value.
    wireClicks ({ { saveCombButton, saveCombButton.onClick, PanelTooltips::saveComb, [this] { askSaveCombName(); } },
                  { loadCombButton, loadCombButton.onClick, PanelTooltips::loadComb, [this] { showCombMenu(); } },
                  { drawButton, drawButton.onClick, PanelTooltips::draw, [this] { setDrawMode (! drawMode); } },
                  { flatButton, flatButton.onClick, PanelTooltips::flat,
                    [this] { processorRef.setVoicing (shownCombIndex(), makeFlatVoicingCurve()); } },
                  { tailButton, tailButton.onClick, PanelTooltips::tail, [this] { stepParameterCycle ("tail", 3, false); } } });

    // The voicing pad and flat key start hidden; setDrawMode shows them.
    content.addChildComponent (voicingPad);
    voicingPad.setTooltip (PanelTooltips::voicingPad);
    voicingPad.getCurve = [this] { return processorRef.getVoicing (shownCombIndex()); };
    voicingPad.onGestureStart = [this] { beginContinuousEdit(); };
    voicingPad.onCurveChanged = [this] (const VoicingCurve& curve) { processorRef.setVoicing (shownCombIndex(), curve); };
    voicingPad.onGestureEnd = [this] { endContinuousEdit(); };
    content.addAndMakeVisible (drawButton);
    content.addChildComponent (flatButton);

    bendValue.setTooltip (PanelTooltips::bend);
    spiralValue.setTooltip (PanelTooltips::spiral);
    addVisible (content, { &saveCombButton, &loadCombButton, &bendValue, &spiralValue, &tailButton });

    curveDisplay.infoRightInset = 148.0f;
    // The left inset starts at the draw-mode-off value, and setDrawMode moves it.
    curveDisplay.infoLeftInset = PanelLayout::frequencyLineLeft (false);
}

void QuorvelCombEditor::wireGenerator()
{
    tube.glassArea = PanelLayout::glassArea();
    launchButton.keyArea = PanelLayout::launchKeyArea();
    launchButton.onLaunch = [this] { generateShownComb(); };
    launchButton.setTooltip (PanelTooltips::launch);
    addVisible (content, { &tube, &wildnessSwitch, &launchButton });
}

void QuorvelCombEditor::wirePresetSection()
{
    wireClicks ({ { undoButton, undoButton.onClick, PanelTooltips::undo, [this] { undoRedo (false); } },
                  { redoButton, redoButton.onClick, PanelTooltips::redo, [this] { undoRedo (true); } },
                  { savePresetButton, savePresetButton.onClick, PanelTooltips::savePreset, [this] { askSaveName(); } },
                  { lcd, lcd.onClick, PanelTooltips::lcd, [this] { showPresetMenu(); } } });
    lcd.onPrev = [this] { stepPreset (-1); };
    lcd.onNext = [this] { stepPreset (+1); };
    // The lamps let clicks pass through to whatever lies beneath them.
    for (auto* led : { &hvLed, &armedLed })
        led->setInterceptsMouseClicks (false, false);
    addVisible (content, { &undoButton, &redoButton, &savePresetButton, &lcd, &hvLed, &armedLed });
}

// Controls that change only when touched keep their last picture, so a whole-window
// repaint (uncovering, rescaling) blits them instead of drawing every key again.
void QuorvelCombEditor::bufferStillControls()
{
    // Components that animate on every tick, such as the knobs, screens and tube, are left out of
    // this list.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &combPanel, &wildnessSwitch, &clipSelector, &lcd, &autoGainButton, &bypassButton, &kbdButton,
             &preButton, &postButton, &syncButton, &strButton, &lfoPageButton, &envPageButton, &undoButton,
             &redoButton, &savePresetButton })
        c->setBufferedToImage (true);
}
