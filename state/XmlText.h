#pragma once

#include <juce_core/juce_core.h>

namespace qc
{
// Whether XML 1.0 can carry the code point, written out or as a character reference.
bool isXmlCharacter (juce::juce_wchar c) noexcept;

// The text without the characters XML cannot carry (U+FFFE, U+FFFF, surrogates, code
// points above U+10FFFF, control characters other than tab, line feed and return). A name
// cleaned by this when it enters is written as text our own reader takes back.
juce::String removeNonXmlCharacters (const juce::String& text);
} // namespace qc
