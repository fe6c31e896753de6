#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// The module writes into the user's folders as any plug-in may; point HOME at a fresh
// temporary folder so that tests never touch the real one.
int main (int argc, char** argv)
{
    char pattern[] = "/tmp/quorvel-clap-home-XXXXXX";
    const char* home = mkdtemp (pattern);
    if (home == nullptr)
        return 2;
    setenv ("HOME", home, 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");

    ::testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();

    const std::string cleanup = std::string ("rm -rf '") + home + "'";
    if (std::system (cleanup.c_str()) != 0)
        return result == 0 ? 3 : result;
    return result;
}
