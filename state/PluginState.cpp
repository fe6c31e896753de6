#include "processor/QuorvelCombProcessor.h"
#include "processor/ExactNormalisedValue.h"
#include "state/PresetFileRules.h"
#include "state/RestoredSideState.h"
#include "state/SideStateKeys.h"
#include "state/SideStateWrite.h"
#include "state/StrictXmlReader.h"

#include <cmath>
#include <limits>
#include <utility>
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

const juce::Identifier idKey ("id"), valueKey ("value"), paramType ("PARAM"), uiType (qc::sidestate::treeType);

// A "value" as our own reader reads it (the framework's overflows on a long exponent), held
// to the float range; NaN when it holds no finite number.
double plainValueOf (const juce::var& value)
{
    const double number = value.isString() ? qc::readNumberText (value.toString()) : static_cast<double> (value);
    if (! std::isfinite (number))
        return std::numeric_limits<double>::quiet_NaN();

    constexpr double largest = std::numeric_limits<float>::max();
    return (double) (float) juce::jlimit (-largest, largest, number);
}

// The tree a state's XML restores: its elements as they are, but for "UI", which keeps only
// what this program defines (the first "UI"; the tree has room for one).
juce::ValueTree restoredTree (const juce::XmlElement& xml, const juce::AudioProcessorValueTreeState& parameters)
{
    juce::ValueTree tree (xml.getTagName());
    for (int i = 0; i < xml.getNumAttributes(); ++i)
        tree.setProperty (xml.getAttributeName (i), xml.getAttributeValue (i), nullptr);

    bool uiTaken = false;
    for (auto* child : xml.getChildIterator())
    {
        if (child->getTagName() != uiType.toString())
            tree.appendChild (juce::ValueTree::fromXml (*child), nullptr);
        else if (! std::exchange (uiTaken, true))
            tree.appendChild (qc::readRestoredSideState (*child, [&parameters] (const juce::String& id)
                                                         { return parameters.getParameter (id) != nullptr; }),
                              nullptr);
    }
    return tree;
}

void giveMissingParametersTheirDefaults (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters,
                                         const juce::Array<juce::AudioProcessorParameter*>& all)
{
    // The framework leaves a parameter that a state does not mention at its current value,
    // and lets a value that is not a finite number through to the parameter. Both get the
    // parameter's default instead, before the migration reads the comb switches.
    std::vector<bool> seen ((size_t) all.size(), false);

    for (auto child : state)
    {
        auto* parameter = parameters.getParameter (child.getProperty (idKey).toString());
        if (parameter == nullptr)
            continue;

        seen[(size_t) parameter->getParameterIndex()] = true;

        const auto plain = child.hasProperty (valueKey) ? plainValueOf (child.getProperty (valueKey))
                                                        : std::numeric_limits<double>::quiet_NaN();
        child.setProperty (valueKey, std::isnan (plain) ? (double) defaultPlainValue (*parameter) : plain, nullptr);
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

// The plain value the state gives each parameter, by parameter index, taken before the
// framework's tree overwrites them with what it made of them.
std::vector<float> statedPlainValues (const juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters,
                                      int parameterCount)
{
    std::vector<float> values ((size_t) parameterCount, std::numeric_limits<float>::quiet_NaN());
    for (auto child : state)
    {
        // Like the framework, the first child naming a parameter is the one that counts.
        auto* parameter = parameters.getParameter (child.getProperty (idKey).toString());
        if (parameter != nullptr && std::isnan (values[(size_t) parameter->getParameterIndex()]))
            values[(size_t) parameter->getParameterIndex()] =
                parameter->getNormalisableRange().snapToLegalValue ((float) (double) child.getProperty (valueKey));
    }
    return values;
}

// The framework sets each parameter from its plain value by the direct conversion, which on
// a skewed or logarithmic range can move it a few float steps: set again those that moved.
void restoreExactValues (const std::vector<float>& plainValues, juce::AudioProcessorValueTreeState& parameters,
                         const juce::Array<juce::AudioProcessorParameter*>& all)
{
    for (auto* p : all)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        const auto plain = plainValues[(size_t) p->getParameterIndex()];
        if (parameter != nullptr && ! std::isnan (plain) && parameters.getRawParameterValue (parameter->paramID)->load() != plain)
            parameter->setValueNotifyingHost (exactNormalisedValue (*parameter, plain));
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

        auto newState = restoredTree (*xml, parameters);
        giveMissingParametersTheirDefaults (newState, parameters, getParameters());
        const auto plainValues = statedPlainValues (newState, parameters, getParameters().size());
        parameters.replaceState (newState);
        restoreExactValues (plainValues, parameters, getParameters());

        if (! hasPerCombDispersers)
            migrateSingleDisperser (setParameterFromState);

        // A refused block restored nothing: the musician's undo steps still apply.
        clearUndoHistory();
    }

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
