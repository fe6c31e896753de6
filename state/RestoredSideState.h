#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace qc
{
// The "UI" element of a restored state as the side-state tree: only the keys this program
// defines (LFO shapes, voicing curves, bipolar flags, locks of existing parameters, the comb
// shown, the preset name, the generator counter and the editor's scale and page), each in
// the type its readers expect. Anything else, children included, is dropped, so no undo
// snapshot copies it. Numbers are read by our own reader; the preset name is held to the
// length a saved name may have.
juce::ValueTree readRestoredSideState (const juce::XmlElement& ui,
                                       const std::function<bool (const juce::String&)>& isParameterId);
} // namespace qc
