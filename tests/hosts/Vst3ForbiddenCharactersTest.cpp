// States the VST3 plug-in must still restore although they hold what XML forbids: the
// framework's writer puts any character of a name as a reference, also U+FFFE, U+FFFF, a
// lone surrogate or a code point above U+10FFFF.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/hosts/Vst3HostHelpers.h"

#include <string>

TEST (Vst3ForbiddenCharacters, ANameWithCharactersXmlForbidsStillRestores)
{
    auto plugin = Vst3Host::load();
    ASSERT_NE (plugin, nullptr);

    juce::MemoryBlock first;
    plugin->getStateInformation (first);
    auto edited = Vst3Host::pluginStateXml (first);
    ASSERT_NE (edited, nullptr);

    juce::String name ("A");
    for (juce::juce_wchar c : { 0xfffe, 0xffff, 0xd800, 0x110000 })
        name += juce::String::charToString (c);
    edited->getChildByName ("UI")->setAttribute ("presetName", name);
    for (auto* param : edited->getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == "freq")
            param->setAttribute ("value", 440.0);

    const auto injected = Vst3Host::hostStateWithPluginXml (*edited);
    const auto block = Vst3Host::pluginStateBlock (injected);
    const std::string bytes (static_cast<const char*> (block.getData()), block.getSize());
    ASSERT_NE (bytes.find ("A&#65534;&#65535;&#55296;&#1114112;"), std::string::npos);
    plugin->setStateInformation (injected.getData(), (int) injected.getSize());

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    const auto restored = Vst3Host::pluginStateXml (saved);
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getChildByName ("UI")->getStringAttribute ("presetName"),
               "A" + juce::String::repeatedString (juce::String::charToString (0xfffd), 4));
    for (auto* param : restored->getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == "freq")
            EXPECT_NEAR (param->getDoubleAttribute ("value"), 440.0, 1.0e-3); // the rest of the state loaded
}
