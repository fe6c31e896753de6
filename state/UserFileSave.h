#pragma once

#include "state/SaveResult.h"

#include <juce_core/juce_core.h>

// A save of a preset or comb file under the name the musician typed, in two steps: first what
// the name allows (nothing may be left of it; or its file may hold a sound saved under
// another name that cleans to the same file name, which is replaced only once the musician
// agreed), then the write.
namespace qc
{
struct PlannedSave
{
    SaveResult result;  // saved when nothing stands in the way of the write
    juce::File file;
};

PlannedSave planUserFileSave (const juce::File& folder, const juce::String& typed, const juce::String& extension,
                              AnotherNameInFile whenAnotherName);

// Writes the element to the planned file; the folder's next listing shows it.
SaveResult writeUserFile (const PlannedSave& plan, const juce::XmlElement& xml);
} // namespace qc
