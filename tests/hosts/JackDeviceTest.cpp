// The standalone application's audio devices, through the same framework build that it
// links: JACK is offered beside ALSA, and with a JACK server running the processor plays
// through it as the standalone plays it. tests/jack-device.sh starts a server of its own
// and names it in JACK_DEFAULT_SERVER; without one the second case has nothing to open.
#include <gtest/gtest.h>

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
// Stands between the device and the processor's player, as a witness of what flows.
class WitnessCallback final : public juce::AudioIODeviceCallback
{
public:
    explicit WitnessCallback (juce::AudioIODeviceCallback& playerToUse) : player (playerToUse) {}

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override
    {
        player.audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);

        for (int ch = 0; ch < numOutputs; ++ch)
            if (outputs[ch] != nullptr)
                for (int i = 0; i < numSamples; ++i)
                    if (! std::isfinite (outputs[ch][i]))
                        nonFinite.store (true);

        blocks.fetch_add (1);
    }

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override { player.audioDeviceAboutToStart (device); }
    void audioDeviceStopped() override { player.audioDeviceStopped(); }

    std::atomic<int> blocks { 0 };
    std::atomic<bool> nonFinite { false };

private:
    juce::AudioIODeviceCallback& player;
};

juce::StringArray deviceTypeNames (juce::AudioDeviceManager& manager)
{
    juce::StringArray names;
    for (auto* type : manager.getAvailableDeviceTypes())
        names.add (type->getTypeName());
    return names;
}
} // namespace

TEST (StandaloneAudioDevices, OfferJackBesideAlsa)
{
    // The JACK library is loaded when the list is built; a machine without it offers ALSA only.
    juce::AudioDeviceManager manager;
    const auto names = deviceTypeNames (manager);
    EXPECT_TRUE (names.contains ("ALSA")) << names.joinIntoString (", ");
    EXPECT_TRUE (names.contains ("JACK")) << names.joinIntoString (", ");
}

TEST (StandaloneAudioDevices, PlayTheProcessorThroughARunningJackServer)
{
    if (std::getenv ("JACK_DEFAULT_SERVER") == nullptr)
        GTEST_SKIP() << "no JACK server named in JACK_DEFAULT_SERVER";

    // The setup as the standalone saves it, choosing JACK and the server's own ports.
    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", "JACK");
    setup.setAttribute ("audioOutputDeviceName", "system");
    setup.setAttribute ("audioInputDeviceName", "system");
    setup.setAttribute ("audioDeviceRate", 48000.0);
    setup.setAttribute ("audioDeviceBufferSize", 1024);

    juce::AudioDeviceManager manager;
    ASSERT_EQ (manager.initialise (2, 2, &setup, false), juce::String());

    auto* device = manager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getTypeName(), "JACK");
    EXPECT_EQ (device->getName(), "system");
    EXPECT_EQ (device->getCurrentSampleRate(), 48000.0) << "the server runs at 48 kHz";
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), 1024) << "the server's period";
    EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 2);
    EXPECT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), 2);

    // As the standalone wires it: the processor's main buses only, through a player.
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    processor->disableNonMainBuses();
    processor->setRateAndBufferSizeDetails (0, 0);
    juce::AudioProcessorPlayer player;
    player.setProcessor (processor.get());
    WitnessCallback witness (player);
    manager.addAudioCallback (&witness);

    // The server's clock drives the blocks; wait for a few, but never for ever.
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    while (witness.blocks.load() < 20 && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);

    manager.removeAudioCallback (&witness);
    player.setProcessor (nullptr);

    EXPECT_GE (witness.blocks.load(), 20) << "the server called the processor's player";
    EXPECT_EQ (processor->getSampleRate(), 48000.0) << "prepared at the device's rate";
    EXPECT_EQ (processor->getBlockSize(), 1024);
    EXPECT_FALSE (witness.nonFinite.load());

    manager.closeAudioDevice();
}
