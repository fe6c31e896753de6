#include "processor/QuorvelCombProcessor.h"
#include "state/VoicingText.h"

#include <cmath>

namespace
{
    const juce::Identifier uiTreeType ("UI");

    int clampComb (int comb) noexcept { return juce::jlimit (0, combCount - 1, comb); }

    juce::Identifier combKey (const char* base, int comb) { return perCombParameterId (comb, base); }
} // namespace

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
    const juce::ScopedLock sl (undoLock);
    getUiState().setProperty (key, value, nullptr);
}

qc::LfoShape QuorvelCombProcessor::getLfoShape (int comb) const
{
    const juce::ScopedLock sl (undoLock);
    const auto ui = parameters.state.getChildWithName (uiTreeType);
    return qc::LfoShape::fromString (ui[combKey ("lfoShape", clampComb (comb))].toString());
}

void QuorvelCombProcessor::setLfoShape (int comb, const qc::LfoShape& shape)
{
    comb = clampComb (comb);
    const juce::ScopedLock sl (undoLock);
    const bool ownStep = ! continuousEdit;
    if (ownStep)
        beginUndoGesture ("lfoShape" + juce::String (comb));

    getUiState().setProperty (combKey ("lfoShape", comb), shape.toString(), nullptr);
    renderLfoTable (comb, shape);

    if (ownStep && ! isUndoSuspended())
        commitPendingUndo();
}

VoicingCurve QuorvelCombProcessor::getVoicing (int comb) const
{
    const juce::ScopedLock sl (undoLock);
    const auto ui = parameters.state.getChildWithName (uiTreeType);
    return qc::voicingFromString (ui[combKey ("voicing", clampComb (comb))].toString());
}

void QuorvelCombProcessor::setVoicing (int comb, const VoicingCurve& curve)
{
    comb = clampComb (comb);
    const juce::ScopedLock sl (undoLock);
    const bool ownStep = ! continuousEdit;
    if (ownStep)
        beginUndoGesture ("voicing" + juce::String (comb));

    const auto key = combKey ("voicing", comb);
    const auto text = qc::voicingToString (curve);
    if (text.isEmpty())
        getUiState().removeProperty (key, nullptr);
    else
        getUiState().setProperty (key, text, nullptr);
    publishVoicing (comb);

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
    voicingBuffers[(size_t) clampComb (comb)].copyTo (dest);
}

bool QuorvelCombProcessor::isModBipolar (int comb, const juce::String& target) const
{
    const juce::ScopedLock sl (undoLock);
    const auto ui = parameters.state.getChildWithName (uiTreeType);
    return (bool) ui.getProperty (perCombParameterId (clampComb (comb), "modBip_" + target), false);
}

void QuorvelCombProcessor::setModBipolar (int comb, const juce::String& target, bool bipolar)
{
    const auto key = perCombParameterId (clampComb (comb), "modBip_" + target);
    const juce::ScopedLock sl (undoLock);
    beginUndoGesture ("bipolar:" + perCombParameterId (clampComb (comb), target));
    getUiState().setProperty (key, bipolar, nullptr);
    refreshBipolarFlags();
    if (! isUndoSuspended())
        commitPendingUndo();
}

void QuorvelCombProcessor::refreshBipolarFlags()
{
    const juce::ScopedLock sl (undoLock);
    const auto ui = parameters.state.getChildWithName (uiTreeType);
    for (int c = 0; c < combCount; ++c)
        for (size_t t = 0; t < modTargetIds.size(); ++t)
            combAccess[(size_t) c].modBipolar[t].store (
                (bool) ui.getProperty (perCombParameterId (c, juce::String ("modBip_") + modTargetIds[t]), false));
}

bool QuorvelCombProcessor::isLocked (const juce::String& parameterId) const
{
    const juce::ScopedLock sl (undoLock);
    const auto ui = parameters.state.getChildWithName (uiTreeType);
    return (bool) ui.getProperty ("lock_" + parameterId, false);
}

void QuorvelCombProcessor::setLocked (const juce::String& parameterId, bool locked)
{
    const juce::ScopedLock sl (undoLock);
    beginUndoGesture ("lock:" + parameterId);
    getUiState().setProperty ("lock_" + parameterId, locked, nullptr);
    if (! isUndoSuspended())
        commitPendingUndo();
}

int QuorvelCombProcessor::getSelectedComb() const
{
    const juce::ScopedLock sl (undoLock);
    const auto ui = parameters.state.getChildWithName (uiTreeType);
    return clampComb ((int) ui.getProperty ("comb", 0));
}

void QuorvelCombProcessor::setSelectedComb (int comb)
{
    const juce::ScopedLock sl (undoLock);
    getUiState().setProperty ("comb", clampComb (comb), nullptr);
}

void QuorvelCombProcessor::setCombOn (int comb, bool on)
{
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

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    parameter->endChangeGesture();
}

juce::String QuorvelCombProcessor::getPresetName() const
{
    const juce::ScopedLock sl (undoLock);
    const auto ui = parameters.state.getChildWithName (uiTreeType);
    return ui.getProperty ("presetName", "INIT").toString();
}

void QuorvelCombProcessor::setPresetName (const juce::String& name)
{
    const juce::ScopedLock sl (undoLock);
    getUiState().setProperty ("presetName", name, nullptr);
}

int QuorvelCombProcessor::getGenerationCount() const
{
    const juce::ScopedLock sl (undoLock);
    const auto ui = parameters.state.getChildWithName (uiTreeType);
    return (int) ui.getProperty ("genCount", 0);
}

void QuorvelCombProcessor::beginContinuousEdit()
{
    const juce::ScopedLock sl (undoLock);
    ++gestureCounter;
    beginUndoGesture ("lfoShapeEdit" + juce::String (gestureCounter));
    continuousEdit = true;
}

void QuorvelCombProcessor::endContinuousEdit()
{
    const juce::ScopedLock sl (undoLock);
    continuousEdit = false;
    endUndoGesture();
}

bool QuorvelCombProcessor::isInContinuousEdit() const
{
    const juce::ScopedLock sl (undoLock);
    return continuousEdit;
}
