#include "processor/QuorvelCombProcessor.h"

#include "state/VoicingText.h"

// The side-state reads that construction needs; the setters come with the undo history.

juce::ValueTree QuorvelCombProcessor::getUiState()
{
    return parameters.state.getOrCreateChildWithName ("UI", nullptr);
}

qc::LfoShape QuorvelCombProcessor::getLfoShape (int comb) const
{
    const auto ui = parameters.state.getChildWithName ("UI");
    return qc::LfoShape::fromString (ui[juce::Identifier (perCombParameterId (comb, "lfoShape"))].toString());
}

VoicingCurve QuorvelCombProcessor::getVoicing (int comb) const
{
    const auto ui = parameters.state.getChildWithName ("UI");
    return qc::voicingFromString (ui[juce::Identifier (perCombParameterId (comb, "voicing"))].toString());
}

void QuorvelCombProcessor::publishVoicing (int comb)
{
    voicingBuffers[(size_t) comb].publish (getVoicing (comb));
}

void QuorvelCombProcessor::refreshBipolarFlags()
{
    const auto ui = parameters.state.getChildWithName ("UI");

    for (int comb = 0; comb < combCount; ++comb)
        for (size_t t = 0; t < modTargetIds.size(); ++t)
            combAccess[(size_t) comb].modBipolar[t].store (
                (bool) ui[juce::Identifier (perCombParameterId (comb, "modBip_" + juce::String (modTargetIds[t])))]);
}
