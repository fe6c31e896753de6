// Loads the built VST3 bundle through the framework's own VST3 hosting, as a host
// would, and checks what a host sees. The bundle path comes from the command line.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/processor/HostParameterTable.h"
#include "tests/hosts/Vst3HostHelpers.h"

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
} // namespace

TEST (Vst3Host, DescribesThePlugIn)
{
    const auto description = Vst3Host::describe();
    EXPECT_EQ (description.name, "Quorvel Comb");
    EXPECT_EQ (description.manufacturerName, "Quorvel Software Company");
    EXPECT_EQ (description.version, "1.0.2");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_TRUE (description.category.contains ("Fx")) << description.category;
    EXPECT_TRUE (description.category.contains ("Filter")) << description.category;
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST (Vst3Host, ShowsTheParameterSetWithOneBypass)
{
    auto plugin = Vst3Host::load();
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getName(), "Quorvel Comb");

    const auto rows = readHostParameterTable (hostParameterTableFile());
    ASSERT_EQ (rows.size(), 162u);

    // The wrapper adds no parameter of its own (a second bypass, a program list) to the
    // 162. Behind them it lists the controllers through which VST3 delivers MIDI pitch
    // bend and controllers; those are not automatable and hosts do not show them.
    const auto& parameters = plugin->getParameters();
    ASSERT_GE (parameters.size(), 162);

    int automatable = 0;
    for (auto* p : parameters)
    {
        if (p->isAutomatable())
            ++automatable;
        else
            EXPECT_TRUE (p->getName (100).startsWith ("MIDI CC ")) << p->getName (100);
    }
    EXPECT_EQ (automatable, 162);

    for (const auto& row : rows)
    {
        auto* p = parameters[row.index];
        EXPECT_EQ (p->getName (100), row.name) << row.index;
        EXPECT_EQ (p->getText (p->getDefaultValue(), 100), row.defaultText) << row.name;
        EXPECT_EQ (p->getCurrentValueAsText(), row.defaultText) << row.name;
    }

    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getParameterIndex(), 4);
    EXPECT_EQ (bypass->getName (100), "Bypass");

    int namedBypass = 0;
    for (auto* p : parameters)
        namedBypass += p->getName (100).equalsIgnoreCase ("Bypass") ? 1 : 0;
    EXPECT_EQ (namedBypass, 1);
}

TEST (Vst3Host, TakesMidiAndStereoAndReturnsFiniteAudio)
{
    auto plugin = Vst3Host::load();
    ASSERT_NE (plugin, nullptr);

    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);
    EXPECT_NEAR (plugin->getTailLengthSeconds(), 10.0, 1.0e-6);

    plugin->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (7);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 10);

    for (int block = 0; block < 4; ++block)
    {
        plugin->processBlock (buffer, midi);
        midi.clear();

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << "block " << block << " channel " << ch;
    }

    plugin->releaseResources();
}

// The default state must sound through the bundle: comb 1 rings on after a click, and
// the ring differs from the dry click, which is all a pass-through would give.
TEST (Vst3Host, AClickRingsOnInTheDefaultState)
{
    auto plugin = Vst3Host::load();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const int blocks = (int) (sampleRate * 0.6) / blockSize;
    const int clickBlock = (int) (sampleRate * 0.1) / blockSize; // after the voices have faded in

    double ringEnergy = 0.0;
    for (int block = 0; block < blocks; ++block)
    {
        buffer.clear();
        if (block == clickBlock)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, 0, 1.0f);

        plugin->processBlock (buffer, midi);

        // Count only what comes well after the click: the dry signal is silence there.
        if (block > clickBlock + 4)
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    const float x = buffer.getSample (ch, i);
                    ASSERT_TRUE (std::isfinite (x));
                    ringEnergy += (double) x * x;
                }
    }

    EXPECT_GT (ringEnergy, 1.0e-6);
    plugin->releaseResources();
}

