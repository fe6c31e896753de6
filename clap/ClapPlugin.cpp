/*
 * Adapts a framework audio processor to the host's plugin ABI. A table of static callbacks turns
 * each host call into a member call on the plugin instance, and get_extension hands out shared
 * tables for ports, parameters, state, latency, tail, GUI and event-loop support. Process splits
 * each host block at parameter and transport events and runs the processor on each sub-block, with
 * notes gathered into a MIDI buffer and the play head advanced to the sub-block's start. Parameter
 * edits made inside the plugin reach the host through listener callbacks and the toHost queue,
 * while quiet scopes stop the plugin's own handling of host changes and state loads from echoing
 * back.
 */
#include "clap/ClapPlugin.h"

#include "clap/ClapNoteInput.h"
#include "clap/ClapStateStreams.h"
#include "processor/CheckedStateRestore.h"

#include <cmath>
#include <cstring>

namespace qclap
{

//==============================================================================
void TransportPlayHead::setTransport (const clap_event_transport* t, double sampleRate)
{
    // A non-positive rate falls back to 48000 so the seconds-to-samples arithmetic below never
    // divides by zero.
    rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    present = (t != nullptr);
    // Everything is cleared first, so a field the host leaves out this block is absent rather than
    // kept from the previous transport.
    base = {};

    if (t != nullptr)
    {
        if ((t->flags & QCLAP_TRANSPORT_HAS_TEMPO) != 0)
            base.setBpm (t->tempo);

        if ((t->flags & QCLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0)
        {
            // Beat positions arrive as fixed-point values scaled by QCLAP_BEATTIME_FACTOR and are
            // divided back to quarter notes.
            base.setPpqPosition ((double) t->song_pos_beats / (double) QCLAP_BEATTIME_FACTOR);
            base.setPpqPositionOfLastBarStart ((double) t->bar_start / (double) QCLAP_BEATTIME_FACTOR);
            base.setBarCount (t->bar_number);
        }

        if ((t->flags & QCLAP_TRANSPORT_HAS_SECONDS_TIMELINE) != 0)
        {
            const double seconds = (double) t->song_pos_seconds / (double) QCLAP_SECTIME_FACTOR;
            base.setTimeInSeconds (seconds);
            // The sample position is derived from seconds at the current rate, e.g. 2 s at 48000
            // Hz gives 96000.
            base.setTimeInSamples ((int64_t) std::llround (seconds * rate));
        }

        if ((t->flags & QCLAP_TRANSPORT_HAS_TIME_SIGNATURE) != 0)
            base.setTimeSignature (TimeSignature { (int) t->tsig_num, (int) t->tsig_denom });

        base.setIsPlaying ((t->flags & QCLAP_TRANSPORT_IS_PLAYING) != 0);
        base.setIsRecording ((t->flags & QCLAP_TRANSPORT_IS_RECORDING) != 0);
        base.setIsLooping ((t->flags & QCLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0);

        if ((t->flags & QCLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0)
            base.setLoopPoints (LoopPoints { (double) t->loop_start_beats / (double) QCLAP_BEATTIME_FACTOR,
                                             (double) t->loop_end_beats / (double) QCLAP_BEATTIME_FACTOR });
    }

    current = base;
}

void TransportPlayHead::advanceTo (int sampleOffset)
{
    // The position always restarts from `base`, so repeated calls within a block do not accumulate
    // offsets.
    current = base;

    // A stopped transport stays where it is; only a playing one moves forward within the block.
    if (! present || sampleOffset == 0 || ! base.getIsPlaying())
        return;

    const double seconds = sampleOffset / rate;

    if (auto s = base.getTimeInSeconds())
        current.setTimeInSeconds (*s + seconds);
    if (auto s = base.getTimeInSamples())
        current.setTimeInSamples (*s + sampleOffset);
    if (auto ppq = base.getPpqPosition())
        if (auto bpm = base.getBpm())
            current.setPpqPosition (*ppq + seconds * *bpm / 60.0);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> TransportPlayHead::getPosition() const
{
    // Without transport from the host this reports no position at all, rather than a default one.
    if (! present)
        return {};
    return current;
}

//==============================================================================
struct ClapPlugin::Callbacks
{
    // clap_plugin
    static bool QCLAP_ABI init (const clap_plugin* p) { return from (p).init(); }
    // The plugin object owns itself once handed to the host; destroy deletes it, and the
    // destructor deactivates it if needed.
    static void QCLAP_ABI destroy (const clap_plugin* p) { delete &from (p); }
    static bool QCLAP_ABI activate (const clap_plugin* p, double sr, uint32_t minF, uint32_t maxF) { return from (p).activate (sr, minF, maxF); }
    static void QCLAP_ABI deactivate (const clap_plugin* p) { from (p).deactivate(); }
    // Processing needs no separate start or stop step; process only checks that the plugin is
    // active.
    static bool QCLAP_ABI startProcessing (const clap_plugin*) { return true; }
    static void QCLAP_ABI stopProcessing (const clap_plugin*) {}
    static void QCLAP_ABI reset (const clap_plugin* p) { from (p).reset(); }
    static clap_process_status QCLAP_ABI process (const clap_plugin* p, const clap_process* pr)
    {
        // A null process struct is reported as an error rather than dereferenced.
        return pr != nullptr ? from (p).process (*pr) : QCLAP_PROCESS_ERROR;
    }
    static const void* QCLAP_ABI getExtension (const clap_plugin*, const char* id) { return extension (id); }
    static void QCLAP_ABI onMainThread (const clap_plugin*) {}

    // audio ports
    static uint32_t QCLAP_ABI portCount (const clap_plugin*, bool) { return 1; }
    static bool QCLAP_ABI portGet (const clap_plugin* p, uint32_t index, bool isInput, clap_audio_port_info* info)
    {
        return info != nullptr && from (p).audioPortInfo (index, isInput, *info);
    }

    // port configurations: 0 stereo, 1 mono
    static uint32_t QCLAP_ABI configCount (const clap_plugin*) { return 2; }
    static bool QCLAP_ABI configGet (const clap_plugin*, uint32_t index, clap_audio_ports_config* c)
    {
        if (c == nullptr || index > 1)
            return false;

        const bool stereo = (index == 0);
        std::memset (c, 0, sizeof (*c));
        c->id = index;
        std::strncpy (c->name, stereo ? "Stereo" : "Mono", sizeof (c->name) - 1);
        c->input_port_count = 1;
        c->output_port_count = 1;
        c->has_main_input = true;
        c->main_input_channel_count = stereo ? 2 : 1;
        c->main_input_port_type = stereo ? QCLAP_PORT_STEREO : QCLAP_PORT_MONO;
        c->has_main_output = true;
        c->main_output_channel_count = stereo ? 2 : 1;
        c->main_output_port_type = stereo ? QCLAP_PORT_STEREO : QCLAP_PORT_MONO;
        return true;
    }
    static bool QCLAP_ABI configSelect (const clap_plugin* p, clap_id id)
    {
        if (id > 1)
            return false;
        // Config 0 selects stereo in and out, config 1 mono in and out; the layout only changes
        // while inactive.
        const uint32_t n = (id == 0) ? 2 : 1;
        return from (p).selectLayout (n, n);
    }

    static bool QCLAP_ABI canApplyConfiguration (const clap_plugin* p, const clap_audio_port_configuration_request* r, uint32_t n)
    {
        return from (p).configurationRequest (r, n, false);
    }
    static bool QCLAP_ABI applyConfiguration (const clap_plugin* p, const clap_audio_port_configuration_request* r, uint32_t n)
    {
        return from (p).configurationRequest (r, n, true);
    }

    // note ports
    static uint32_t QCLAP_ABI notePortCount (const clap_plugin*, bool isInput) { return isInput ? 1 : 0; }
    static bool QCLAP_ABI notePortGet (const clap_plugin*, uint32_t index, bool isInput, clap_note_port_info* info)
    {
        if (! isInput || index != 0 || info == nullptr)
            return false;

        std::memset (info, 0, sizeof (*info));
        info->id = 0;
        info->supported_dialects = QCLAP_NOTE_DIALECT_CLAP | QCLAP_NOTE_DIALECT_MIDI;
        info->preferred_dialect = QCLAP_NOTE_DIALECT_MIDI;
        std::strncpy (info->name, "MIDI In", sizeof (info->name) - 1);
        return true;
    }

    // params
    static uint32_t QCLAP_ABI paramCount (const clap_plugin* p) { return (uint32_t) from (p).params->size(); }
    static bool QCLAP_ABI paramInfo (const clap_plugin* p, uint32_t index, clap_param_info* info)
    {
        return info != nullptr && from (p).params->fillInfo ((int) index, *info);
    }
    static bool QCLAP_ABI paramValue (const clap_plugin* p, clap_id id, double* out)
    {
        auto& self = from (p);
        const int index = self.params->indexOf (id);
        if (index < 0 || out == nullptr)
            return false;
        *out = self.params->currentPlainValue (index);
        return true;
    }
    static bool QCLAP_ABI paramValueToText (const clap_plugin* p, clap_id id, double value, char* out, uint32_t capacity)
    {
        auto& self = from (p);
        // An unknown id gives index -1, which valueToText rejects.
        return self.params->valueToText (self.params->indexOf (id), value, out, capacity);
    }
    static bool QCLAP_ABI paramTextToValue (const clap_plugin* p, clap_id id, const char* text, double* out)
    {
        auto& self = from (p);
        return out != nullptr && self.params->textToValue (self.params->indexOf (id), text, *out);
    }
    static void QCLAP_ABI paramFlush (const clap_plugin* p, const clap_input_events* in, const clap_output_events* out)
    {
        from (p).flushParams (in, out);
    }

    // state
    static bool QCLAP_ABI stateSave (const clap_plugin* p, const clap_ostream* s) { return s != nullptr && from (p).saveState (*s); }
    static bool QCLAP_ABI stateLoad (const clap_plugin* p, const clap_istream* s) { return s != nullptr && from (p).loadState (*s); }

    // latency and tail
    static uint32_t QCLAP_ABI latency (const clap_plugin* p) { return (uint32_t) juce::jmax (0, from (p).processor->getLatencySamples()); }
    static uint32_t QCLAP_ABI tail (const clap_plugin* p)
    {
        auto& self = from (p);
        const double seconds = self.processor->getTailLengthSeconds();
        // An infinite tail is reported as the largest value; a finite one is rounded up to samples
        // and clamped, e.g. 1.5 s at 48000 Hz gives 72000.
        if (std::isinf (seconds))
            return UINT32_MAX;
        return (uint32_t) juce::jlimit (0.0, 4.0e9, std::ceil (seconds * self.sampleRate));
    }

    // gui
    static bool QCLAP_ABI guiIsApiSupported (const clap_plugin* p, const char* api, bool floating) { return from (p).guiSupported (api, floating); }
    static bool QCLAP_ABI guiPreferredApi (const clap_plugin*, const char** api, bool* floating)
    {
        // Without a native window API for this platform, no GUI is offered at all.
        if (api == nullptr || floating == nullptr || nativeWindowApi == nullptr)
            return false;
        *api = nativeWindowApi;
        *floating = false;
        return true;
    }
    static bool QCLAP_ABI guiCreate (const clap_plugin* p, const char* api, bool floating)
    {
        auto& self = from (p);
        // Only one editor may exist at a time; a second create fails until destroy.
        if (! self.guiSupported (api, floating) || self.editorView != nullptr)
            return false;

        self.editorView = std::make_unique<EditorView> (*self.processor, self.host);
        // An editor view that failed to set itself up is dropped at once, so later GUI calls see
        // no editor.
        if (! self.editorView->isValid())
        {
            self.editorView.reset();
            return false;
        }
        return true;
    }
    static void QCLAP_ABI guiDestroy (const clap_plugin* p) { from (p).editorView.reset(); }
    // Returning false leaves scaling to the framework.
    static bool QCLAP_ABI guiSetScale (const clap_plugin*, double) { return false; } // the framework reads the display scale itself
    static bool QCLAP_ABI guiGetSize (const clap_plugin* p, uint32_t* w, uint32_t* h)
    {
        auto& v = from (p).editorView;
        return v != nullptr && w != nullptr && h != nullptr && v->getSize (*w, *h);
    }
    static bool QCLAP_ABI guiCanResize (const clap_plugin* p) { auto& v = from (p).editorView; return v != nullptr && v->canResize(); }
    static bool QCLAP_ABI guiResizeHints (const clap_plugin* p, clap_gui_resize_hints* hints)
    {
        auto& v = from (p).editorView;
        return v != nullptr && hints != nullptr && v->getResizeHints (*hints);
    }
    static bool QCLAP_ABI guiAdjustSize (const clap_plugin* p, uint32_t* w, uint32_t* h)
    {
        auto& v = from (p).editorView;
        return v != nullptr && w != nullptr && h != nullptr && v->adjustSize (*w, *h);
    }
    static bool QCLAP_ABI guiSetSize (const clap_plugin* p, uint32_t w, uint32_t h) { auto& v = from (p).editorView; return v != nullptr && v->setSize (w, h); }
    static bool QCLAP_ABI guiSetParent (const clap_plugin* p, const clap_window* window)
    {
        auto& v = from (p).editorView;
        return v != nullptr && window != nullptr && v->setParent (*window);
    }
    static bool QCLAP_ABI guiSetTransient (const clap_plugin*, const clap_window*) { return false; }
    static void QCLAP_ABI guiSuggestTitle (const clap_plugin*, const char*) {}
    static bool QCLAP_ABI guiShow (const clap_plugin* p) { auto& v = from (p).editorView; return v != nullptr && v->show(); }
    static bool QCLAP_ABI guiHide (const clap_plugin* p) { auto& v = from (p).editorView; return v != nullptr && v->hide(); }

    // host-driven event loop
    static void QCLAP_ABI onTimer (const clap_plugin* p, clap_id) { from (p).eventLoop->timerFired(); }
    static void QCLAP_ABI onFd (const clap_plugin* p, int fd, uint32_t) { from (p).eventLoop->fdReady (fd); }
};

//==============================================================================
const void* ClapPlugin::extension (const char* id)
{
    using C = Callbacks;
    // These tables are built on first use and shared by all instances; each callback finds its own
    // instance through the plugin pointer.
    static const clap_plugin_audio_ports audioPorts { C::portCount, C::portGet };
    static const clap_plugin_audio_ports_config portsConfig { C::configCount, C::configGet, C::configSelect };
    static const clap_plugin_configurable_audio_ports configurablePorts { C::canApplyConfiguration, C::applyConfiguration };
    static const clap_plugin_note_ports notePorts { C::notePortCount, C::notePortGet };
    static const clap_plugin_params paramsExt { C::paramCount, C::paramInfo, C::paramValue,
                                                C::paramValueToText, C::paramTextToValue, C::paramFlush };
    static const clap_plugin_state state { C::stateSave, C::stateLoad };
    static const clap_plugin_latency latency { C::latency };
    static const clap_plugin_tail tail { C::tail };
    static const clap_plugin_gui gui { C::guiIsApiSupported, C::guiPreferredApi, C::guiCreate, C::guiDestroy,
                                       C::guiSetScale, C::guiGetSize, C::guiCanResize, C::guiResizeHints,
                                       C::guiAdjustSize, C::guiSetSize, C::guiSetParent, C::guiSetTransient,
                                       C::guiSuggestTitle, C::guiShow, C::guiHide };
    static const clap_plugin_timer_support timers { C::onTimer };
    static const clap_plugin_posix_fd_support fds { C::onFd };

    if (id == nullptr)
        return nullptr;

    const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };

    if (is (QCLAP_EXT_AUDIO_PORTS)) return &audioPorts;
    if (is (QCLAP_EXT_AUDIO_PORTS_CONFIG)) return &portsConfig;
    // Two extension ids lead to the same configurable-ports table.
    if (is (QCLAP_EXT_CONFIGURABLE_AUDIO_PORTS) || is (QCLAP_EXT_CONFIGURABLE_AUDIO_PORTS_COMPAT)) return &configurablePorts;
    if (is (QCLAP_EXT_NOTE_PORTS)) return &notePorts;
    if (is (QCLAP_EXT_PARAMS)) return &paramsExt;
    if (is (QCLAP_EXT_STATE)) return &state;
    if (is (QCLAP_EXT_LATENCY)) return &latency;
    if (is (QCLAP_EXT_TAIL)) return &tail;
    if (is (QCLAP_EXT_GUI)) return &gui;
    if (is (QCLAP_EXT_TIMER_SUPPORT)) return &timers;
    if (is (QCLAP_EXT_POSIX_FD_SUPPORT)) return &fds;
    return nullptr;
}

//==============================================================================
ClapPlugin::ClapPlugin (const clap_host* hostIn, const clap_plugin_descriptor* descriptor,
                        juce::AudioProcessor* (*makeProcessor)())
    : host (hostIn)
{
    // The thread that creates the plugin becomes the framework's message thread before the
    // processor is made, so the processor is created on it.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    processor.reset (makeProcessor());

    plugin.desc = descriptor;
    plugin.plugin_data = this;
    plugin.init = Callbacks::init;
    plugin.destroy = Callbacks::destroy;
    plugin.activate = Callbacks::activate;
    plugin.deactivate = Callbacks::deactivate;
    plugin.start_processing = Callbacks::startProcessing;
    plugin.stop_processing = Callbacks::stopProcessing;
    plugin.reset = Callbacks::reset;
    plugin.process = Callbacks::process;
    plugin.get_extension = Callbacks::getExtension;
    plugin.on_main_thread = Callbacks::onMainThread;

    // The parameter map, and so the gesture table sized from it, must exist before listeners are
    // added, because the listener callbacks check indices against it.
    params = std::make_unique<ParameterMap> (*processor);
    hostGestureOpen.assign ((size_t) params->size(), 0);
    processor->setPlayHead (&playHead);

    for (auto* p : processor->getParameters())
        p->addListener (this);
}

ClapPlugin::~ClapPlugin()
{
    // The editor view holds the processor, so it goes first, before the processor is released and
    // destroyed.
    editorView.reset();

    if (active)
        deactivate();

    // Listeners are removed before the processor is destroyed, so no callback reaches a
    // half-destroyed plugin.
    for (auto* p : processor->getParameters())
        p->removeListener (this);

    eventLoop->detach (host);
    processor->setPlayHead (nullptr);
    processor.reset();
}

bool ClapPlugin::init()
{
    // Either host extension may be absent; later uses check for null before calling.
    hostParams = static_cast<const clap_host_params*> (host->get_extension (host, QCLAP_EXT_PARAMS));
    hostAudioPorts = static_cast<const clap_host_audio_ports*> (host->get_extension (host, QCLAP_EXT_AUDIO_PORTS));
    eventLoop->attach (host);
    return true;
}

bool ClapPlugin::activate (double rate, uint32_t, uint32_t maxFrames)
{
    // A zero rate or zero maximum block is refused, leaving the plugin inactive.
    if (rate <= 0.0 || maxFrames == 0)
        return false;

    sampleRate = rate;
    // The block size is capped at 1 << 20 frames, which bounds the scratch allocation below.
    maxBlock = (int) juce::jmin (maxFrames, 1u << 20);

    const int numCh = (int) juce::jmax (numChannels (true), numChannels (false));
    // One scratch lane of maxBlock samples per channel, sized for the wider of input and output,
    // backs channels the host does not supply.
    scratch.assign ((size_t) (numCh * maxBlock), 0.0f);
    channels.assign ((size_t) numCh, nullptr);
    subBlockChannels.assign ((size_t) numCh, nullptr);

    midiRoom = 2048;
    midi.clear();
    // Room is reserved here so that appending notes during process does not have to grow the
    // buffer.
    midi.ensureSize ((size_t) midiRoom * 16);

    processor->setRateAndBufferSizeDetails (rate, maxBlock);
    processor->prepareToPlay (rate, maxBlock);
    active = true;
    return true;
}

void ClapPlugin::deactivate()
{
    if (! active)
        return;

    processor->releaseResources();
    active = false;
}

void ClapPlugin::reset() { processor->reset(); }

//==============================================================================
clap_process_status ClapPlugin::process (const clap_process& pr)
{
    if (! active)
        return QCLAP_PROCESS_ERROR;

    juce::ScopedNoDenormals noDenormals;

    // The host promised no more than activate's maximum.
    const int frames = (int) juce::jmin (pr.frames_count, (uint32_t) maxBlock);
    bindChannels (pr, frames);
    playHead.setTransport (pr.transport, sampleRate);

    const clap_input_events* events = pr.in_events;
    // A missing event list or size callback is treated as zero events.
    EventCursor cursor { events, (events != nullptr && events->size != nullptr) ? events->size (events) : 0 };
    int pos = 0;
    // The loop runs at least once, so with zero frames no audio is processed, and every parameter
    // event is still applied by the loop below.
    do
    {
        const int end = takeEventsUntilSplit (cursor, pos, frames);
        if (end > pos)
        {
            // The play head moves by the distance from the last transport event, e.g. a transport
            // event at 64 and a sub-block starting at 128 advance it by 64 samples.
            playHead.advanceTo (pos - cursor.transportOffset);
            processSubBlock (pos, end - pos);
        }
        pos = end;
    }
    while (pos < frames);

    // Whatever is left (times past the block's end) still takes effect.
    for (; cursor.next < cursor.count; ++cursor.next)
        if (const clap_event_header* e = events->get (events, cursor.next))
            applyParamEvent (*e);

    // Edits the processor made while processing go back to the host in the same call.
    sendChangesToHost (pr.out_events);
    return QCLAP_PROCESS_CONTINUE;
}

// The processor works in place on the output channels; channels the host left out are
// served from scratch memory so the processor always sees its full layout.
void ClapPlugin::bindChannels (const clap_process& pr, int frames)
{
    const clap_audio_buffer* in = (pr.audio_inputs_count > 0) ? pr.audio_inputs : nullptr;
    const clap_audio_buffer* out = (pr.audio_outputs_count > 0) ? pr.audio_outputs : nullptr;

    for (int ch = 0; ch < (int) channels.size(); ++ch)
    {
        // Output channels the host did not provide point into scratch, so the processor writes
        // there and the result is discarded.
        float* dest = (out != nullptr && out->data32 != nullptr && (uint32_t) ch < out->channel_count)
                          ? out->data32[ch] : scratch.data() + (size_t) ch * (size_t) maxBlock;
        channels[(size_t) ch] = dest;

        const float* src = (in != nullptr && in->data32 != nullptr && (uint32_t) ch < in->channel_count)
                               ? in->data32[ch] : nullptr;
        // Missing input channels are zeroed; memmove is used because the host's input and output
        // memory may overlap.
        if (src == nullptr)
            std::fill (dest, dest + frames, 0.0f);
        else if (src != dest)
            std::memmove (dest, src, sizeof (float) * (size_t) frames);
    }

    // Nothing we write is constant; a mask left from an earlier block would make the host drop samples.
    for (uint32_t i = 0; i < pr.audio_outputs_count && pr.audio_outputs != nullptr; ++i)
        pr.audio_outputs[i].constant_mask = 0;
}

// Takes the events from `pos` up to the next parameter or transport change after it, which
// splits the block, and returns where the sub-block ends. Notes go into `midi` on the way.
int ClapPlugin::takeEventsUntilSplit (EventCursor& cursor, int pos, int frames)
{
    // The sub-block never exceeds maxBlock, the size the processor was prepared for.
    const int chunkEnd = juce::jmin (frames, pos + maxBlock);
    midi.clear();
    int midiUsed = 0;

    for (; cursor.next < cursor.count; ++cursor.next)
    {
        const clap_event_header* e = cursor.events->get (cursor.events, cursor.next);
        if (e == nullptr)
            continue;

        // Event times are clamped into the block, so an event timed before `pos` takes effect at
        // `pos` and one past the end at the last frame.
        const int t = juce::jlimit (pos, juce::jmax (pos, frames - 1), (int) e->time);
        const bool splits = e->space_id == QCLAP_CORE_EVENT_SPACE_ID
                            && (e->type == QCLAP_EVENT_PARAM_VALUE || e->type == QCLAP_EVENT_TRANSPORT);

        if (t >= chunkEnd)
            break;

        if (splits)
        {
            // A split event later than `pos` ends the sub-block there and is left for the next
            // call, which applies it first.
            if (t > pos)
                return t;
            // A split event at exactly `pos` is applied before any audio, and the scan carries on
            // with the same sub-block.
            applySplittingEvent (*e, t, cursor);
            continue;
        }

        // Notes stop being appended once fewer than 16 units of room remain, so the reserved MIDI
        // buffer does not grow on the audio thread; later notes in the sub-block are lost.
        if (midiUsed + 16 <= midiRoom)
            midiUsed += appendNoteEvent (*e, midi, t - pos);
    }
    return chunkEnd;
}

void ClapPlugin::applySplittingEvent (const clap_event_header& e, int time, EventCursor& cursor)
{
    // A transport event smaller than the full transport struct is not read as one; it falls to
    // applyParamEvent, which ignores it by type.
    if (e.type == QCLAP_EVENT_TRANSPORT && e.size >= sizeof (clap_event_transport))
    {
        playHead.setTransport (reinterpret_cast<const clap_event_transport*> (&e), sampleRate);
        // Remembers where the new transport starts, so later sub-blocks advance the play head from
        // this point.
        cursor.transportOffset = time;
    }
    else
    {
        applyParamEvent (e);
    }
}

void ClapPlugin::processSubBlock (int start, int numSamples)
{
    // Each channel pointer is offset to the sub-block's start, so the processor sees frames
    // `start` onward as frame 0.
    for (size_t ch = 0; ch < channels.size(); ++ch)
        subBlockChannels[ch] = channels[ch] + start;

    // Refers to the host's memory; fewer than 32 channels never allocate.
    juce::AudioBuffer<float> buffer (subBlockChannels.data(), (int) subBlockChannels.size(), numSamples);
    processor->processBlock (buffer, midi);
}

//==============================================================================
uint32_t ClapPlugin::numChannels (bool isInput) const
{
    if (auto* bus = processor->getBus (isInput, 0))
        return (uint32_t) bus->getNumberOfChannels();
    return 0;
}

bool ClapPlugin::audioPortInfo (uint32_t index, bool isInput, clap_audio_port_info& info) const
{
    auto* bus = processor->getBus (isInput, 0);
    if (index != 0 || bus == nullptr)
        return false;

    std::memset (&info, 0, sizeof (info));
    info.id = 0;
    bus->getName().copyToUTF8 (info.name, sizeof (info.name));
    info.flags = QCLAP_AUDIO_PORT_IS_MAIN;
    info.channel_count = (uint32_t) bus->getNumberOfChannels();
    // Only 1 and 2 channels get a port type name; any other count is reported without one.
    info.port_type = info.channel_count == 1 ? QCLAP_PORT_MONO : (info.channel_count == 2 ? QCLAP_PORT_STEREO : nullptr);
    info.in_place_pair = 0;
    return true;
}

bool ClapPlugin::selectLayout (uint32_t inputChannels, uint32_t outputChannels)
{
    // Layout changes are refused while active, because activate sized the buffers for the current
    // channel count.
    if (active)
        return false;

    // Counts other than 1 or 2 become a disabled bus, which the processor's check normally
    // rejects.
    const auto toSet = [] (uint32_t n) { return n == 1 ? juce::AudioChannelSet::mono()
                                              : n == 2 ? juce::AudioChannelSet::stereo()
                                                       : juce::AudioChannelSet::disabled(); };

    auto layout = processor->getBusesLayout();
    layout.inputBuses.getReference (0) = toSet (inputChannels);
    layout.outputBuses.getReference (0) = toSet (outputChannels);

    if (! processor->checkBusesLayoutSupported (layout))
        return false;

    return processor->setBusesLayout (layout);
}

bool ClapPlugin::configurationRequest (const clap_audio_port_configuration_request* requests, uint32_t count, bool apply)
{
    if (active || (requests == nullptr && count > 0))
        return false;

    // Starts from the current layout, so a request that names only one side keeps the other side's
    // count.
    uint32_t inCh = numChannels (true), outCh = numChannels (false);

    for (uint32_t i = 0; i < count; ++i)
    {
        const auto& r = requests[i];
        // Only port 0 with one or two channels can be configured, and a named port type must agree
        // with the count.
        if (r.port_index != 0 || r.channel_count < 1 || r.channel_count > 2)
            return false;
        if (r.port_type != nullptr
            && std::strcmp (r.port_type, r.channel_count == 1 ? QCLAP_PORT_MONO : QCLAP_PORT_STEREO) != 0)
            return false;
        (r.is_input ? inCh : outCh) = r.channel_count;
    }

    // Input and output must end up equal, e.g. asking for mono input alone while output is stereo
    // gives 1 against 2 and fails.
    if (inCh != outCh)
        return false;

    // With apply false this only checks; nothing changes until apply is true.
    return apply ? selectLayout (inCh, outCh) : true;
}

//==============================================================================
void ClapPlugin::applyHostValue (int index, double plain)
{
    auto& param = params->parameterAt (index);
    const float normalised = params->toNormalised (index, plain);

    // An unchanged value is skipped, so a host resending the same value triggers no listener
    // callbacks.
    if (param.getValue() == normalised)
        return;

    // The thread is stored before the index's release store; covers loads the index with acquire
    // first, so a matching index implies the matching thread is visible.
    hostEventQuiet.thread.store (std::this_thread::get_id(), std::memory_order_relaxed);
    hostEventQuiet.index.store (index, std::memory_order_release);

    param.setValue (normalised);
    // The framework's own wrappers notify this way: the parameter tree's raw values follow.
    param.sendValueChangedMessageToListeners (normalised);

    // Clearing the index ends the quiet window, so later edits to this parameter reach the host
    // again.
    hostEventQuiet.index.store (-1, std::memory_order_release);
}

void ClapPlugin::applyParamEvent (const clap_event_header& e)
{
    // Only core parameter-value events of full size are applied; everything else is ignored here.
    if (e.space_id != QCLAP_CORE_EVENT_SPACE_ID || e.type != QCLAP_EVENT_PARAM_VALUE
        || e.size < sizeof (clap_event_param_value))
        return;

    const auto& ev = reinterpret_cast<const clap_event_param_value&> (e);
    // The cookie from the event is tried first, then a binary search by id; unknown ids are
    // dropped.
    const int index = params->indexOf (ev.param_id, ev.cookie);

    if (index >= 0)
        applyHostValue (index, ev.value);
}

void ClapPlugin::flushParams (const clap_input_events* in, const clap_output_events* out)
{
    // Events are applied in list order with no timing, since flush runs outside audio processing.
    if (in != nullptr && in->size != nullptr)
    {
        const uint32_t n = in->size (in);
        for (uint32_t i = 0; i < n; ++i)
            if (const clap_event_header* e = in->get (in, i))
                applyParamEvent (*e);
    }

    sendChangesToHost (out);
}

void ClapPlugin::sendChangesToHost (const clap_output_events* out)
{
    // An exchange, not a store: it orders against the producer's exchange, so a change pushed
    // while this drains is either seen below or answered by a fresh flush request.
    flushRequested.exchange (false, std::memory_order_acq_rel);

    if (out == nullptr || out->try_push == nullptr)
        return;

    const auto pushValue = [&] (int index, float normalised)
    {
        clap_event_param_value ev {};
        // The header records the event's size, time 0, the core space, the param-value type and no
        // flags.
        ev.header = { sizeof (ev), 0, QCLAP_CORE_EVENT_SPACE_ID, (uint16_t) QCLAP_EVENT_PARAM_VALUE, 0 };
        ev.param_id = params->idAt (index);
        // -1 in the note, port, channel and key fields marks the value as applying to the whole
        // parameter, not to one note.
        ev.note_id = -1;
        ev.port_index = -1;
        ev.channel = -1;
        ev.key = -1;
        ev.value = params->toPlain (index, normalised);
        out->try_push (out, &ev.header);
    };

    // The host sees every begin matched by one end, even where the queue lost one of them.
    const auto pushGesture = [&] (int index, bool begin)
    {
        auto& open = hostGestureOpen[(size_t) index];
        // A begin is pushed only for a closed gesture and an end only for an open one, so
        // duplicates are dropped.
        if ((open != 0) == begin)
            return;
        open = begin ? 1 : 0;

        clap_event_param_gesture ev {};
        ev.header = { sizeof (ev), 0, QCLAP_CORE_EVENT_SPACE_ID,
                      (uint16_t) (begin ? QCLAP_EVENT_PARAM_GESTURE_BEGIN : QCLAP_EVENT_PARAM_GESTURE_END), 0 };
        ev.param_id = params->idAt (index);
        out->try_push (out, &ev.header);
    };

    ParamChange change;
    // Changes are sent in the order they were queued.
    while (toHost.pop (change))
    {
        if (change.kind == ParamChange::Kind::value)
            pushValue (change.index, change.normalised);
        else
            pushGesture (change.index, change.kind == ParamChange::Kind::gestureBegin);
    }

    // Changes were dropped for lack of room: resend every value so the host is in step again,
    // and close the gestures whose end may have been among them.
    if (toHost.takeOverflow())
    {
        // Every current value is resent, then every open gesture is ended; pushGesture skips
        // parameters whose gesture is already closed.
        for (int i = 0; i < params->size(); ++i)
            pushValue (i, params->parameterAt (i).getValue());
        for (int i = 0; i < params->size(); ++i)
            pushGesture (i, false);
    }
}

bool ClapPlugin::QuietScope::covers (int parameterIndex) const noexcept
{
    const int quiet = index.load (std::memory_order_acquire);
    // Both the index and the thread must match, so an edit from another thread during the quiet
    // window is still reported to the host.
    return (quiet == parameterIndex || quiet == allParameters)
           && thread.load (std::memory_order_relaxed) == std::this_thread::get_id();
}

bool ClapPlugin::isEchoOfHostChange (int parameterIndex) const noexcept
{
    return hostEventQuiet.covers (parameterIndex) || stateLoadQuiet.covers (parameterIndex);
}

void ClapPlugin::pushChange (const ParamChange& change)
{
    // The change is queued even when no flush can be requested; the next process or flush still
    // drains it.
    toHost.push (change);

    // The host then calls flush (or process, when it runs) on its own schedule.
    if (! flushRequested.exchange (true, std::memory_order_acq_rel)
        && hostParams != nullptr && hostParams->request_flush != nullptr)
        hostParams->request_flush (host);
}

void ClapPlugin::parameterValueChanged (int parameterIndex, float newValue)
{
    // Out-of-range indices and changes the plugin itself made in response to the host are not sent
    // back.
    if (parameterIndex < 0 || parameterIndex >= params->size() || isEchoOfHostChange (parameterIndex))
        return;

    pushChange ({ ParamChange::Kind::value, parameterIndex, newValue });
}

void ClapPlugin::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    if (parameterIndex < 0 || parameterIndex >= params->size() || isEchoOfHostChange (parameterIndex))
        return;

    // Gesture events carry no value, so 0 is passed as a placeholder.
    pushChange ({ gestureIsStarting ? ParamChange::Kind::gestureBegin : ParamChange::Kind::gestureEnd, parameterIndex, 0.0f });
}

//==============================================================================
bool ClapPlugin::saveState (const clap_ostream& stream)
{
    juce::MemoryBlock block;
    processor->getStateInformation (block);
    // Whatever the processor writes is streamed out as one block; the result reports whether the
    // stream took all of it.
    return writeWholeBlock (stream, block.getData(), block.getSize());
}

bool ClapPlugin::loadState (const clap_istream& stream)
{
    juce::MemoryBlock block;
    // A stream larger than maxStateBytes, or one that fails to read, leaves the state untouched.
    if (! readWholeStream (stream, block, maxStateBytes))
        return false;

    // The host learns the restored values through a rescan, not as edits.
    stateLoadQuiet.thread.store (std::this_thread::get_id(), std::memory_order_relaxed);
    // Every parameter is quiet during the restore, and only on this thread.
    stateLoadQuiet.index.store (allParameters, std::memory_order_release);
    bool restored = true;
    // A processor that implements CheckedStateRestore can report a failed restore; any other
    // processor's restore is taken as successful.
    if (auto* checked = dynamic_cast<CheckedStateRestore*> (processor.get()))
        restored = checked->restoreStateInformation (block.getData(), (int) block.getSize());
    else
        processor->setStateInformation (block.getData(), (int) block.getSize());
    stateLoadQuiet.index.store (-1, std::memory_order_release);

    // The host is asked to rescan values only after a successful restore.
    if (restored && hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (host, QCLAP_PARAM_RESCAN_VALUES);

    return restored;
}

//==============================================================================
bool ClapPlugin::guiSupported (const char* api, bool isFloating) const
{
    // Only embedded windows of the native API are supported, and only when the processor has an
    // editor.
    return nativeWindowApi != nullptr && api != nullptr && ! isFloating && std::strcmp (api, nativeWindowApi) == 0
           && processor->hasEditor();
}

} // namespace qclap
