/*
 * Checks the launch animation's pure functions of time: the ARMED lamp level by wildness, the
 * cover's eased steps toward open or closed, the launch key's push pulse and the HV lamp's flicker
 * window.
 */
#include "editor/LaunchAnimation.h"

#include <gtest/gtest.h>

namespace
{
TEST (LaunchAnimation, ArmedLampAsTable)
{
    struct Case
    {
        int wildness;
        double now;
        float level;
    };
    // Wildness 2 blinks at 2 Hz: full for the first 0.25 s of each 0.5 s period and 0.15 for the
    // rest. So 100.3 s, which is 0.3 s into its period, is dim.
    const Case cases[] {
        { 0, 0.1, 0.0f }, { 0, 0.3, 0.0f },  // SAFE: dark
        { 1, 0.1, 1.0f }, { 1, 0.3, 1.0f },  // ARMED: lit
        { 2, 0.0, 1.0f }, { 2, 0.24, 1.0f }, { 2, 0.25, 0.15f }, { 2, 0.49, 0.15f }, { 2, 0.5, 1.0f }, // NUKE: 2 Hz
        { 2, 100.3, 0.15f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (LaunchAnimation::armedLevel (c.wildness, c.now), c.level) << c.wildness << " " << c.now;
}

TEST (LaunchAnimation, CoverOpensAfterGenerateAndClosesFromTwoAndAHalfSeconds)
{
    // Right after construction (no GENERATE yet) the cover stays closed and the key up.
    float cover = 0.0f;
    for (int i = 0; i < 10; ++i)
        cover = LaunchAnimation::stepCover (cover, 10.0 + i / 30.0);
    EXPECT_EQ (cover, 0.0f);
    EXPECT_EQ (LaunchAnimation::keyPush (10.0), 0.0f);

    cover = LaunchAnimation::stepCover (0.0f, 0.0);
    // Each step moves 30% of the way to the target: from 0 to 0.3, then to 0.51, and so on.
    EXPECT_FLOAT_EQ (cover, 0.3f);
    for (int i = 1; i < 30; ++i)
        cover = LaunchAnimation::stepCover (cover, i / 30.0);
    EXPECT_EQ (cover, 1.0f); // snaps to the target once within 0.002

    cover = LaunchAnimation::stepCover (cover, 2.5);
    // From 2.5 s the target is closed, so one step from 1 goes to 0.7.
    EXPECT_FLOAT_EQ (cover, 0.7f);

    EXPECT_EQ (LaunchAnimation::keyPush (0.0), 0.0f);
    // The key goes fully down at 0.15 s and is back up by 0.3 s; negative times leave it up.
    EXPECT_FLOAT_EQ (LaunchAnimation::keyPush (0.15), 1.0f);
    EXPECT_EQ (LaunchAnimation::keyPush (0.3), 0.0f);
    EXPECT_EQ (LaunchAnimation::keyPush (-0.1), 0.0f);
}

TEST (LaunchAnimation, HvLampFlickersOnlyDuringTheKick)
{
    for (double since = 0.0; since < 1.1; since += 0.05)
    {
        // Up to about 1.05 s the level stays within 0.4 to 1; from 1.1 s it is 0.
        const float level = LaunchAnimation::hvLevel (3.0 + since, since);
        EXPECT_GE (level, 0.4f);
        EXPECT_LE (level, 1.0f);
    }
    EXPECT_EQ (LaunchAnimation::hvLevel (5.0, 1.1), 0.0f);
    EXPECT_EQ (LaunchAnimation::hvLevel (5.0, 20.0), 0.0f);
}
} // namespace
