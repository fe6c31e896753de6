#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

// Every test binary runs with HOME pointed at a fresh temporary folder, so no test
// can touch the real user folders (JUCE derives them from HOME on Linux).
int main (int argc, char** argv)
{
    char pattern[] = "/tmp/quorvel-test-home-XXXXXX";
    const char* home = mkdtemp (pattern);
    if (home == nullptr)
        return 2;
    setenv ("HOME", home, 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    ::testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();

    juce::File (home).deleteRecursively();
    return result;
}
