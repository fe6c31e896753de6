#include "processor/QuorvelCombProcessor.h"
#include "state/SideStateWrite.h"
#include "state/StrictXmlReader.h"

#include <cmath>
#include <vector>

namespace
{
// Writes a value restored from a state: no change gesture, so no undo step.
void setParameterFromState (juce::RangedAudioParameter* parameter, float plainValue)
{
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

float defaultPlainValue (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}

bool holdsFiniteNumber (const juce::var& value)
{
    return std::isfinite (static_cast<double> (value));
}

void giveMissingParametersTheirDefaults (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters,
                                         const juce::Array<juce::AudioProcessorParameter*>& all)
{
    // The framework leaves a parameter that a state does not mention at its current value,
    // and lets a value that is not a finite number through to the parameter. Both get the
    // parameter's default instead, before the migration reads the comb switches.
    static const juce::Identifier idKey ("id"), valueKey ("value"), paramType ("PARAM");

    std::vector<bool> seen ((size_t) all.size(), false);

    for (auto child : state)
    {
        auto* parameter = parameters.getParameter (child.getProperty (idKey).toString());
        if (parameter == nullptr)
            continue;

        seen[(size_t) parameter->getParameterIndex()] = true;

        if (! child.hasProperty (valueKey) || ! holdsFiniteNumber (child.getProperty (valueKey)))
            child.setProperty (valueKey, defaultPlainValue (*parameter), nullptr);
    }

    for (auto* p : all)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (parameter == nullptr || seen[(size_t) parameter->getParameterIndex()])
            continue;

        juce::ValueTree child (paramType);
        child.setProperty (idKey, parameter->paramID, nullptr);
        child.setProperty (valueKey, defaultPlainValue (*parameter), nullptr);
        state.appendChild (child, nullptr);
    }
}
} // namespace

void QuorvelCombProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The message thread reads and writes the side state under the same lock.
    const juce::ScopedLock lock (undoLock);

    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void QuorvelCombProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreStateInformation (data, sizeInBytes);
}

bool QuorvelCombProcessor::restoreStateInformation (const void* data, int sizeInBytes)
{
    // Read and checked before any lock is taken: the block touches nothing of ours until
    // it has passed whole.
    const auto xml = qc::readStrictXmlBlock (data, sizeInBytes);
    const bool restored = xml != nullptr && xml->getTagName() == parameters.state.getType().toString();

    // Raised before the lock is taken: see stateRestoreInProgress.
    stateRestoreInProgress.store (true, std::memory_order_release);
    const juce::ScopeGuard lowerFlag { [this] { stateRestoreInProgress.store (false, std::memory_order_release); } };
    // Whatever was read, the audio thread is handed the side state again when this ends.
    SideStateWrite write (*this);
    write.replacesEverything();

    if (restored)
    {
        bool hasPerCombDispersers = false;
        for (auto* child : xml->getChildIterator())
        {
            if (child->getStringAttribute ("id") == "dispAmount_2")
            {
                hasPerCombDispersers = true;
                break;
            }
        }

        auto newState = juce::ValueTree::fromXml (*xml);
        giveMissingParametersTheirDefaults (newState, parameters, getParameters());
        parameters.replaceState (newState);

        if (! hasPerCombDispersers)
            migrateSingleDisperser (setParameterFromState);
    }

    clearUndoHistory();
    return restored;
}

void QuorvelCombProcessor::migrateSingleDisperser (const ParameterSetter& setter)
{
    const auto plain = [this] (const juce::String& id) { return parameters.getRawParameterValue (id)->load(); };

    if (plain ("dispAmount") <= 0.0f)
        return;

    // The old single disperser sat in front of all combs (PRE) or behind them (POST):
    // it moves to the first comb that is on, or to the last one; on comb 1 it stays.
    const bool post = plain ("dispPost") > 0.5f;
    int destination = -1;
    for (int comb = 0; comb < combCount; ++comb)
        if (plain (perCombParameterId (comb, "on")) > 0.5f && (post || destination < 0))
            destination = comb;

    if (destination <= 0)
        return;

    for (auto* id : disperserIds)
    {
        auto* source = parameters.getParameter (id);
        setter (parameters.getParameter (perCombParameterId (destination, id)), plain (id));
        setter (source, defaultPlainValue (*source));
    }
}
