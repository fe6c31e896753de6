/*
 * Moves the editor's per-comb controls onto the comb being shown and handles the small actions
 * around them: the modulation page, lock keys, draw mode, generating, stepping choice parameters
 * and the continuous-edit bracket. showComb is the hub. It rebinds every knob's attachment,
 * modulation rings, envelope and disperser parameters, the pre/post and keytrack keys and the LFO
 * rate knob to the chosen comb, then reloads the shape, lock keys and curve. bindSlider and
 * bindLfoRateKnob update the slider guard together with each attachment, so drag tracking follows
 * the parameter the knob really edits. lastLfoSync records which rate parameter the LFO knob
 * holds; -1 means none yet.
 */
#include "editor/PanelLayout.h"
#include "editor/QuorvelCombEditor.h"
#include "state/SideStateKeys.h"

void QuorvelCombEditor::bindSlider (qcui::CombKnob& knob, std::unique_ptr<SliderAttachment>& attachment,
                                    const juce::String& parameterId)
{
    // The old binding goes first, so a knob is never bound to two parameters at once.
    attachment.reset();
    // The guard is given the knob's new parameter right after the attachment, so both always name
    // the same parameter.
    attachment = std::make_unique<SliderAttachment> (processorRef.parameters, parameterId, knob.slider);
    sliderGuard.rebind (knob.slider, parameter (parameterId));
}

void QuorvelCombEditor::showComb (int comb)
{
    // An out-of-range index is clamped to the nearest comb. For example, with combCount at 3, a
    // request for 5 shows comb 2.
    comb = juce::jlimit (0, combCount - 1, comb);
    // Asking for the comb already shown returns at once. refresh() calls this on every tick, so
    // the early return keeps it from rebuilding attachments under the user.
    if (comb == shownComb)
        return;
    shownComb = comb;
    const int c = comb;
    auto& p = processorRef;

    bendValue.setParameter (combParameter (c, "bend"));
    spiralValue.setParameter (combParameter (c, "shift"));

    for (size_t i = 0; i < combKnobs.size(); ++i)
    {
        const juce::String base (mainKnobIds[i]);
        auto& knob = *combKnobs[i];
        bindSlider (knob, combKnobAttachments[i], perCombParameterId (c, base));
        // The lambdas outlive this call, so c and base are captured by value and only the
        // processor by reference. One live reading feeds both ring slots: slot 0 is the LFO depth
        // and slot 1 is the envelope depth.
        const auto live = [&p, c, base] { return p.getModulatedNormalisedValue (base, c); };
        knob.setModSlot (combParameter (c, qcparam::lfoDepthPrefix + base), live, 0);
        // Only slot 0, the LFO ring, gets the bipolar read and write callbacks.
        knob.setModBipolarCallbacks ([&p, c, base] { return p.isModBipolar (c, base); },
                                     [&p, c, base] (bool bipolar) { p.setModBipolar (c, base, bipolar); }, 0);
        knob.setModSlot (combParameter (c, qcparam::envDepthPrefix + base), live, 1);
        knob.repaint();
    }

    {
        // The output knob sits outside combKnobs but gets the same per-comb rings under its own
        // depth ids.
        const juce::String target ("output");
        const auto live = [&p, c, target] { return p.getModulatedNormalisedValue (target, c); };
        outputKnob.setModSlot (combParameter (c, "mod_output"), live, 0);
        outputKnob.setModBipolarCallbacks ([&p, c, target] { return p.isModBipolar (c, target); },
                                           [&p, c, target] (bool bipolar) { p.setModBipolar (c, target, bipolar); }, 0);
        outputKnob.setModSlot (combParameter (c, "env_output"), live, 1);
    }

    for (size_t i = 0; i < envKnobs.size(); ++i)
        bindSlider (*envKnobs[i], envKnobAttachments[i], perCombParameterId (c, envelopeIds[i]));
    // The envelope screen takes the first four envelope ids in order, the same ones bound to
    // envKnobs above.
    envScreen.setParameters (combParameter (c, envelopeIds[0]), combParameter (c, envelopeIds[1]),
                             combParameter (c, envelopeIds[2]), combParameter (c, envelopeIds[3]));

    content.repaint (PanelLayout::disperserTitleArea().getSmallestIntegerContainer());

    for (size_t i = 0; i < disperserKnobs.size(); ++i)
        bindSlider (*disperserKnobs[i], disperserKnobAttachments[i], perCombParameterId (c, disperserIds[i]));

    // The old attachment goes first. If the comb has no dispPost parameter, none is made and the
    // pre/post clicks do nothing until another comb is shown.
    dispPostAttachment.reset();
    if (auto* post = combParameter (c, "dispPost"))
    {
        dispPostAttachment = std::make_unique<juce::ParameterAttachment> (
            *post,
            [this] (float value)
            {
                // Below 0.5 lights PRE and from 0.5 up lights POST. dontSendNotification keeps
                // these writes from triggering the keys' click actions.
                preButton.setToggleState (value < 0.5f, juce::dontSendNotification);
                postButton.setToggleState (value >= 0.5f, juce::dontSendNotification);
            },
            nullptr);
        // sendInitialUpdate lights the keys for the new comb now instead of waiting for the
        // parameter to change.
        dispPostAttachment->sendInitialUpdate();
    }
    outputKnob.repaint();

    kbdAttachment.reset();
    // As in bindSlider, the old attachment is dropped before the new one exists, so the key never
    // has two.
    kbdAttachment = std::make_unique<ButtonAttachment> (p.parameters, perCombParameterId (c, "keytrack"), kbdButton);

    syncAttachment.reset();
    syncAttachment = makeLfoSyncAttachment (c);
    // The sync key's attachment and the rate knob's follower are both rebuilt for the new comb.
    followLfoSync (c);

    // The shape, lock keys and curve all read the shown comb, so they are refreshed once the index
    // has changed.
    lfoScreen.reloadShape();
    updateLockStates();
    curveDisplay.setSettings (p.getCombSettings (c), curveSampleRate());
}

