#pragma once

// The GENERATE animation and the two lamps, as functions of the time since the press.
namespace LaunchAnimation
{
// One refresh step of the cover: it eases toward open for 2.5 s after a press, then closed.
float stepCover (float cover, double sinceGenerate);
// How far the key is pushed in: one dip over the first 0.3 s.
float keyPush (double sinceGenerate);
// The HV lamp flickers while the tube's kick lasts (1.1 s).
float hvLevel (double now, double sinceKick);
// The ARMED lamp: dark at SAFE, lit at ARMED, blinking at 2 Hz at NUKE.
float armedLevel (int wildness, double now);
} // namespace LaunchAnimation
