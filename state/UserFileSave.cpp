/*
 * Saves a user file in two calls. planUserFileSave turns the typed name into a file name and, when
 * asked to, checks whether that file already holds a sound stored under another name, recording it
 * in storedName. writeUserFile then replaces the file with the XML and reports the write to the
 * folder listing only when the result succeeds. The plan carries the outcome between the two
 * calls, so a caller can show the other name before choosing to write.
 */
#include "state/UserFileSave.h"

#include "state/FileReplacement.h"
#include "state/FolderListing.h"
#include "state/PresetFileRules.h"
#include "state/RegularFile.h"
#include "state/StrictXmlReader.h"
#include "state/XmlText.h"

namespace qc
{
namespace
{
// The name a file holds, as a load reads it: its "name", else its file name, in capitals.
juce::String storedNameOf (const juce::File& file)
{
    const auto xml = readStrictXmlFile (file);
    const auto name = xml != nullptr && xml->hasAttribute ("name") ? xml->getStringAttribute ("name")
                                                                    : file.getFileNameWithoutExtension();
    return removeNonXmlCharacters (name).toUpperCase();
}
} // namespace

PlannedSave planUserFileSave (const juce::File& folder, const juce::String& typed, const juce::String& extension,
                              AnotherNameInFile whenAnotherName)
{
    PlannedSave plan;
    plan.result.name = makeSaveName (typed, extension);
    if (plan.result.name.isEmpty())
    {
        plan.result.outcome = SaveOutcome::emptyName;
        return plan;
    }

    plan.file = fileInFolder (folder, plan.result.name, extension);
    plan.result.outcome = SaveOutcome::saved;
    // When the caller does not ask, or nothing regular exists at the path, the plan stays saved
    // without reading any existing file.
    if (whenAnotherName == AnotherNameInFile::ask && isRegularFile (plan.file))
    {
        // The stored name is read the way a load reads it, so comparing it with the name as typed
        // shows whether two different sounds clean to one file name.
        const auto stored = storedNameOf (plan.file);
        if (stored != nameAsTyped (typed, extension))
        {
            plan.result.outcome = SaveOutcome::anotherNameInFile;
            plan.result.storedName = stored;
        }
    }
    return plan;
}

SaveResult writeUserFile (const PlannedSave& plan, const juce::XmlElement& xml)
{
    auto result = plan.result;
    // The folder's stamp is taken before the write, so listedFileWritten gets the folder as it was
    // before this change.
    const auto folderBefore = folderStampOf (plan.file.getParentDirectory());
    result.outcome = replaceFileWithXml (plan.file, xml);
    if (result)
        listedFileWritten (plan.file, folderBefore);
    return result;
}
} // namespace qc
