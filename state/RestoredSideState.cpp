#include "state/RestoredSideState.h"

#include "processor/ParameterIds.h"
#include "state/PresetFileRules.h"

#include <cmath>
#include <limits>

namespace qc
{
namespace
{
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

bool isBipolarKey (const juce::String& key)
{
    const auto prefix = key.startsWith ("modBip_") ? 7 : (key.startsWith ("envBip_") ? 7 : 0);
    if (prefix == 0)
        return false;

    const auto rest = key.substring (prefix);
    for (auto* target : modTargetIds)
        if (isPerCombKey (rest, target))
            return true;
    return false;
}

KeyKind kindOf (const juce::String& key, const std::function<bool (const juce::String&)>& isParameterId)
{
    if (isPerCombKey (key, "lfoShape") || isPerCombKey (key, "voicing"))
        return KeyKind::text;
    if (isBipolarKey (key) || (key.startsWith ("lock_") && isParameterId (key.substring (5))))
        return KeyKind::flag;
    if (key == "comb" || key == "genCount" || key == "modPage")
        return KeyKind::whole;
    if (key == "uiScale")
        return KeyKind::real;
    if (key == "presetName")
        return KeyKind::name;
    return KeyKind::unknown;
}

// A number held to the int range; "nan" reads 0.
int wholeNumber (double value)
{
    if (std::isnan (value))
        return 0;
    constexpr double lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
    return (int) juce::jlimit (lowest, highest, std::trunc (value));
}
} // namespace

juce::ValueTree readRestoredSideState (const juce::XmlElement& ui,
                                       const std::function<bool (const juce::String&)>& isParameterId)
{
    juce::ValueTree tree ("UI");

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
                if (const auto value = readNumberText (text); std::isfinite (value))
                    tree.setProperty (id, value, nullptr);
                break;
            case KeyKind::name:
                tree.setProperty (id, holdToSaveNameLength (text, ".qcomb"), nullptr);
                break;
            case KeyKind::unknown:
                break;
        }
    }

    return tree;
}
} // namespace qc
