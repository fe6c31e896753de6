// State blocks a damaged or crafted project hands the VST3 plug-in's component: it must
// never read past the block, must answer kResultFalse for what it cannot restore, and must
// keep the state it had. The blocks are built here and handed to the component's setState
// the way a host does, through a stream that can tell its size and one that cannot.

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include "tests/hosts/Vst3HostHelpers.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace Steinberg;

// A host's stream over bytes in memory; with sizeable, it also offers ISizeableStream.
class MemoryStream final : public IBStream, public ISizeableStream
{
public:
    MemoryStream (std::vector<char> data, bool sizeable) : bytes (std::move (data)), canTellSize (sizeable) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, IBStream::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            addRef();
            *obj = static_cast<IBStream*> (this);
            return kResultOk;
        }
        if (canTellSize && FUnknownPrivate::iidEqual (iid, ISizeableStream::iid))
        {
            addRef();
            *obj = static_cast<ISizeableStream*> (this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override { return --references; } // lives on the test's stack

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto n = (int32) juce::jlimit<int64> (0, (int64) bytes.size() - position, numBytes);
        if (n > 0)
            std::memcpy (buffer, bytes.data() + position, (size_t) n);
        position += n;
        if (numBytesRead != nullptr)
            *numBytesRead = n;
        return kResultOk;
    }
    tresult PLUGIN_API write (void*, int32, int32*) override { return kResultFalse; }
    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        const int64 base = mode == kIBSeekCur ? position : (mode == kIBSeekEnd ? (int64) bytes.size() : 0);
        position = juce::jlimit<int64> (0, (int64) bytes.size(), base + pos);
        if (result != nullptr)
            *result = position;
        return kResultTrue;
    }
    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos != nullptr)
            *pos = position;
        return kResultTrue;
    }
    tresult PLUGIN_API getStreamSize (int64& size) override
    {
        size = (int64) bytes.size();
        return kResultOk;
    }
    tresult PLUGIN_API setStreamSize (int64) override { return kResultFalse; }

private:
    std::vector<char> bytes;
    bool canTellSize;
    int64 position = 0;
    std::atomic<uint32> references { 1 };
};

std::vector<char> bytesOf (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const char*> (block.getData());
    return { data, data + block.getSize() };
}

// The framework's trailer behind a plug-in's own block: a zero, the private data's size
// (here any number), then the marker.
std::vector<char> withTrailer (std::vector<char> bytes, juce::uint64 privateSize)
{
    for (int i = 0; i < 8; ++i)
        bytes.push_back (0);
    for (int i = 0; i < 8; ++i)
        bytes.push_back ((char) (privateSize >> (8 * i)));
    for (const char c : std::string ("JUCEPrivateData"))
        bytes.push_back (c);
    return bytes;
}

struct Vst3HostileState : ::testing::Test
{
    void SetUp() override
    {
        plugin = Vst3Host::load();
        ASSERT_NE (plugin, nullptr);
        component = static_cast<Vst::IComponent*> (plugin->getPlatformSpecificData());
        ASSERT_NE (component, nullptr);

        // Away from the defaults, so that a restore of anything would show.
        for (auto* p : plugin->getParameters())
            p->setValueNotifyingHost (0.37f);
        Vst3Host::processSilence (*plugin, 256);
    }

    std::unique_ptr<juce::XmlElement> pluginState()
    {
        juce::MemoryBlock host;
        plugin->getStateInformation (host);
        return Vst3Host::pluginStateXml (host);
    }

    // The block the component itself writes: the plug-in's block and the framework's trailer.
    std::vector<char> componentBlock()
    {
        juce::MemoryBlock host;
        plugin->getStateInformation (host);
        return bytesOf (Vst3Host::pluginStateBlock (host));
    }

    tresult setState (const std::vector<char>& bytes, bool sizeable)
    {
        MemoryStream stream (bytes, sizeable);
        return component->setState (&stream);
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    Vst::IComponent* component = nullptr;
};
} // namespace

TEST_F (Vst3HostileState, BlocksThatCannotBeRestoredAreRefusedAndChangeNothing)
{
    const auto good = componentBlock();
    ASSERT_GT (good.size(), 200u);
    const auto trailerSize = 8u + 8u + 15u;
    const std::vector<char> ours (good.begin(), good.end() - (std::ptrdiff_t) trailerSize);
    const auto length = (juce::uint64) ours.size();

    std::vector<std::pair<std::string, std::vector<char>>> cases = {
        { "1 byte", { 'V' } },
        { "3 bytes", { 'V', 'C', '2' } },
        { "junk of the same size", std::vector<char> (good.size(), '\x5a') },
        // The size field wraps the wrapper's remaining size to 64 KiB past the block.
        { "trailer: size reaching 64 KiB past the end", withTrailer (ours, ~juce::uint64 (0) - 65536 - 22) },
        { "trailer: size of 2^63", withTrailer (ours, juce::uint64 (1) << 63) },
        { "trailer: size one byte more than the block holds", withTrailer (ours, length + 1) },
        { "trailer: size of the whole block", withTrailer (ours, length + 8) },
        { "trailer alone", withTrailer ({}, 0) },
        { "marker alone", withTrailer ({}, 0) },
    };
    cases.back().second.erase (cases.back().second.begin(), cases.back().second.begin() + 16);
    for (int i = 1; i < 64; ++i)
    {
        const auto cut = good.size() * (size_t) i / 64;
        cases.push_back ({ "cut to " + std::to_string (cut) + " of " + std::to_string (good.size()) + " bytes",
                           std::vector<char> (good.begin(), good.begin() + (std::ptrdiff_t) cut) });
    }

    const auto before = pluginState();
    ASSERT_NE (before, nullptr);
    for (const bool sizeable : { true, false })
    {
        for (const auto& [label, bytes] : cases)
        {
            SCOPED_TRACE (label + (sizeable ? " (sizeable stream)" : " (plain stream)"));
            EXPECT_EQ (setState (bytes, sizeable), kResultFalse);
            const auto after = pluginState();
            ASSERT_NE (after, nullptr);
            EXPECT_TRUE (after->isEquivalentTo (before.get(), false));
        }
    }
}

TEST_F (Vst3HostileState, WholeBlocksStillRestore)
{
    const auto good = componentBlock();
    const auto saved = pluginState();
    ASSERT_NE (saved, nullptr);

    for (const bool sizeable : { true, false })
    {
        SCOPED_TRACE (sizeable ? "sizeable stream" : "plain stream");
        for (auto* p : plugin->getParameters())
            p->setValueNotifyingHost (0.81f);
        Vst3Host::processSilence (*plugin, 256);

        EXPECT_EQ (setState (good, sizeable), kResultTrue);
        Vst3Host::processSilence (*plugin, 256);
        const auto restored = pluginState();
        ASSERT_NE (restored, nullptr);
        EXPECT_TRUE (restored->isEquivalentTo (saved.get(), false));
    }

    // Our own block without the framework's trailer, as an older version wrote it.
    const std::vector<char> ours (good.begin(), good.end() - 31);
    EXPECT_EQ (setState (ours, true), kResultTrue);
}
