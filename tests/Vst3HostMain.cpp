#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/TemporaryHome.h"
#include "tests/Vst3HostHelpers.h"

// Usage: qc_vst3_host <path to "Quorvel Comb.vst3" or to the library inside it> [gtest flags]
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    if (argc < 2)
        return 2;

    // The build hands over the library inside the bundle. The framework's Linux hosting wants
    // the bundle; on Windows the library inside it is itself named ".vst3", and is what it wants.
    auto path = juce::File (juce::String (argv[1]));
    while (path.exists() && ! path.hasFileExtension ("vst3") && path != path.getParentDirectory())
        path = path.getParentDirectory();
    Vst3Host::bundle = path;

    TemporaryHome home ("quorvel-host-home");
    if (! home.exists())
        return 2;

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
