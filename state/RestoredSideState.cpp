/*
 * Rebuilds the UI side-state tree from a stored element, keeping only the keys it recognises and
 * storing each as the type its kind needs. Text is kept as it is, flags become bools and whole
 * numbers are clamped to int. The scale is kept only when finite, and the preset name is cut to
 * save length. A lock flag counts only when the rest of its key names a parameter, which the
 * caller's callback decides. Every other attribute is dropped.
 */
#include "state/RestoredSideState.h"

#include "processor/ParameterIds.h"
#include "state/PresetFileRules.h"
#include "state/SideStateKeys.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace qc
{
namespace
{
namespace keys = sidestate;

enum class KeyKind
{
    unknown,
    text,
    flag,
    whole,
    real,
    name
};

bool isPerCombKey (const juce::String& key, const juce::String& base)
{
    for (int comb = 0; comb < combCount; ++comb)
        if (key == perCombParameterId (comb, base))
            return true;
    return false;
}

// A bipolar key is a mod or envelope bipolar prefix followed by a per-comb modulation target id. A
// key with neither prefix, or with nothing after the prefix, gives false.
bool isBipolarKey (const juce::String& key)
{
    juce::String rest;
    for (const auto* prefix : { keys::modBipolarPrefix, keys::envBipolarPrefix })
        if (key.startsWith (prefix))
            rest = key.substring ((int) std::strlen (prefix));
    if (rest.isEmpty())
        return false;

    for (auto* target : modTargetIds)
        if (isPerCombKey (rest, target))
            return true;
    return false;
}

KeyKind kindOf (const juce::String& key, const std::function<bool (const juce::String&)>& isParameterId)
{
    // The kinds are checked in this order, and the first match wins.
    if (isPerCombKey (key, keys::lfoShape) || isPerCombKey (key, keys::voicing))
        return KeyKind::text;
    if (isBipolarKey (key)
        || (key.startsWith (keys::lockPrefix) && isParameterId (key.substring ((int) std::strlen (keys::lockPrefix)))))
        return KeyKind::flag;
    if (key == keys::selectedComb || key == keys::generationCount || key == keys::modPage)
        return KeyKind::whole;
    if (key == keys::uiScale)
        return KeyKind::real;
    if (key == keys::presetName)
        return KeyKind::name;
    return KeyKind::unknown;
}

// A number held to the int range; "nan" reads 0.
int wholeNumber (double value)
{
    if (std::isnan (value))
        return 0;
    constexpr double lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
    // Truncated toward zero, then clamped: 3.9 gives 3, -2.5 gives -2, and 1e12 gives the int
    // maximum.
    return (int) juce::jlimit (lowest, highest, std::trunc (value));
}
} // namespace

juce::ValueTree readRestoredSideState (const juce::XmlElement& ui,
                                       const std::function<bool (const juce::String&)>& isParameterId)
{
    juce::ValueTree tree (keys::treeType);

    for (int i = 0; i < ui.getNumAttributes(); ++i)
    {
        const auto key = ui.getAttributeName (i);
        const auto& text = ui.getAttributeValue (i);
        const juce::Identifier id (key);

        switch (kindOf (key, isParameterId))
        {
            case KeyKind::text:
                tree.setProperty (id, text, nullptr);
                break;
            case KeyKind::flag:
                // As the framework reads a flag: a whole number other than 0, or "true".
                tree.setProperty (id, wholeNumber (readNumberText (text)) != 0 || text.trim().equalsIgnoreCase ("true"), nullptr);
                break;
            case KeyKind::whole:
                tree.setProperty (id, wholeNumber (readNumberText (text)), nullptr);
                break;
            case KeyKind::real:
                // A scale that is not finite leaves the key absent.
                if (const auto value = readNumberText (text); std::isfinite (value))
                    tree.setProperty (id, value, nullptr);
                break;
            case KeyKind::name:
                // Held to the length that a save with the preset extension allows.
                tree.setProperty (id, holdToSaveNameLength (text, ".qcomb"), nullptr);
                break;
            case KeyKind::unknown:
                break;
        }
    }

    return tree;
}
} // namespace qc
