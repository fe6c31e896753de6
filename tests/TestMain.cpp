#include "tests/TestMain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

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
// can touch the real user folders (JUCE derives them from HOME on Linux).
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    arguments.assign (argv + 1, argv + argc);

    char pattern[] = "/tmp/quorvel-test-home-XXXXXX";
    const char* home = mkdtemp (pattern);
    if (home == nullptr)
        return 2;
    setenv ("HOME", home, 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");

    int result = 0;
    {
#if QC_TEST_WITH_JUCE
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
#endif
        result = RUN_ALL_TESTS();
    }

    std::error_code failed;
    std::filesystem::remove_all (home, failed);
    return failed && result == 0 ? 3 : result;
}
