#pragma once

#include "state/SaveResult.h"

#include <juce_core/juce_core.h>

// What the save dialogs tell the musician about a save that did not happen: short, and
// saying why. Plain functions of the result, so the texts can be checked without a window.
namespace SaveMessages
{
enum class Kind { preset, comb };

// "PRESET NOT SAVED" or "COMB NOT SAVED".
juce::String failureTitle (Kind kind);

// Why the save failed; empty for a save that happened or that waits for the question below.
juce::String failureText (const qc::SaveResult& result, Kind kind);

// The question before a file holding a sound saved under another name is replaced:
// "A preset saved as F DRONE has the same file name. Replace it?"
juce::String replaceQuestion (const qc::SaveResult& result, Kind kind);
} // namespace SaveMessages
