#include "state/SideStateWrite.h"

#include "processor/QuorvelCombProcessor.h"
#include "state/SideStateKeys.h"

SideStateWrite::SideStateWrite (QuorvelCombProcessor& p) : processor (p), lock (p.undoLock) {}

SideStateWrite::~SideStateWrite()
{
    publish();
}

void SideStateWrite::set (const juce::Identifier& key, const juce::var& value)
{
    processor.getUiState().setProperty (key, value, nullptr);
    note (key);
}

void SideStateWrite::remove (const juce::Identifier& key)
{
    processor.getUiState().removeProperty (key, nullptr);
    note (key);
}

bool SideStateWrite::has (const juce::Identifier& key) const
{
    return processor.getUiState().hasProperty (key);
}

void SideStateWrite::replacesEverything()
{
    lfoTables.fill (true);
    voicings.fill (true);
    bipolarFlags = true;
}

void SideStateWrite::note (const juce::Identifier& key)
{
    namespace keys = qc::sidestate;
    for (int comb = 0; comb < combCount; ++comb)
    {
        lfoTables[(size_t) comb] |= key == keys::combKey (keys::lfoShape, comb);
        voicings[(size_t) comb] |= key == keys::combKey (keys::voicing, comb);
    }
    bipolarFlags |= key.toString().startsWith (keys::modBipolarPrefix);
}

void SideStateWrite::publish()
{
    for (int comb = 0; comb < combCount; ++comb)
    {
        if (lfoTables[(size_t) comb])
            processor.renderLfoTable (comb, processor.getLfoShape (comb));
        if (voicings[(size_t) comb])
            processor.publishVoicing (comb);
    }
    if (bipolarFlags)
        processor.refreshBipolarFlags();
}
