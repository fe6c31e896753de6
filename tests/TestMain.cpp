#include "tests/TemporaryHome.h"
#include "tests/TestMain.h"

#include <gtest/gtest.h>

// The engine and the CLAP module tests link no JUCE; everything else runs with its message
// manager up, as a host would have it.
#if QC_TEST_WITH_JUCE
 #include <juce_events/juce_events.h>
#endif

namespace
{
std::vector<std::string> arguments;
} // namespace

const std::vector<std::string>& qctest::programArguments()
{
    return arguments;
}

// Every test program runs with HOME pointed at a fresh temporary folder, so no test
// can touch the real user folders.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    arguments.assign (argv + 1, argv + argc);

    TemporaryHome home ("quorvel-test-home");
    if (! home.exists())
        return 2;

#if QC_TEST_WITH_JUCE
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
#endif
    return RUN_ALL_TESTS();
}
