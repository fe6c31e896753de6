#include "processor/QuorvelCombProcessor.h"

// Every wrapper (standalone, VST3, CLAP) creates its processor here and owns it.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuorvelCombProcessor();
}
