#pragma once

// A small CLAP host for tests: the host callbacks, event lists, streams and audio buffers.
// Uses only the project's ABI declarations, so it can drive the built module by path.

#include "clap/ClapAbi.h"

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace clapTest
{

// One host per plug-in instance; records what the plug-in asked of it.
class TestHost
{
public:
    TestHost();

    const clap_host* get() const { return &host; }

    int flushRequests = 0;
    std::vector<uint32_t> rescans;
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;
    std::set<int> fds;
    std::map<int, uint32_t> fdFlags;      // as registered or last modified
    std::set<clap_id> timers;
    std::map<clap_id, uint32_t> timerPeriods; // milliseconds
    // Called on a resize request, as a host resizes its window; the request is refused when it says so.
    std::function<bool (uint32_t, uint32_t)> onResizeRequest;
    bool offerEventLoop = true; // timer and fd support
    bool offerFds = true;       // fd support, where the event loop is offered

private:
    static TestHost& self (const clap_host* h) { return *static_cast<TestHost*> (h->host_data); }
    static const void* QCLAP_ABI getExtension (const clap_host*, const char* id);

    clap_host host {};
    clap_id nextTimer = 1;
};

// Input events in time order, as the host hands them over.
class InputEvents
{
public:
    InputEvents();

    void noteOn (uint32_t time, int16_t key, double velocity, int16_t channel = 0);
    void noteOff (uint32_t time, int16_t key, int16_t channel = 0);
    void choke (uint32_t time, int16_t key, int16_t channel = 0);
    void midi (uint32_t time, uint8_t status, uint8_t d1, uint8_t d2);
    void paramValue (uint32_t time, clap_id id, double value, void* cookie = nullptr);
    void clear() { storage.clear(); }

    const clap_input_events* get() const { return &list; }
    uint32_t size() const { return (uint32_t) storage.size(); }

private:
    void add (const void* event, size_t size);

    std::vector<std::vector<uint64_t>> storage; // 8-byte aligned copies
    clap_input_events list {};
};

// Collects what the plug-in sends to the host.
class OutputEvents
{
public:
    OutputEvents();

    struct Event
    {
        uint16_t type = 0;
        uint32_t time = 0;
        clap_id paramId = QCLAP_INVALID_ID;
        double value = 0.0;
    };

    std::vector<Event> events;
    const clap_output_events* get() const { return &list; }

private:
    clap_output_events list {};
};

// Streams that move at most `chunk` bytes per call, like hosts that read and write in pieces.
class MemoryOutStream
{
public:
    explicit MemoryOutStream (size_t chunkSize = 1u << 30);
    const clap_ostream* get() const { return &stream; }
    std::vector<char> bytes;

private:
    size_t chunk;
    clap_ostream stream {};
};

class MemoryInStream
{
public:
    MemoryInStream (std::vector<char> data, size_t chunkSize = 1u << 30);
    const clap_istream* get() const { return &stream; }

private:
    std::vector<char> bytes;
    size_t pos = 0, chunk;
    clap_istream stream {};
};

// A stereo in, stereo out block of float audio.
struct AudioBlock
{
    AudioBlock (uint32_t channels, uint32_t frames);

    std::vector<std::vector<float>> in, out;
    std::vector<float*> inPtrs, outPtrs;
    clap_audio_buffer inBuffer {}, outBuffer {};

    clap_process makeProcess (uint32_t frames, const clap_input_events* events, const clap_output_events* outEvents,
                              const clap_event_transport* transport = nullptr);
};

// Plug-in side helpers.
template <typename Ext>
const Ext* extension (const clap_plugin* plugin, const char* id)
{
    return static_cast<const Ext*> (plugin->get_extension (plugin, id));
}

struct ParamInfo
{
    clap_param_info info {};
    std::string name;
};

std::vector<ParamInfo> allParams (const clap_plugin* plugin);
const ParamInfo* findParam (const std::vector<ParamInfo>& params, const std::string& name);
std::vector<char> saveState (const clap_plugin* plugin, size_t chunk = 1u << 30);

} // namespace clapTest
