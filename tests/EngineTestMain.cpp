#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

// The engine tests use no JUCE, but still never run with the real home folder.
int main (int argc, char** argv)
{
    char pattern[] = "/tmp/quorvel-engine-test-home-XXXXXX";
    const char* home = mkdtemp (pattern);
    if (home == nullptr)
        return 2;
    setenv ("HOME", home, 1);

    ::testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();

    rmdir (home);
    return result;
}
