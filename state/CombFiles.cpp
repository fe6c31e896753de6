/*
 * Saves one comb's settings to a .comb XML file in the presets' Combs folder and loads such a file
 * back into any comb. The root element's attributes hold a name, a version, the plain value of
 * each comb-file parameter under its base ID, and each side-state key the comb has set, prefixed
 * "ui_". Saving plans the file name first, then reads the parameters and, under undoLock, the
 * side-state tree. Loading checks the root tag, then writes every parameter and the side-state
 * keys inside one UndoTransaction, and switches the comb on.
 */
#include "state/CombFiles.h"

#include "processor/QuorvelCombProcessor.h"
#include "state/FolderListing.h"
#include "state/PresetFileRules.h"
#include "state/SideStateKeys.h"
#include "state/SideStateWrite.h"
#include "state/StrictXmlReader.h"
#include "state/UndoTransaction.h"
#include "state/UserFileSave.h"

namespace keys = qc::sidestate;

namespace
{
const juce::String combExtension (".comb");
const juce::String combRootTag ("QuorvelCombUnit");
constexpr int combFileVersion = 1;

// The 51 parameters of one comb that a comb file keeps, by base ID; the on switch is not one.
const juce::StringArray& getCombFileParameterIds()
{
    // Built once on first use. Each entry is a base ID that perCombParameterId turns into one
    // comb's parameter ID.
    static const juce::StringArray ids = []
    {
        juce::StringArray list;
        for (auto* id : mainKnobIds)
            list.add (id);
        list.add ("genome");
        for (auto* id : mutationIds)
            list.add (id);
        list.add ("keytrack");
        for (auto* id : lfoIds)
            list.add (id);
        for (auto* target : modTargetIds)
            list.add (juce::String (qcparam::lfoDepthPrefix) + target);
        for (auto* id : envelopeIds)
            list.add (id);
        for (auto* target : modTargetIds)
            list.add (juce::String (qcparam::envDepthPrefix) + target);
        for (auto* id : disperserIds)
            list.add (id);
        return list;
    }();
    return ids;
}
} // namespace

juce::StringArray getCombUiKeys()
{
    // The two string keys come first. Then each modulation target adds two bipolar flag keys.
    juce::StringArray list { keys::lfoShape, keys::voicing };
    for (auto* target : modTargetIds)
    {
        list.add (keys::modBipolarPrefix + juce::String (target));
        list.add (keys::envBipolarPrefix + juce::String (target));
    }
    return list;
}

bool readCombFileFlag (const juce::String& text)
{
    return text == "1" || text.equalsIgnoreCase ("true");
}

juce::File QuorvelCombProcessor::getCombsFolder() const
{
    return getPresetsFolder().getChildFile ("Combs");
}

juce::Array<juce::File> QuorvelCombProcessor::getCombFiles() const
{
    return qc::listUserFiles (getCombsFolder(), combExtension);
}

qc::SaveResult QuorvelCombProcessor::saveCombFile (int comb, const juce::String& typedName,
                                                   qc::AnotherNameInFile whenAnotherName)
{
    // An out-of-range index is clamped, so -1 saves comb 0 and combCount saves the last comb.
    comb = juce::jlimit (0, combCount - 1, comb);

    const auto plan = qc::planUserFileSave (getCombsFolder(), typedName, combExtension, whenAnotherName);
    // The plan's result carries both a refusal and the final name, so on failure nothing is read
    // or written.
    if (! plan.result)
        return plan.result;

    juce::XmlElement xml (combRootTag);
    xml.setAttribute ("name", plan.result.name);
    xml.setAttribute ("version", combFileVersion);

    for (const auto& id : getCombFileParameterIds())
        xml.setAttribute (id, (double) getCombRawParameterValue (comb, id)->load());

    {
        // Side-state reads and writes hold the lock that a state restore on a host thread takes.
        const juce::ScopedLock lock (undoLock);
        const auto ui = parameters.state.getChildWithName (keys::treeType);
        for (const auto& key : getCombUiKeys())
        {
            const juce::Identifier property (perCombParameterId (comb, key));
            // Keys never set for this comb are left out of the file, and loading treats a missing
            // key as one to remove.
            if (ui.hasProperty (property))
                xml.setAttribute ("ui_" + key, ui.getProperty (property).toString());
        }
    }

    return qc::writeUserFile (plan, xml);
}

bool QuorvelCombProcessor::loadCombFile (int comb, const juce::File& file)
{
    comb = juce::jlimit (0, combCount - 1, comb);

    const auto xml = qc::readStrictXmlFile (file);
    if (xml == nullptr || ! qc::hasRootTag (*xml, combRootTag))
        return false;

    UndoTransaction transaction (*this);

    for (const auto& id : getCombFileParameterIds())
    {
        const auto combId = perCombParameterId (comb, id);
        auto* parameter = parameters.getParameter (combId);
        // The fallback is the parameter's default, converted from its 0..1 form to a plain value,
        // because the file stores plain values.
        const float fallback = parameter->convertFrom0to1 (parameter->getDefaultValue());
        setParameterValueInGesture (combId, qc::readPlainValue (*xml, id, fallback));
    }

    {
        SideStateWrite write (*this);
        for (const auto& key : getCombUiKeys())
        {
            const juce::Identifier property (perCombParameterId (comb, key));
            const auto attribute = "ui_" + key;

            // A file without the key clears it, so the comb does not keep the previous sound's
            // setting. The two string keys are stored as text, and the rest as booleans parsed by
            // readCombFileFlag.
            if (! xml->hasAttribute (attribute))
                write.remove (property);
            else if (key == keys::lfoShape || key == keys::voicing)
                write.set (property, xml->getStringAttribute (attribute));
            else
                write.set (property, readCombFileFlag (xml->getStringAttribute (attribute)));
        }
    }

    // The comb ends up on after a load, because the on switch is not among the saved parameters.
    setCombOn (comb, true);
    return true;
}
