#include "processor/QuorvelCombProcessor.h"

// The parameter tree with its "UI" child, in the framework's binary XML wrapper.

void QuorvelCombProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void QuorvelCombProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    parameters.replaceState (juce::ValueTree::fromXml (*xml));

    for (int comb = 0; comb < combCount; ++comb)
    {
        renderLfoTable (comb, getLfoShape (comb));
        publishVoicing (comb);
    }
    refreshBipolarFlags();
}
