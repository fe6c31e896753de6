#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "clap/ClapAbi.h"
#include "clap/ClapEditorView.h"
#include "clap/ClapEventLoop.h"
#include "clap/ClapParamQueue.h"
#include "clap/ClapParameterMap.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace qclap
{

// The host's transport, as the framework's play head, moved to the start of each sub-block.
class TransportPlayHead final : public juce::AudioPlayHead
{
public:
    void setTransport (const clap_event_transport* transport, double sampleRate);
    void advanceTo (int sampleOffset);

    juce::Optional<PositionInfo> getPosition() const override;

private:
    bool present = false;
    double rate = 48000.0;
    PositionInfo base, current;
};

// One plug-in instance: presents the processor to a CLAP host.
class ClapPlugin final : private juce::AudioProcessorParameter::Listener
{
public:
    // The processor is made after the framework is up, on the host's main thread.
    ClapPlugin (const clap_host* host, const clap_plugin_descriptor* descriptor,
                juce::AudioProcessor* (*makeProcessor)());
    ~ClapPlugin() override;

    const clap_plugin* clapPlugin() const noexcept { return &plugin; }

    static const void* extension (const char* id);

private:
    static ClapPlugin& from (const clap_plugin* p) { return *static_cast<ClapPlugin*> (p->plugin_data); }

    // clap_plugin
    bool init();
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    void reset();
    clap_process_status process (const clap_process& process);

    // audio ports
    uint32_t numChannels (bool isInput) const;
    bool audioPortInfo (uint32_t index, bool isInput, clap_audio_port_info& info) const;
    bool selectLayout (uint32_t inputChannels, uint32_t outputChannels);
    bool configurationRequest (const clap_audio_port_configuration_request* requests, uint32_t count, bool apply);

    // params
    void applyHostValue (int index, double plain);
    void applyParamEvent (const clap_event_header& event);
    void flushParams (const clap_input_events* in, const clap_output_events* out);
    void sendChangesToHost (const clap_output_events* out);
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    bool isEchoOfHostChange (int parameterIndex) const noexcept;
    void pushChange (const ParamChange& change);

    // state
    bool saveState (const clap_ostream& stream);
    // False when the processor took nothing from the stream (an unreadable or foreign block).
    bool loadState (const clap_istream& stream);
    static constexpr size_t maxStateBytes = 64u << 20; // far above any block the processor writes

    // gui
    bool guiSupported (const char* api, bool isFloating) const;

    // The host's events in time order, as far as one block has taken them.
    struct EventCursor
    {
        const clap_input_events* events;
        uint32_t count;
        uint32_t next = 0;
        int transportOffset = 0; // where in the block the transport last changed
    };

    void bindChannels (const clap_process& process, int frames);
    int takeEventsUntilSplit (EventCursor& cursor, int pos, int frames);
    void applySplittingEvent (const clap_event_header& event, int time, EventCursor& cursor);
    void processSubBlock (int start, int numSamples);

    // Every plug-in function table entry, as a static trampoline.
    struct Callbacks;

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::SharedResourcePointer<HostEventLoop> eventLoop;

    const clap_host* host;
    const clap_host_params* hostParams = nullptr;
    const clap_host_audio_ports* hostAudioPorts = nullptr;
    clap_plugin plugin {};

    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<ParameterMap> params;
    ParamQueue toHost { 8192 };
    std::vector<uint8_t> hostGestureOpen;   // per parameter: a begin went out without its end
    std::atomic<bool> flushRequested { false };

    // A host change being applied: the listener stays quiet for it on the applying thread.
    // Host events (process, flush) and state loads (main thread) may overlap, so each has its own.
    struct QuietScope
    {
        std::atomic<int> index { -1 }; // -2 means every parameter
        std::atomic<std::thread::id> thread {};

        bool covers (int parameterIndex) const noexcept;
    };
    static constexpr int allParameters = -2;
    QuietScope hostEventQuiet, stateLoadQuiet;

    TransportPlayHead playHead;
    bool active = false;
    double sampleRate = 48000.0;
    int maxBlock = 0;
    std::vector<float> scratch;             // stands in for channels the host did not give
    std::vector<float*> channels;           // the block's channel pointers
    std::vector<float*> subBlockChannels;   // the same, moved to a sub-block's start
    juce::MidiBuffer midi;
    int midiRoom = 0;                       // messages the MIDI buffer holds without growing

    std::unique_ptr<EditorView> editorView;

    JUCE_DECLARE_NON_COPYABLE (ClapPlugin)
};

} // namespace qclap