std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> QuorvelCombEditor::makeLfoSyncAttachment (int comb)
{
    return std::make_unique<ButtonAttachment> (processorRef.parameters, perCombParameterId (comb, "lfoSync"), syncButton);
}

// The rate knob edits the free rate or, under SYNC, the note division: it is rebound
// whenever the shown comb's SYNC flips, from anywhere.
void QuorvelCombEditor::followLfoSync (int comb)
{
    lfoSyncFollower.reset();
    // Setting -1 forces the next bind even when the new comb's SYNC equals the old comb's. Without
    // it, the knob would stay on the previous comb's rate parameter.
    lastLfoSync = -1;
    if (auto* sync = combParameter (comb, "lfoSync"))
        lfoSyncFollower = std::make_unique<juce::ParameterAttachment> (*sync, [this] (float) { bindLfoRateKnob(); }, nullptr);
    bindLfoRateKnob();
}

// Never under a drag of the knob itself: its gesture stays on the parameter it began on,
// and the drag's end calls this again. SYNC is read from the parameter itself, which is
// set before its listeners hear of it (the tree's copy may not be yet).
void QuorvelCombEditor::bindLfoRateKnob()
{
    const auto* syncParameter = combParameter (shownCombIndex(), "lfoSync");
    // The normalised value is converted back to the parameter's own range, and anything above 0.5
    // counts as SYNC on. A missing parameter counts as off and binds lfoRate.
    const int sync = syncParameter != nullptr && syncParameter->convertFrom0to1 (syncParameter->getValue()) > 0.5f ? 1 : 0;
    // No change, or a drag in progress, leaves the binding alone. The drag's end calls this again.
    if (sync == lastLfoSync || sliderGuard.isDragging (lfoRateKnob.slider))
        return;
    lastLfoSync = sync;
    bindSlider (lfoRateKnob, lfoRateAttachment, perCombParameterId (shownCombIndex(), sync == 1 ? "lfoDiv" : "lfoRate"));
    lfoRateKnob.repaint();
}

void QuorvelCombEditor::setModPage (int page)
{
    // Storing the page in the processor's UI state is what separates this from showModPage, which
    // only shows a page.
    processorRef.setUiProperty (qc::sidestate::modPage, page);
    showModPage (page);
}

