#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/Vst3HostHelpers.h"

#include <cstdlib>

// Usage: qc_vst3_host <path to "Quorvel Comb.vst3" or to the library inside it> [gtest flags]
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    if (argc < 2)
        return 2;

    // The build hands over the library inside the bundle; the host wants the bundle.
    auto path = juce::File (juce::String (argv[1]));
    while (path.exists() && ! path.hasFileExtension ("vst3") && path != path.getParentDirectory())
        path = path.getParentDirectory();
    Vst3Host::bundle = path;

    char pattern[] = "/tmp/quorvel-host-home-XXXXXX";
    const char* home = mkdtemp (pattern);
    if (home == nullptr)
        return 2;
    setenv ("HOME", home, 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    juce::File (home).deleteRecursively();
    return result;
}
