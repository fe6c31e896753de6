#include "tests/TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Every test binary runs with HOME pointed at a fresh temporary folder, so no test can
// touch the real user folders.
int main (int argc, char** argv)
{
    TemporaryHome home ("quorvel-test-home");
    if (! home.exists())
        return 2;

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
