#include "processor/QuorvelCombProcessor.h"

juce::AudioProcessorValueTreeState::ParameterLayout QuorvelCombProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));
    return layout;
}
