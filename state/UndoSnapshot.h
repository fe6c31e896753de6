#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <map>

// The whole state at one moment: every parameter but "bypass" (normalised) and
// a deep copy of the "UI" side-state tree.
struct UndoSnapshot
{
    std::map<juce::String, float> parameters;
    juce::ValueTree ui; // invalid when there was no "UI" child

    // Equal parameters (a NaN never equals anything) and equal "UI" properties
    // compared as text, apart from the keys that undo ignores.
    bool matches (const UndoSnapshot& other) const;

    // The editor's own values, the comb shown and the generator counter are
    // neither compared nor restored.
    static bool isIgnoredKey (const juce::Identifier& key);
};
