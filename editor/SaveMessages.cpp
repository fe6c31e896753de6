/*
 * Builds the titles and explanations of the save dialogs from a SaveResult and from whether a
 * preset or a comb was being saved. The kind picks the wording and the file extension shown in the
 * text.
 */
#include "editor/SaveMessages.h"

namespace SaveMessages
{
namespace
{
juce::String fileName (const qc::SaveResult& result, Kind kind)
{
    // Quotes the name together with its extension: a comb named DRONE gives "DRONE.comb" in
    // quotes.
    return "\"" + result.name + (kind == Kind::preset ? ".qcomb" : ".comb") + "\"";
}
} // namespace

juce::String failureTitle (Kind kind)
{
    return kind == Kind::preset ? "PRESET NOT SAVED" : "COMB NOT SAVED";
}

juce::String failureText (const qc::SaveResult& result, Kind kind)
{
    using O = qc::SaveOutcome;
    switch (result.outcome)
    {
        case O::saved:
        // No failure text here: a file holding another name is handled by replaceQuestion instead.
        case O::anotherNameInFile:
            return {};
        case O::emptyName:
            return "The name is empty, or holds only characters a file name cannot hold.";
        case O::folderInTheWay:
            return "A folder named " + fileName (result, kind) + " is where the file would go.";
        case O::readOnlyFile:
            return "The file " + fileName (result, kind) + " is read-only.";
        case O::readOnlyFolder:
            return "The folder is read-only.";
        case O::diskFull:
            return "The disk is full.";
        case O::nameTooLong:
            return "The name is too long for this folder.";
        case O::nameNotAllowed:
            return "The name is not allowed in this folder.";
        // Falls through to the generic text below, which also covers any outcome value the switch
        // does not name.
        case O::writeFailed:
            break;
    }
    return "The file could not be written.";
}

juce::String replaceQuestion (const qc::SaveResult& result, Kind kind)
{
    // Uses storedName, the name found in the existing file, rather than the name just typed.
    return juce::String (kind == Kind::preset ? "A preset" : "A comb") + " saved as " + result.storedName
         + " has the same file name. Replace it?";
}
} // namespace SaveMessages
