/*
 * Time-driven levels for the GENERATE cover and key and the two lamps; only stepCover keeps state,
 * which each refresh feeds back in.
 */
#include "editor/LaunchAnimation.h"

#include <cmath>

namespace LaunchAnimation
{
float stepCover (float cover, double sinceGenerate)
{
    const float target = (sinceGenerate >= 0.0 && sinceGenerate < 2.5) ? 1.0f : 0.0f;
    // Covers 30% of the remaining gap per step (0, 0.3, 0.51 and so on) and snaps to the target
    // once within 0.002.
    cover += (target - cover) * 0.3f;
    return std::abs (cover - target) <= 0.002f ? target : cover;
}

float keyPush (double sinceGenerate)
{
    constexpr double pi = 3.14159265358979323846;
    if (sinceGenerate >= 0.0 && sinceGenerate < 0.3)
        return (float) std::sin (pi * sinceGenerate / 0.3);
    return 0.0f;
}

float hvLevel (double now, double sinceKick)
{
    return sinceKick < 1.1 ? (float) (std::abs (std::sin (53.0 * now)) * 0.6 + 0.4) : 0.0f;
}

float armedLevel (int wildness, double now)
{
    if (wildness == 0)
        return 0.0f;
    if (wildness == 1)
        return 1.0f;
    // A 0.5 s cycle: full for the first 0.25 s, then 0.15 for the rest.
    return std::fmod (now, 0.5) < 0.25 ? 1.0f : 0.15f;
}
} // namespace LaunchAnimation
