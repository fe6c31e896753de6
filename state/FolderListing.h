#pragma once

#include <juce_core/juce_core.h>

// The listing of a user folder, kept between calls: a folder of many thousand presets is
// listed again only when it changed (its modification time, or the folder itself), or when
// a save of ours wrote into it. A renewed listing removes the temporaries that saves killed
// halfway left there more than a day ago; those it finds younger it checks again on later
// calls until they are gone.
namespace qc
{
// The files listFilesInFolder gives for the folder and "*" + extension, without temporaries.
juce::Array<juce::File> listUserFiles (const juce::File& folder, const juce::String& extension);

// Makes the next listing of the folder read it again.
void forgetFolderListing (const juce::File& folder);
} // namespace qc
