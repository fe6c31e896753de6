#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/TestMain.h"

#include <memory>

// The plug-in under test, loaded from its built bundle as a VST3 host loads it.
struct Vst3Host
{
    // Usage: qc_vst3_host <path to "Quorvel Comb.vst3" or to the library inside it> [gtest flags]
    static juce::File bundle()
    {
        const auto& arguments = qctest::programArguments();
        if (arguments.empty())
        {
            ADD_FAILURE() << "no bundle given: qc_vst3_host <path to the .vst3 bundle> [gtest flags]";
            return {};
        }

        // The build hands over the library inside the bundle; the host wants the bundle.
        auto path = juce::File (juce::String (arguments.front()));
        while (path.exists() && ! path.hasFileExtension ("vst3") && path != path.getParentDirectory())
            path = path.getParentDirectory();
        return path;
    }

    static juce::PluginDescription describe()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle().getFullPathName());
        return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
    }

    static std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512)
    {
        juce::VST3PluginFormat format;
        juce::String error;
        return format.createInstanceFromDescription (describe(), sampleRate, blockSize, error);
    }

    // Parameter changes reach a VST3 processor with the next block.
    static void processSilence (juce::AudioPluginInstance& plugin, int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);
    }

    // The plug-in's own state block, as its component wrote it inside the host's state.
    static juce::MemoryBlock pluginStateBlock (const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock block;
        if (auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
            if (auto* component = head->getChildByName ("IComponent"))
                block.fromBase64Encoding (component->getAllSubText());
        return block;
    }

    static std::unique_ptr<juce::XmlElement> pluginStateXml (const juce::MemoryBlock& hostState)
    {
        const auto block = pluginStateBlock (hostState);
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    // A host state whose component part is the given plug-in state (parameter tree XML),
    // for restoring hand-made states through the host.
    static juce::MemoryBlock hostStateWithPluginXml (const juce::XmlElement& pluginXml)
    {
        juce::MemoryBlock pluginBlock;
        juce::AudioProcessor::copyXmlToBinary (pluginXml, pluginBlock);

        juce::XmlElement head ("VST3PluginState");
        head.createNewChildElement ("IComponent")->addTextElement (pluginBlock.toBase64Encoding());

        juce::MemoryBlock hostState;
        juce::AudioProcessor::copyXmlToBinary (head, hostState);
        return hostState;
    }
};
