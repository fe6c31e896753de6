#pragma once

#include "processor/ParameterIds.h"

#include <juce_core/juce_core.h>

// Every key of the side state, the "UI" child of the parameter tree's state. The code that
// reads or writes a key names it from here, so a key is typed once.
namespace qc::sidestate
{
// The type of the side-state child tree.
inline constexpr const char* treeType = "UI";

// Per comb, with the comb's suffix (perCombParameterId): the LFO shape's text, and the
// voicing curve's text (absent while the curve is flat).
inline constexpr const char* lfoShape = "lfoShape";
inline constexpr const char* voicing = "voicing";

// Followed by a modulation target and the comb's suffix: the comb's LFO depth on that
// target is bipolar; the envelope flag is only carried by comb files.
inline constexpr const char* modBipolarPrefix = "modBip_";
inline constexpr const char* envBipolarPrefix = "envBip_";

// Followed by a parameter ID with its suffix: the generator leaves that knob alone.
inline constexpr const char* lockPrefix = "lock_";

inline constexpr const char* selectedComb = "comb";   // 0..2, the comb the editor shows
inline constexpr const char* presetName = "presetName";
inline constexpr const char* generationCount = "genCount";

// The editor's own values: its scale and the page of the modulation screen.
inline constexpr const char* uiScale = "uiScale";
inline constexpr const char* modPage = "modPage";

inline juce::Identifier combKey (const char* base, int comb) { return perCombParameterId (comb, base); }

inline juce::Identifier modBipolarKey (const juce::String& target, int comb)
{
    return perCombParameterId (comb, modBipolarPrefix + target);
}

inline juce::Identifier lockKey (const juce::String& parameterId) { return lockPrefix + parameterId; }
} // namespace qc::sidestate
