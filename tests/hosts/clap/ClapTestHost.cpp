/*
 * Implements the test side of a CLAP host. TestHost fills a clap_host whose host_data points back
 * at itself, so the static extension tables served by getExtension can find the instance and
 * record each request the plug-in makes in its public fields. InputEvents keeps word-aligned
 * copies of events sorted by time behind a clap_input_events, and OutputEvents reduces what the
 * plug-in pushes to flat Event records. The memory streams move at most a chunk per call, so
 * plug-ins must handle partial reads and writes. Each of these types stores `this` in a C struct,
 * so an instance must stay where it was built.
 */
#include "ClapTestHost.h"

#include <algorithm>

namespace clapTest
{

//==============================================================================
TestHost::TestHost()
{
    host.clap_version = QCLAP_VERSION_INIT;
    // The static callbacks reach this instance through host_data by way of self(). A copied or
    // moved TestHost would leave host_data pointing at the old object.
    host.host_data = this;
    host.name = "Quorvel test host";
    host.vendor = "Quorvel Software Company";
    host.url = "https://quorvel.example.com";
    host.version = "1";
    host.get_extension = getExtension;
    // Restart, process and callback requests are accepted and ignored, so nothing records them.
    host.request_restart = [] (const clap_host*) {};
    host.request_process = [] (const clap_host*) {};
    host.request_callback = [] (const clap_host*) {};
}

// The tables are static and shared by every TestHost. Each callback routes through the clap_host
// it is handed, so one table serves any number of hosts. The offer flags are read on each query,
// so changing them affects only later lookups.
const void* QCLAP_ABI TestHost::getExtension (const clap_host* h, const char* id)
{
    // Rescan flags are appended in call order. The clear callback does nothing. Flush requests
    // only increment a counter, which StrictHostLoop compares with the count it last served.
    static const clap_host_params params {
        [] (const clap_host* hh, uint32_t flags) { self (hh).rescans.push_back (flags); },
        [] (const clap_host*, clap_id, uint32_t) {},
        [] (const clap_host* hh) { ++self (hh).flushRequests; }
    };
    static const clap_host_state state { [] (const clap_host*) {} };
    static const clap_host_gui gui {
        [] (const clap_host*) {},
        [] (const clap_host* hh, uint32_t w, uint32_t hgt)
        {
            // The size is recorded before the handler is asked, so refused requests also appear in
            // resizeRequests. With no handler set, every request is accepted.
            auto& s = self (hh);
            s.resizeRequests.emplace_back (w, hgt);
            return s.onResizeRequest == nullptr || s.onResizeRequest (w, hgt);
        },
        [] (const clap_host*) { return false; },
        [] (const clap_host*) { return false; },
        [] (const clap_host*, bool) {}
    };
    static const clap_host_timer_support timers {
        [] (const clap_host* hh, uint32_t period, clap_id* timerId)
        {
            // Ids come from nextTimer, which starts at 1 and is never reused. Registering twice
            // gives 1 and 2; unregistering 1 and registering again gives 3.
            auto& s = self (hh);
            *timerId = s.nextTimer++;
            s.timers.insert (*timerId);
            s.timerPeriods[*timerId] = period;
            return true;
        },
        [] (const clap_host* hh, clap_id timerId)
        {
            self (hh).timerPeriods.erase (timerId);
            // The result is true only for an id that was registered, so a second unregister of the
            // same id returns false.
            return self (hh).timers.erase (timerId) == 1;
        }
    };
    static const clap_host_posix_fd_support fdSupport {
        [] (const clap_host* hh, int fd, uint32_t flags)
        {
            auto& s = self (hh);
            // A duplicate registration is refused and leaves the existing flags unchanged.
            if (! s.fds.insert (fd).second)
                return false;
            s.fdFlags[fd] = flags;
            return true;
        },
        [] (const clap_host* hh, int fd, uint32_t flags)
        {
            auto& s = self (hh);
            // Modifying a descriptor that was never registered fails and stores nothing.
            if (s.fds.count (fd) == 0)
                return false;
            s.fdFlags[fd] = flags;
            return true;
        },
        [] (const clap_host* hh, int fd)
        {
            self (hh).fdFlags.erase (fd);
            return self (hh).fds.erase (fd) == 1;
        }
    };

    if (std::strcmp (id, QCLAP_EXT_PARAMS) == 0) return &params;
    if (std::strcmp (id, QCLAP_EXT_STATE) == 0) return &state;
    if (std::strcmp (id, QCLAP_EXT_GUI) == 0) return &gui;
    if (self (h).offerEventLoop && std::strcmp (id, QCLAP_EXT_TIMER_SUPPORT) == 0) return &timers;
    // Fd support needs both flags, so clearing offerEventLoop hides timers and descriptors
    // together. Any other id, including the GUI host extensions not listed here, gets nullptr.
    if (self (h).offerEventLoop && self (h).offerFds && std::strcmp (id, QCLAP_EXT_POSIX_FD_SUPPORT) == 0) return &fdSupport;
    return nullptr;
}

//==============================================================================
InputEvents::InputEvents()
{
    list.ctx = this;
    list.size = [] (const clap_input_events* l) { return static_cast<const InputEvents*> (l->ctx)->size(); };
    // An index at or past the end yields nullptr instead of reading out of range.
    list.get = [] (const clap_input_events* l, uint32_t i) -> const clap_event_header*
    {
        auto* self = static_cast<const InputEvents*> (l->ctx);
        // Storage is made of uint64_t words, so every header handed out is 8-byte aligned whatever
        // the event type.
        return i < self->storage.size() ? reinterpret_cast<const clap_event_header*> (self->storage[i].data()) : nullptr;
    };
}

void InputEvents::add (const void* event, size_t size)
{
    // The size is rounded up to whole words, and the vector zero-fills them. A 20-byte event takes
    // 3 words (24 bytes), and its last 4 bytes stay zero.
    std::vector<uint64_t> copy ((size + 7) / 8);
    std::memcpy (copy.data(), event, size);
    const uint32_t time = static_cast<const clap_event_header*> (event)->time;

    // Keep time order, later events after earlier ones at the same time.
    auto it = std::upper_bound (storage.begin(), storage.end(), time, [] (uint32_t t, const std::vector<uint64_t>& e)
                                { return t < reinterpret_cast<const clap_event_header*> (e.data())->time; });
    // For stored times 5 and 10, a new event at time 5 lands after the existing 5 and before 10,
    // so events added at the same time keep their order.
    storage.insert (it, std::move (copy));
}

static clap_event_header header (uint32_t size, uint32_t time, uint16_t type)
{
    // Every event built here is in the core event space with no flags set.
    return { size, time, QCLAP_CORE_EVENT_SPACE_ID, type, 0 };
}

void InputEvents::noteOn (uint32_t time, int16_t key, double velocity, int16_t channel)
{
    clap_event_note e {};
    e.header = header (sizeof (e), time, QCLAP_EVENT_NOTE_ON);
    // -1 is the CLAP wildcard for the note id. Velocity, port and the remaining fields keep their
    // zero values from value-initialisation unless set.
    e.note_id = -1;
    e.port_index = 0;
    e.channel = channel;
    e.key = key;
    e.velocity = velocity;
    add (&e, sizeof (e));
}

void InputEvents::noteOff (uint32_t time, int16_t key, int16_t channel)
{
    clap_event_note e {};
    e.header = header (sizeof (e), time, QCLAP_EVENT_NOTE_OFF);
    e.note_id = -1;
    e.channel = channel;
    e.key = key;
    add (&e, sizeof (e));
}

void InputEvents::choke (uint32_t time, int16_t key, int16_t channel)
{
    clap_event_note e {};
    e.header = header (sizeof (e), time, QCLAP_EVENT_NOTE_CHOKE);
    e.note_id = -1;
    e.channel = channel;
    e.key = key;
    add (&e, sizeof (e));
}

void InputEvents::midi (uint32_t time, uint8_t status, uint8_t d1, uint8_t d2)
{
    clap_event_midi e {};
    e.header = header (sizeof (e), time, QCLAP_EVENT_MIDI);
    e.data[0] = status;
    e.data[1] = d1;
    e.data[2] = d2;
    add (&e, sizeof (e));
}

void InputEvents::paramValue (uint32_t time, clap_id id, double value, void* cookie)
{
    clap_event_param_value e {};
    e.header = header (sizeof (e), time, QCLAP_EVENT_PARAM_VALUE);
    e.param_id = id;
    e.cookie = cookie;
    e.note_id = -1;
    // Port, channel and key are all -1, so the change applies to the whole parameter rather than
    // to one note. The cookie is passed through untouched.
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    e.value = value;
    add (&e, sizeof (e));
}

//==============================================================================
OutputEvents::OutputEvents()
{
    list.ctx = this;
    // Every push is accepted. Only param value and gesture events fill paramId; any other type
    // keeps QCLAP_INVALID_ID and a value of 0 and records only its type and time.
    list.try_push = [] (const clap_output_events* l, const clap_event_header* h)
    {
        auto* self = static_cast<OutputEvents*> (l->ctx);
        Event e;
        e.type = h->type;
        e.time = h->time;

        if (h->type == QCLAP_EVENT_PARAM_VALUE)
        {
            auto* v = reinterpret_cast<const clap_event_param_value*> (h);
            e.paramId = v->param_id;
            e.value = v->value;
        }
        else if (h->type == QCLAP_EVENT_PARAM_GESTURE_BEGIN || h->type == QCLAP_EVENT_PARAM_GESTURE_END)
        {
            e.paramId = reinterpret_cast<const clap_event_param_gesture*> (h)->param_id;
        }

        self->events.push_back (e);
        return true;
    };
}

//==============================================================================
MemoryOutStream::MemoryOutStream (size_t chunkSize) : chunk (chunkSize)
{
    stream.ctx = this;
    stream.write = [] (const clap_ostream* s, const void* data, uint64_t size) -> int64_t
    {
        auto* self = static_cast<MemoryOutStream*> (s->ctx);
        // At most chunk bytes are taken per call and the count is returned, so a plug-in must
        // loop. With a chunk of 3, a 10-byte write returns 3.
        const size_t n = std::min ((size_t) size, self->chunk);
        self->bytes.insert (self->bytes.end(), static_cast<const char*> (data), static_cast<const char*> (data) + n);
        return (int64_t) n;
    };
}

MemoryInStream::MemoryInStream (std::vector<char> data, size_t chunkSize) : bytes (std::move (data)), chunk (chunkSize)
{
    stream.ctx = this;
    stream.read = [] (const clap_istream* s, void* buffer, uint64_t size) -> int64_t
    {
        auto* self = static_cast<MemoryInStream*> (s->ctx);
        // The amount read is the smallest of the request, the chunk and what is left. For 10 bytes
        // and a chunk of 4, successive reads return 4, 4, 2 and then 0 at the end.
        const size_t n = std::min ({ (size_t) size, self->chunk, self->bytes.size() - self->pos });
        std::memcpy (buffer, self->bytes.data() + self->pos, n);
        self->pos += n;
        return (int64_t) n;
    };
}

//==============================================================================
AudioBlock::AudioBlock (uint32_t channels, uint32_t frames)
    : in (channels, std::vector<float> (frames, 0.0f)),
      out (channels, std::vector<float> (frames, 0.0f))
{
    for (uint32_t c = 0; c < channels; ++c)
    {
        // These pointers stay valid because the inner vectors are never resized. A copy of the
        // block would still point at the source's channels.
        inPtrs.push_back (in[c].data());
        outPtrs.push_back (out[c].data());
    }

    inBuffer.data32 = inPtrs.data();
    inBuffer.channel_count = channels;
    outBuffer.data32 = outPtrs.data();
    outBuffer.channel_count = channels;
}

clap_process AudioBlock::makeProcess (uint32_t frames, const clap_input_events* events,
                                      const clap_output_events* outEvents, const clap_event_transport* transport)
{
    clap_process p {};
    // A steady_time of -1 tells the plug-in the sample clock is unknown. The frame count must not
    // exceed the frames the block was built with.
    p.steady_time = -1;
    p.frames_count = frames;
    p.transport = transport;
    p.audio_inputs = &inBuffer;
    p.audio_outputs = &outBuffer;
    // Both directions are a single port whose channel count was set in the constructor.
    p.audio_inputs_count = 1;
    p.audio_outputs_count = 1;
    p.in_events = events;
    p.out_events = outEvents;
    return p;
}

//==============================================================================
std::vector<ParamInfo> allParams (const clap_plugin* plugin)
{
    std::vector<ParamInfo> result;
    auto* params = extension<clap_plugin_params> (plugin, QCLAP_EXT_PARAMS);
    if (params == nullptr)
        return result;

    // Without a params extension the result is empty. An entry whose get_info fails is still
    // pushed, with a zeroed info and an empty name, so each position matches its parameter index.
    const uint32_t n = params->count (plugin);
    for (uint32_t i = 0; i < n; ++i)
    {
        ParamInfo p;
        if (params->get_info (plugin, i, &p.info))
            p.name = p.info.name;
        result.push_back (p);
    }
    return result;
}

const ParamInfo* findParam (const std::vector<ParamInfo>& params, const std::string& name)
{
    // Returns the first parameter with this name. The pointer refers into params and is valid only
    // while that vector is unchanged.
    for (auto& p : params)
        if (p.name == name)
            return &p;
    return nullptr;
}

std::vector<char> saveState (const clap_plugin* plugin, size_t chunk)
{
    MemoryOutStream out (chunk);
    auto* state = extension<clap_plugin_state> (plugin, QCLAP_EXT_STATE);
    // Both a missing state extension and a failed save give an empty vector, the same as a save
    // that wrote nothing. A small chunk forces the plug-in to handle short writes.
    if (state == nullptr || ! state->save (plugin, out.get()))
        return {};
    return out.bytes;
}

} // namespace clapTest
