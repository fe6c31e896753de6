/*
 * Compares undo snapshots. The parameter maps must be equal, and the "UI" trees must agree on
 * every property that isIgnoredKey does not leave out, each compared as text.
 */
#include "state/UndoSnapshot.h"

#include "state/SideStateKeys.h"

namespace
{
    // Reads only the tree's own properties, not its children, and drops ignored keys so they never
    // make two snapshots differ.
    std::map<juce::String, juce::String> comparableProperties (const juce::ValueTree& tree)
    {
        std::map<juce::String, juce::String> result;
        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);
            if (! UndoSnapshot::isIgnoredKey (name))
                result[name.toString()] = tree[name].toString();
        }
        return result;
    }
} // namespace

bool UndoSnapshot::isIgnoredKey (const juce::Identifier& key)
{
    namespace keys = qc::sidestate;
    static const juce::Identifier ignored[] { keys::uiScale, keys::modPage, keys::selectedComb, keys::generationCount };
    for (const auto& id : ignored)
        if (key == id)
            return true;
    return false;
}

bool UndoSnapshot::matches (const UndoSnapshot& other) const
{
    return parameters == other.parameters && comparableProperties (ui) == comparableProperties (other.ui);
}