TEST (Vst3Host, StateSurvivesSaveAndRestoreInAFreshInstance)
{
    auto original = Vst3Host::load();
    ASSERT_NE (original, nullptr);
    original->prepareToPlay (sampleRate, blockSize);

    // Move a spread of parameters away from their defaults: globals, each comb, choices.
    const int changed[] = { 0, 2, 5, 7, 11, 20, 23, 31, 34, 56, 68, 70, 115, 140, 161 };
    for (int index : changed)
    {
        auto* p = original->getParameters()[index];
        auto target = p->getDefaultValue() < 0.5f ? 0.8f : 0.2f;
        if (const auto steps = p->getNumSteps(); p->isDiscrete() && steps > 1)
            target = std::round (target * (float) (steps - 1)) / (float) (steps - 1);
        p->setValueNotifyingHost (target);
    }
    Vst3Host::processSilence (*original, blockSize);

    juce::MemoryBlock saved;
    original->getStateInformation (saved);

    // The block the host stores carries the plug-in's own state: parameters and side state.
    const auto pluginXml = Vst3Host::pluginStateXml (saved);
    ASSERT_NE (pluginXml, nullptr);
    EXPECT_TRUE (pluginXml->hasTagName ("QuorvelComb"));
    const auto* ui = pluginXml->getChildByName ("UI");
    ASSERT_NE (ui, nullptr);
    EXPECT_EQ (ui->getStringAttribute ("presetName"), "INIT");

    // The moved values reached the plug-in itself, not only the host's copy.
    for (auto* param : pluginXml->getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == "clip")
            EXPECT_EQ (param->getDoubleAttribute ("value"), 2.0);

    auto restored = Vst3Host::load();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (saved.getData(), (int) saved.getSize());

    for (int i = 0; i < 162; ++i)
    {
        auto* before = original->getParameters()[i];
        auto* after = restored->getParameters()[i];
        EXPECT_NEAR (after->getValue(), before->getValue(), 1.0e-5f) << before->getName (100);
        EXPECT_EQ (after->getCurrentValueAsText(), before->getCurrentValueAsText()) << before->getName (100);
    }

    juce::MemoryBlock resaved;
    restored->getStateInformation (resaved);
    const auto restoredXml = Vst3Host::pluginStateXml (resaved);
    ASSERT_NE (restoredXml, nullptr);
    ASSERT_NE (restoredXml->getChildByName ("UI"), nullptr);
    EXPECT_TRUE (restoredXml->getChildByName ("UI")->isEquivalentTo (ui, false));
}

TEST (Vst3Host, SideStateKeysSurviveARestoreThroughTheHost)
{
    auto first = Vst3Host::load();
    ASSERT_NE (first, nullptr);

    juce::MemoryBlock saved;
    first->getStateInformation (saved);
    auto xml = Vst3Host::pluginStateXml (saved);
    ASSERT_NE (xml, nullptr);

    auto* ui = xml->getChildByName ("UI");
    ASSERT_NE (ui, nullptr);
    ui->setAttribute ("presetName", "HOST CHECK");
    ui->setAttribute ("lock_freq_2", 1);
    ui->removeAttribute ("lock_mix_3");

    const auto hostState = Vst3Host::hostStateWithPluginXml (*xml);
    auto second = Vst3Host::load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (hostState.getData(), (int) hostState.getSize());

    juce::MemoryBlock resaved;
    second->getStateInformation (resaved);
    const auto restored = Vst3Host::pluginStateXml (resaved);
    ASSERT_NE (restored, nullptr);
    const auto* restoredUi = restored->getChildByName ("UI");
    ASSERT_NE (restoredUi, nullptr);
    EXPECT_EQ (restoredUi->getStringAttribute ("presetName"), "HOST CHECK");
    EXPECT_TRUE (restoredUi->getBoolAttribute ("lock_freq_2"));
    EXPECT_FALSE (restoredUi->hasAttribute ("lock_mix_3"));
}
