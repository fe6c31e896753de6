#include "tests/TemporaryHome.h"

#include <gtest/gtest.h>

// The module writes into the user's folders as any plug-in may; point HOME at a fresh
// temporary folder so that tests never touch the real one.
int main (int argc, char** argv)
{
    TemporaryHome home ("quorvel-clap-home");
    if (! home.exists())
        return 2;

    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
