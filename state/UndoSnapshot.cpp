#include "state/UndoSnapshot.h"

namespace
{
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
    return key == juce::Identifier ("uiScale") || key == juce::Identifier ("modPage")
        || key == juce::Identifier ("comb") || key == juce::Identifier ("genCount");
}

bool UndoSnapshot::matches (const UndoSnapshot& other) const
{
    return parameters == other.parameters && comparableProperties (ui) == comparableProperties (other.ui);
}
