#include "tests/TemporaryHome.h"

#include <gtest/gtest.h>

// The engine tests use no JUCE, but still never run with the real home folder.
int main (int argc, char** argv)
{
    TemporaryHome home ("quorvel-engine-test-home");
    if (! home.exists())
        return 2;

    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
