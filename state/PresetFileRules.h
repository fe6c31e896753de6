#pragma once

#include <juce_core/juce_core.h>

// Rules shared by preset files and comb files: the cleaned name a save uses, where its
// file lives, how a folder is listed, and how a file's root and values are read.
namespace qc
{
// The name a save stores for text the user typed: trimmed, stripped of control characters
// and of characters that XML or file names may not hold, in capitals, a device name of
// Windows given a "_" after it, and shortened until "name + extension" fits the file
// system's usual per-name byte limit. Empty when nothing usable is left.
juce::String makeSaveName (const juce::String& typed, const juce::String& extension);

// The typed text as a name the same way, but with the characters that file names may not
// hold left in: two texts that give the same save name but different names here are two
// different names ("F# DRONE" and "F DRONE").
juce::String nameAsTyped (const juce::String& typed, const juce::String& extension);

// A name whose part before the first dot is a device name of Windows (CON, PRN, AUX, NUL,
// COM1 to COM9, LPT1 to LPT9, ...), ignoring case and trailing blanks, with "_" after that
// part: "CON" gives "CON_", "nul.txt" gives "nul_.txt". Any other name is returned as it is.
juce::String avoidReservedDeviceNames (const juce::String& name);

// name cut at a character boundary to the length a saved name may have with that extension.
juce::String holdToSaveNameLength (const juce::String& name, const juce::String& extension);

// The file "name + extension" directly inside folder, whatever characters name starts with
// (a leading "~" or dots never lead elsewhere).
juce::File fileInFolder (const juce::File& folder, const juce::String& name, const juce::String& extension);

// The plain files (no folders, FIFOs or devices) directly inside folder matching wildcard,
// sorted by full path ignoring case. A missing folder gives an empty list.
juce::Array<juce::File> listFilesInFolder (const juce::File& folder, const juce::String& wildcard);

// The order of a listing: full paths ignoring case, then by case (a comparator for juce::Array).
struct ListingOrder
{
    static int compareElements (const juce::File& a, const juce::File& b);
};

// Root tag comparison ignoring case.
bool hasRootTag (const juce::XmlElement& root, const juce::String& tag);

// The number at the start of a text (0 when none), read by our own reader: the framework's
// would overflow on an exponent of ten digits. An exponent of any length saturates.
double readNumberText (const juce::String& text);

// A plain parameter value from an attribute. Missing, or not a finite number, gives fallback;
// a number beyond the float range is held to it (the parameter then snaps it into its range).
float readPlainValue (const juce::XmlElement& element, const juce::String& name, float fallback);
} // namespace qc
