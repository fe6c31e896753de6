#pragma once

#include <gtest/gtest.h>

#include "processor/QuorvelCombProcessor.h"

#include <map>

namespace qctest
{
inline juce::RangedAudioParameter& param (QuorvelCombProcessor& p, const juce::String& id)
{
    auto* parameter = p.parameters.getParameter (id);
    if (parameter == nullptr)
        ADD_FAILURE() << "no parameter " << id;
    return *parameter;
}

inline float plain (QuorvelCombProcessor& p, const juce::String& id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

// A host-style write: no change gesture, so no undo step.
inline void setPlain (QuorvelCombProcessor& p, const juce::String& id, float value)
{
    auto& parameter = param (p, id);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}

inline float defaultPlain (QuorvelCombProcessor& p, const juce::String& id)
{
    auto& parameter = param (p, id);
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}

// Every parameter's normalised value by ID.
inline std::map<juce::String, float> parameterValues (QuorvelCombProcessor& p)
{
    std::map<juce::String, float> values;
    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->paramID] = ranged->getValue();
    return values;
}

// Every side-state key and its text.
inline std::map<juce::String, juce::String> uiProperties (QuorvelCombProcessor& p)
{
    std::map<juce::String, juce::String> properties;
    const auto ui = p.parameters.state.getChildWithName ("UI");
    for (int i = 0; i < ui.getNumProperties(); ++i)
    {
        const auto name = ui.getPropertyName (i);
        properties[name.toString()] = ui.getProperty (name).toString();
    }
    return properties;
}

// Puts every parameter at a value away from its default, different for each seed.
inline void scrambleParameters (QuorvelCombProcessor& p, int seed)
{
    juce::Random random (seed);
    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (ranged->convertTo0to1 (ranged->convertFrom0to1 (random.nextFloat())));
}

inline juce::File homeFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

// Tests write files only below the temporary HOME that the test main set up.
inline void expectInsideTemporaryHome (const juce::File& folder)
{
    const auto home = homeFolder();
#if ! defined(_WIN32) // Windows takes its user folders from the shell; its test run has a prefix of its own.
    ASSERT_TRUE (home.getFullPathName().startsWith ("/tmp/")) << home.getFullPathName();
#endif
    ASSERT_TRUE (folder.isAChildOf (home)) << folder.getFullPathName();
}
} // namespace qctest
