/*
 * Implements the processor's accessors for the side state, the "UI" child of the parameter tree,
 * under the undo lock. Reads look the child up each time and fall back to a default when the child
 * or the key is absent. Writes go through SideStateWrite, which hands changed LFO tables, voicings
 * and bipolar flags to the audio thread when it ends. Setters that count as edits open an undo
 * gesture, write, and then commit unless undo is suspended. beginContinuousEdit and
 * endContinuousEdit keep one gesture open across many shape or voicing writes, so a drag makes one
 * step.
 */
#include "processor/QuorvelCombProcessor.h"
#include "state/SideStateKeys.h"
#include "state/SideStateWrite.h"
#include "state/VoicingText.h"

#include <cmath>

namespace keys = qc::sidestate;

namespace
{
    const juce::Identifier uiTreeType (keys::treeType);

    // An index outside the comb range is pulled to the nearest end: -1 gives 0, and a large index
    // gives combCount - 1.
    int clampComb (int comb) noexcept { return juce::jlimit (0, combCount - 1, comb); }
} // namespace

// Appends the child when it is absent, without an undo manager, so writers always get a valid
// tree. Const readers cannot create it, so they read defaults from an invalid tree instead.
juce::ValueTree QuorvelCombProcessor::getUiState()
{
    const juce::ScopedLock sl (undoLock);
    auto ui = parameters.state.getChildWithName (uiTreeType);
    if (! ui.isValid())
    {
        ui = juce::ValueTree (uiTreeType);
        parameters.state.appendChild (ui, nullptr);
    }
    return ui;
}

juce::var QuorvelCombProcessor::getUiProperty (const juce::Identifier& key, const juce::var& fallback) const
{
    const juce::ScopedLock sl (undoLock);
    return parameters.state.getChildWithName (uiTreeType).getProperty (key, fallback);
}

void QuorvelCombProcessor::setUiProperty (const juce::Identifier& key, const juce::var& value)
{
    SideStateWrite (*this).set (key, value);
}

qc::LfoShape QuorvelCombProcessor::getLfoShape (int comb) const
{
    const juce::ScopedLock sl (undoLock);
    const auto ui = parameters.state.getChildWithName (uiTreeType);
    return qc::LfoShape::fromString (ui[keys::combKey (keys::lfoShape, clampComb (comb))].toString());
}

void QuorvelCombProcessor::setLfoShape (int comb, const qc::LfoShape& shape)
{
    comb = clampComb (comb);
    const juce::ScopedLock sl (undoLock);
    // Inside a continuous edit the gesture is already open, so this write joins it and the commit
    // waits for endContinuousEdit.
    const bool ownStep = ! continuousEdit;
    if (ownStep)
        beginUndoGesture ("lfoShape" + juce::String (comb));

    SideStateWrite (*this).set (keys::combKey (keys::lfoShape, comb), shape.toString());

    if (ownStep && ! isUndoSuspended())
        commitPendingUndo();
}

VoicingCurve QuorvelCombProcessor::getVoicing (int comb) const
{
    const juce::ScopedLock sl (undoLock);
    const auto ui = parameters.state.getChildWithName (uiTreeType);
    return qc::voicingFromString (ui[keys::combKey (keys::voicing, clampComb (comb))].toString());
}

void QuorvelCombProcessor::setVoicing (int comb, const VoicingCurve& curve)
{
    comb = clampComb (comb);
    const juce::ScopedLock sl (undoLock);
    const bool ownStep = ! continuousEdit;
    if (ownStep)
        beginUndoGesture ("voicing" + juce::String (comb));

    {
        const auto key = keys::combKey (keys::voicing, comb);
        const auto text = qc::voicingToString (curve);
        SideStateWrite write (*this); // publishes the curve before the commit
        // An empty text stands for a flat curve, so the key is removed rather than stored empty.
        if (text.isEmpty())
            write.remove (key);
        else
            write.set (key, text);
    }

    if (ownStep && ! isUndoSuspended())
        commitPendingUndo();
}

void QuorvelCombProcessor::publishVoicing (int comb)
{
    comb = clampComb (comb);
    const juce::ScopedLock sl (undoLock); // one writer of the buffer at a time
    // Read back from the tree, so the engine gets exactly what is stored.
    voicingBuffers[(size_t) comb].publish (getVoicing (comb));
}

void QuorvelCombProcessor::copyPublishedVoicing (int comb, VoicingCurve& dest) const noexcept
{
    // Takes no lock, unlike the other accessors, and reads only the published buffer, never the
    // tree.
    voicingBuffers[(size_t) clampComb (comb)].copyTo (dest);
}