void QuorvelCombEditor::showModPage (int page)
{
    // Any page other than 1 shows the LFO page, so a stray stored value falls back to LFO.
    const bool env = page == 1;
    shownModPage = env ? 1 : 0;

    for (juce::Component* c : { (juce::Component*) &lfoScreen, (juce::Component*) &lfoJack,
                                (juce::Component*) &lfoRateKnob, (juce::Component*) &syncButton,
                                (juce::Component*) &strButton })
        c->setVisible (! env);
    envScreen.setVisible (env);
    envJack.setVisible (env);
    for (auto& knob : envKnobs)
        knob->setVisible (env);

    lfoPageButton.setToggleState (! env, juce::dontSendNotification);
    envPageButton.setToggleState (env, juce::dontSendNotification);
    content.repaint (PanelLayout::modPageRepaintArea());
}

bool QuorvelCombEditor::isEnvPageStored() const
{
    // A missing property reads as 0, the LFO page.
    return (int) processorRef.getUiProperty (qc::sidestate::modPage, 0) == 1;
}

void QuorvelCombEditor::updateLockStates()
{
    const int c = shownCombIndex();
    // The lock keys mirror the processor's lock state for the shown comb's main knobs, without
    // notifying their listeners.
    for (size_t i = 0; i < combKnobs.size(); ++i)
        combKnobs[i]->lockButton.setToggleState (processorRef.isLocked (perCombParameterId (c, mainKnobIds[i])),
                                                 juce::dontSendNotification);
}

void QuorvelCombEditor::setDrawMode (bool on)
{
    drawMode = on;
    // The draw key is repainted only when its lit state actually flips.
    if (drawButton.lit != on)
    {
        drawButton.lit = on;
        drawButton.repaint();
    }
    // The flat key and voicing pad exist only in draw mode, and the frequency line's left inset
    // moves to make room for them.
    flatButton.setVisible (on);
    voicingPad.setVisible (on);
    curveDisplay.showVoicing = on;
    curveDisplay.infoLeftInset = PanelLayout::frequencyLineLeft (on);
    curveDisplay.repaint();
}

void QuorvelCombEditor::generateShownComb()
{
    // The sweep begins before the processor generates. The same timestamp then drives the launch
    // animation (lastGenerateTime) and the tube (kickTime). The timer goes to 60 Hz here, and
    // timerCallback drops it back to 30 Hz later.
    curveDisplay.beginSweep();
    processorRef.generate (shownCombIndex());
    const double t = clockNow();
    lastGenerateTime = t;
    tube.kickTime = t;
    curveDisplay.setSettings (processorRef.getCombSettings (shownComb), curveSampleRate());
    startTimerHz (60);
}

void QuorvelCombEditor::stepParameterCycle (const juce::String& parameterId, int steps, bool fromRawValue)
{
    auto* p = parameter (parameterId);
    if (p == nullptr)
        return;

    // current comes from the raw value or the rounded denormalised value. The double modulo keeps
    // the next value in 0..steps-1 even when current is negative. With 3 steps, 2 becomes 0 and -2
    // becomes 2.
    const int current = fromRawValue ? (int) rawValue (parameterId) : juce::roundToInt (p->convertFrom0to1 (p->getValue()));
    const int next = ((current + 1) % steps + steps) % steps;
    // The gesture brackets the single change so the host records one discrete edit.
    p->beginChangeGesture();
    p->setValueNotifyingHost (p->convertTo0to1 ((float) next));
    p->endChangeGesture();
}

void QuorvelCombEditor::beginContinuousEdit()
{
    // A begin that arrives while an edit is still open closes that edit first, so the processor's
    // begin and end calls stay paired.
    if (continuousEditOpen)
        processorRef.endContinuousEdit();
    processorRef.beginContinuousEdit();
    continuousEditOpen = true;
}

void QuorvelCombEditor::endContinuousEdit()
{
    // An end with no edit open is ignored, so a stray gesture end does not reach the processor.
    if (! continuousEditOpen)
        return;
    continuousEditOpen = false;
    processorRef.endContinuousEdit();
}

bool QuorvelCombEditor::isDragInProgress() const
{
    // isMouseButtonDown (true) also counts a press held on any child of the content. refresh()
    // uses this result to avoid rebinding under the user.
    if (sliderGuard.anyDragging() || continuousEditOpen || content.isMouseButtonDown (true))
        return true;
    // A modulation ring being dragged holds a gesture on the depth of the comb it shows.
    for (const auto& knob : combKnobs)
        if (knob->getRingDragSlot() >= 0)
            return true;
    return outputKnob.getRingDragSlot() >= 0;
}
