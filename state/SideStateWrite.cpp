/*
 * Records which keys a side-state write touched. When the write object is destroyed, it
 * republishes to the audio thread only what those keys feed, while the undo lock taken in the
 * constructor is still held.
 */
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
    const auto name = key.toString();
    // Any bipolar key refreshes every flag at once. Keys other than LFO shapes and voicings stop
    // here.
    if (name.startsWith (keys::modBipolarPrefix))
        bipolarFlags = true;
    if (! name.startsWith (keys::lfoShape) && ! name.startsWith (keys::voicing))
        return;

    // A prefix match is not enough on its own, so each comb's exact key is compared; a key for an
    // out-of-range comb marks nothing.
    for (int comb = 0; comb < combCount; ++comb)
    {
        lfoTables[(size_t) comb] |= key == keys::combKey (keys::lfoShape, comb);
        voicings[(size_t) comb] |= key == keys::combKey (keys::voicing, comb);
    }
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