bool QuorvelCombProcessor::isModBipolar (int comb, const juce::String& target) const
{
    const juce::ScopedLock sl (undoLock);
    const auto ui = parameters.state.getChildWithName (uiTreeType);
    return (bool) ui.getProperty (keys::modBipolarKey (target, clampComb (comb)), false);
}

void QuorvelCombProcessor::setModBipolar (int comb, const juce::String& target, bool bipolar)
{
    const auto key = keys::modBipolarKey (target, clampComb (comb));
    const juce::ScopedLock sl (undoLock);
    // This setter always opens its own gesture, even during a continuous edit. The name holds the
    // parameter ID, so quick repeated toggles of one flag join one step.
    beginUndoGesture ("bipolar:" + perCombParameterId (clampComb (comb), target));
    SideStateWrite (*this).set (key, bipolar); // the flag reaches the audio thread before the commit
    if (! isUndoSuspended())
        commitPendingUndo();
}

void QuorvelCombProcessor::refreshBipolarFlags()
{
    const juce::ScopedLock sl (undoLock);
    const auto ui = parameters.state.getChildWithName (uiTreeType);
    // Copies every comb-and-target flag into the atomics the audio thread reads; a missing key
    // stores false.
    for (int c = 0; c < combCount; ++c)
        for (size_t t = 0; t < modTargetIds.size(); ++t)
            combAccess[(size_t) c].modBipolar[t].store (
                (bool) ui.getProperty (keys::modBipolarKey (modTargetIds[t], c), false));
}

bool QuorvelCombProcessor::isLocked (const juce::String& parameterId) const
{
    const juce::ScopedLock sl (undoLock);
    const auto ui = parameters.state.getChildWithName (uiTreeType);
    return (bool) ui.getProperty (keys::lockKey (parameterId), false);
}

void QuorvelCombProcessor::setLocked (const juce::String& parameterId, bool locked)
{
    const juce::ScopedLock sl (undoLock);
    beginUndoGesture ("lock:" + parameterId);
    SideStateWrite (*this).set (keys::lockKey (parameterId), locked);
    if (! isUndoSuspended())
        commitPendingUndo();
}

int QuorvelCombProcessor::getSelectedComb() const
{
    const juce::ScopedLock sl (undoLock);
    const auto ui = parameters.state.getChildWithName (uiTreeType);
    return clampComb ((int) ui.getProperty (keys::selectedComb, 0));
}

void QuorvelCombProcessor::setSelectedComb (int comb)
{
    // Written without an undo gesture, so the change makes no step of its own.
    SideStateWrite (*this).set (keys::selectedComb, clampComb (comb));
}

void QuorvelCombProcessor::setCombOn (int comb, bool on)
{
    // The on switch is a parameter, not a side-state key, so it goes through a host gesture as 1
    // or 0 in plain units.
    setParameterValueInGesture (perCombParameterId (clampComb (comb), "on"), on ? 1.0f : 0.0f);
}

void QuorvelCombProcessor::setParameterValueInGesture (const juce::String& parameterId, float plainValue)
{
    // A NaN from a file would otherwise pass straight through the range into the sound.
    if (! std::isfinite (plainValue))
        return;
    auto* parameter = parameters.getParameter (parameterId);
    if (parameter == nullptr)
        return;

    // Wrapping the set in begin and end lets the host record it as one change gesture.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    parameter->endChangeGesture();
}

juce::String QuorvelCombProcessor::getPresetName() const
{
    const juce::ScopedLock sl (undoLock);
    const auto ui = parameters.state.getChildWithName (uiTreeType);
    // "INIT" is the name reported while none is stored.
    return ui.getProperty (keys::presetName, "INIT").toString();
}

void QuorvelCombProcessor::setPresetName (const juce::String& name)
{
    SideStateWrite (*this).set (keys::presetName, name);
}

int QuorvelCombProcessor::getGenerationCount() const
{
    const juce::ScopedLock sl (undoLock);
    const auto ui = parameters.state.getChildWithName (uiTreeType);
    return (int) ui.getProperty (keys::generationCount, 0);
}

void QuorvelCombProcessor::beginContinuousEdit()
{
    const juce::ScopedLock sl (undoLock);
    // The counter gives each continuous edit a new gesture name, so two drags in quick succession
    // never join into one undo step.
    ++gestureCounter;
    beginUndoGesture ("lfoShapeEdit" + juce::String (gestureCounter));
    continuousEdit = true;
}

void QuorvelCombProcessor::endContinuousEdit()
{
    const juce::ScopedLock sl (undoLock);
    // The flag is cleared first, so writes after this point open their own gestures again.
    continuousEdit = false;
    endUndoGesture();
}

bool QuorvelCombProcessor::isInContinuousEdit() const
{
    const juce::ScopedLock sl (undoLock);
    return continuousEdit;
}
