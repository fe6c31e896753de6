/*
 * Handles presets of two kinds: factory presets, taken by index from a built-in table, and user
 * presets, stored as XML files in a per-user folder. A save gets its file and name from
 * planUserFileSave, writes each listed parameter's plain value and each comb's non-empty voicing
 * text as attributes, then sets the preset name inside its own undo gesture. A load reads the file
 * strictly and sets the parameters inside one UndoTransaction. For files of version 2 or lower it
 * then runs migrateSingleDisperser, and it finishes by replacing the voicing side state and the
 * name.
 */
#include "processor/QuorvelCombProcessor.h"

#include "state/FactoryPresets.h"
#include "state/FolderListing.h"
#include "state/PresetFileRules.h"
#include "state/SideStateKeys.h"
#include "state/SideStateWrite.h"
#include "state/StrictXmlReader.h"
#include "state/UndoTransaction.h"
#include "state/UserFileSave.h"
#include "state/VoicingText.h"
#include "state/XmlText.h"

#include <cmath>

namespace keys = qc::sidestate;

namespace
{
const juce::String presetExtension (".qcomb");
const juce::String presetRootTag ("QuorvelCombPreset");
// Written into every save. A load migrates the disperser only when the file's version, truncated,
// is 2 or lower.
constexpr int presetFileVersion = 3;

// The 75 parameters a preset keeps: for each comb its switch, main knobs, genome,
// mutations and disperser.
const juce::StringArray& getPresetParameterIds()
{
    // Built once, on the first call, comb by comb with each comb's switch first.
    static const juce::StringArray ids = []
    {
        juce::StringArray list;
        for (int comb = 0; comb < combCount; ++comb)
        {
            list.add (perCombParameterId (comb, "on"));
            for (auto* id : mainKnobIds)
                list.add (perCombParameterId (comb, id));
            list.add (perCombParameterId (comb, "genome"));
            for (auto* id : mutationIds)
                list.add (perCombParameterId (comb, id));
            for (auto* id : disperserIds)
                list.add (perCombParameterId (comb, id));
        }
        return list;
    }();
    return ids;
}
} // namespace

juce::File QuorvelCombProcessor::getPresetsFolder() const
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("ZUBO")
        .getChildFile ("Quorvel Comb")
        .getChildFile ("Presets");
}

juce::StringArray QuorvelCombProcessor::getFactoryPresetNames() const
{
    juce::StringArray names;
    for (const auto& preset : qc::getFactoryPresets())
        names.add (preset.name);
    return names;
}

juce::Array<juce::File> QuorvelCombProcessor::getUserPresetFiles() const
{
    return qc::listUserFiles (getPresetsFolder(), presetExtension);
}

void QuorvelCombProcessor::loadFactoryPreset (int index)
{
    // An index outside the table changes nothing and opens no undo step.
    if (index < 0 || index >= qc::numFactoryPresets)
        return;

    const auto& preset = qc::getFactoryPresets()[(size_t) index];
    UndoTransaction transaction (*this);

    // Only the first comb is switched on before the preset's values are set.
    for (int comb = 0; comb < combCount; ++comb)
        setCombOn (comb, comb == 0);

    const auto& ids = qc::getFactoryPresetParameterIds();
    const auto values = qc::getFactoryPresetValues (preset);
    for (size_t i = 0; i < ids.size(); ++i)
        setParameterValueInGesture (ids[i], values[i]);

    {
        // Factory presets carry no voicing, so every comb's voicing key is removed. The braces
        // close the write before the name is set.
        SideStateWrite write (*this);
        for (int comb = 0; comb < combCount; ++comb)
            write.remove (keys::combKey (keys::voicing, comb));
    }

    setPresetName (preset.name);
}

qc::SaveResult QuorvelCombProcessor::savePreset (const juce::String& typedName, qc::AnotherNameInFile whenAnotherName)
{
    const auto plan = qc::planUserFileSave (getPresetsFolder(), typedName, presetExtension, whenAnotherName);
    // A refused plan is returned as it is: nothing is written and the name stays.
    if (! plan.result)
        return plan.result;

    const auto& name = plan.result.name;

    juce::XmlElement xml (presetRootTag);
    xml.setAttribute ("name", name);
    xml.setAttribute ("version", presetFileVersion);

    for (const auto& id : getPresetParameterIds())
        xml.setAttribute (id, (double) parameters.getRawParameterValue (id)->load());

    // An empty voicing is left out of the file, and loading such a file removes that comb's
    // voicing.
    for (int comb = 0; comb < combCount; ++comb)
        if (const auto text = qc::voicingToString (getVoicing (comb)); text.isNotEmpty())
            xml.setAttribute (keys::combKey (keys::voicing, comb), text);

    const auto result = qc::writeUserFile (plan, xml);
    if (! result)
        return result;

    // Reached only after a successful write. The counter gives each save's gesture its own name.
    beginUndoGesture ("save" + juce::String (++gestureCounter));
    setPresetName (name);
    endUndoGesture();
    return result;
}

bool QuorvelCombProcessor::loadPresetFile (const juce::File& file)
{
    const auto xml = qc::readStrictXmlFile (file);
    // A file that fails the read, or whose root tag differs ignoring case, returns false before
    // any undo step opens.
    if (xml == nullptr || ! qc::hasRootTag (*xml, presetRootTag))
        return false;

    UndoTransaction transaction (*this);

    for (const auto& id : getPresetParameterIds())
    {
        auto* parameter = parameters.getParameter (id);
        const float fallback = parameter->convertFrom0to1 (parameter->getDefaultValue());
        setParameterValueInGesture (id, qc::readPlainValue (*xml, id, fallback));
    }

    // Files from before each comb had its own disperser: version 2 or lower, 1 when absent.
    const double version = xml->hasAttribute ("version") ? qc::readNumberText (xml->getStringAttribute ("version")) : 1.0;
    // "3" skips the migration. "2.9" truncates to 2 and migrates. A missing version reads as 1 and
    // migrates too.
    if (! (std::trunc (version) > 2.0))
    {
        // Makes the migration's moves through the gesture setter, like the values above, whereas a
        // state restore sets its values directly.
        const auto setParameterFromPreset = [this] (juce::RangedAudioParameter* parameter, float plainValue)
        { setParameterValueInGesture (parameter->paramID, plainValue); };
        migrateSingleDisperser (setParameterFromPreset);
    }

    {
        // A comb with no voicing attribute has its key removed, so the previous preset's voicing
        // does not remain.
        SideStateWrite write (*this);
        for (int comb = 0; comb < combCount; ++comb)
        {
            const auto key = keys::combKey (keys::voicing, comb);
            const auto text = xml->getStringAttribute (key);
            if (text.isNotEmpty())
                write.set (key, text);
            else
                write.remove (key);
        }
    }

    // A file name may hold what XML cannot carry; the name would spoil every later state.
    // A hand-edited file may also carry a name of any length: hold it to what a save could write.
    const auto name = xml->hasAttribute ("name") ? xml->getStringAttribute ("name")
                                                 : file.getFileNameWithoutExtension();
    // The capitals and the length cut match what a save would store for this name.
    setPresetName (qc::holdToSaveNameLength (qc::removeNonXmlCharacters (name).toUpperCase(), presetExtension));
    return true;
}
