/*
 * Declares the plug-in ABI for a CLAP host and plug-in as plain C structs of data and
 * function-pointer tables. The host finds the entry struct by its exported symbol, calls its init
 * with the plug-in path, then asks get_factory for the factory id. The factory describes plug-ins
 * by index and creates one from an id and the host's own table. After that, each side fetches the
 * other's extension tables by id string through get_extension and casts the returned pointer to
 * the matching struct. Audio and events then pass through the process call. In C++ builds, static
 * assertions pin sizes and offsets so the layouts match what hosts read.
 */
#pragma once

// The part of the CLAP 1.2 plug-in ABI that our layer and its test host use:
// plain C types, ids and extension names, written from the published ABI.
// Only what we need is declared; layouts must stay byte-compatible with hosts.

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
 // Every function pointer uses this convention, so on Windows calls agree on __cdecl whatever
 // default the compiler would pick; other platforms keep the C default.
 #define QCLAP_ABI __cdecl
#else
 #define QCLAP_ABI
#endif

//==============================================================================
// Basics

typedef uint32_t clap_id;
// clap_id is uint32_t, so this is its largest value and marks an id that names nothing; real ids
// must stay below it.
#define QCLAP_INVALID_ID UINT32_MAX

enum
{
    // Byte capacities of the fixed name and path arrays; they count toward the checked layouts,
    // e.g. clap_param_info's 256-byte name and 1024-byte module put min_value at offset 1296.
    QCLAP_NAME_SIZE = 256,
    QCLAP_PATH_SIZE = 1024
};

// Three uint32_t fields, 12 bytes; it is the first member of the host, descriptor and entry
// structs.
typedef struct clap_version
{
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
} clap_version;

// Structs below have a member named like the type; C++ needs a second name for it.
typedef clap_version qclap_version_t;

#define QCLAP_VERSION_MAJOR 1u
#define QCLAP_VERSION_MINOR 2u
#define QCLAP_VERSION_REVISION 7u
// Brace initializer for a clap_version field, giving 1.2.7.
#define QCLAP_VERSION_INIT { QCLAP_VERSION_MAJOR, QCLAP_VERSION_MINOR, QCLAP_VERSION_REVISION }

// A host accepts any 1.x plug-in.
static inline bool qclap_version_is_compatible (clap_version v) { return v.major >= 1; }

// Fixed-point time stamps used by the transport event.
typedef int64_t clap_beattime;
typedef int64_t clap_sectime;
// Positions are fixed point: value times 2^31 in an int64, e.g. 1.5 beats is 1.5 * 2147483648 =
// 3221225472. That leaves about 2^32 whole beats or seconds of range.
#define QCLAP_BEATTIME_FACTOR (((int64_t) 1) << 31)
#define QCLAP_SECTIME_FACTOR (((int64_t) 1) << 31)

//==============================================================================
// Host

typedef struct clap_host
{
    // host_data belongs to the host; the plug-in passes the host struct back on every call rather
    // than reading it.
    qclap_version_t clap_version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;

    // The returned pointer must be cast to the table for that id, e.g. QCLAP_EXT_THREAD_CHECK to
    // clap_host_thread_check.
    const void* (QCLAP_ABI* get_extension) (const struct clap_host* host, const char* extension_id);
    void (QCLAP_ABI* request_restart) (const struct clap_host* host);
    void (QCLAP_ABI* request_process) (const struct clap_host* host);
    void (QCLAP_ABI* request_callback) (const struct clap_host* host);
} clap_host;

//==============================================================================
// Events

typedef struct clap_event_header
{
    uint32_t size;     // whole event, header included
    uint32_t time;     // sample offset within the block
    // The type values below have their core meaning only when space_id is
    // QCLAP_CORE_EVENT_SPACE_ID, so readers check the space before switching on type.
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
} clap_event_header;

#define QCLAP_CORE_EVENT_SPACE_ID ((uint16_t) 0)

enum
{
    // Bits OR-ed into header.flags.
    QCLAP_EVENT_IS_LIVE = 1 << 0,
    QCLAP_EVENT_DONT_RECORD = 1 << 1
};

enum
{
    // These numbers travel in header.type and must keep their values for hosts to agree; not every
    // type has a struct declared here.
    QCLAP_EVENT_NOTE_ON = 0,
    QCLAP_EVENT_NOTE_OFF = 1,
    QCLAP_EVENT_NOTE_CHOKE = 2,
    QCLAP_EVENT_NOTE_END = 3,
    QCLAP_EVENT_NOTE_EXPRESSION = 4,
    QCLAP_EVENT_PARAM_VALUE = 5,
    QCLAP_EVENT_PARAM_MOD = 6,
    QCLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
    QCLAP_EVENT_PARAM_GESTURE_END = 8,
    QCLAP_EVENT_TRANSPORT = 9,
    QCLAP_EVENT_MIDI = 10,
    QCLAP_EVENT_MIDI_SYSEX = 11,
    QCLAP_EVENT_MIDI2 = 12
};

// Note on, off, choke and end. -1 in note_id, port_index, channel or key is a wildcard.
typedef struct clap_event_note
{
    // 40 bytes: header 16, note_id to 20, three int16 to 26, padding to 32 so the double velocity
    // is 8-aligned, velocity to 40.
    clap_event_header header;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double velocity;
} clap_event_note;

typedef struct clap_event_param_value
{
    clap_event_header header;
    clap_id param_id;
    // After param_id ends at 20, four bytes of padding put the pointer at 24; the three int16 end
    // at 42 and padding puts value at 48, as asserted below.
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
} clap_event_param_value;

// Same layout as the value event, with amount in place of value.
typedef struct clap_event_param_mod
{
    clap_event_header header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double amount;
} clap_event_param_mod;

// Header plus one uint32_t with only 4-byte alignment, so no padding: 20 bytes.
typedef struct clap_event_param_gesture
{
    clap_event_header header;
    clap_id param_id;
} clap_event_param_gesture;

enum
{
    // Bits in the transport's flags that say which of its fields hold meaningful values.
    QCLAP_TRANSPORT_HAS_TEMPO = 1 << 0,
    QCLAP_TRANSPORT_HAS_BEATS_TIMELINE = 1 << 1,
    QCLAP_TRANSPORT_HAS_SECONDS_TIMELINE = 1 << 2,
    QCLAP_TRANSPORT_HAS_TIME_SIGNATURE = 1 << 3,
    QCLAP_TRANSPORT_IS_PLAYING = 1 << 4,
    QCLAP_TRANSPORT_IS_RECORDING = 1 << 5,
    QCLAP_TRANSPORT_IS_LOOP_ACTIVE = 1 << 6,
    QCLAP_TRANSPORT_IS_WITHIN_PRE_ROLL = 1 << 7
};

// 104 bytes: header 16, flags to 20, padding to 24, nine 8-byte fields to 96, bar_number to 100,
// two uint16 to 104.
typedef struct clap_event_transport
{
    clap_event_header header;
    uint32_t flags;
    clap_beattime song_pos_beats;
    clap_sectime song_pos_seconds;
    double tempo;
    double tempo_inc;
    clap_beattime loop_start_beats;
    clap_beattime loop_end_beats;
    clap_sectime loop_start_seconds;
    clap_sectime loop_end_seconds;
    clap_beattime bar_start;
    int32_t bar_number;
    uint16_t tsig_num;
    uint16_t tsig_denom;
} clap_event_transport;

// Header 16, port_index to 18, three data bytes to 21, padded to 24 by the header's 4-byte
// alignment.
typedef struct clap_event_midi
{
    clap_event_header header;
    uint16_t port_index;
    uint8_t data[3];
} clap_event_midi;

// size gives the count; get takes an index from 0 to size minus 1 and returns a header that the
// reader casts to the struct for its type.
typedef struct clap_input_events
{
    void* ctx;
    uint32_t (QCLAP_ABI* size) (const struct clap_input_events* list);
    const clap_event_header* (QCLAP_ABI* get) (const struct clap_input_events* list, uint32_t index);
} clap_input_events;

// try_push returns false when the list does not take the event.
typedef struct clap_output_events
{
    void* ctx;
    bool (QCLAP_ABI* try_push) (const struct clap_output_events* list, const clap_event_header* event);
} clap_output_events;

//==============================================================================
// Audio buffers and the process call

typedef struct clap_audio_buffer
{
    // One pointer per channel, channel_count of them; 8 + 8 + 4 + 4 + 8 makes the asserted 32
    // bytes.
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    uint64_t constant_mask;
} clap_audio_buffer;

// Returned by process; values from the enum below.
typedef int32_t clap_process_status;

enum
{
    QCLAP_PROCESS_ERROR = 0,
    QCLAP_PROCESS_CONTINUE = 1,
    QCLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
    QCLAP_PROCESS_TAIL = 3,
    QCLAP_PROCESS_SLEEP = 4
};

// 64 bytes: steady_time 8, frames_count to 12, padding to 16, five pointers and two counts fill
// the rest.
typedef struct clap_process
{
    int64_t steady_time;
    uint32_t frames_count;
    const clap_event_transport* transport;
    const clap_audio_buffer* audio_inputs;
    clap_audio_buffer* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events* in_events;
    const clap_output_events* out_events;
} clap_process;

//==============================================================================
// Plug-in, descriptor, factory and entry

typedef struct clap_plugin_descriptor
{
    // 12-byte version padded to 16, then nine pointers of 8 bytes: 88.
    qclap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    const char* const* features; // null-terminated
} clap_plugin_descriptor;

// Every callback receives the plugin pointer itself, so plugin_data is where the implementation
// finds its own state.
typedef struct clap_plugin
{
    const clap_plugin_descriptor* desc;
    void* plugin_data;

    bool (QCLAP_ABI* init) (const struct clap_plugin* plugin);
    void (QCLAP_ABI* destroy) (const struct clap_plugin* plugin);
    // The host gives the sample rate and the bounds on frames_count for later process calls.
    bool (QCLAP_ABI* activate) (const struct clap_plugin* plugin, double sample_rate,
                                uint32_t min_frames_count, uint32_t max_frames_count);
    void (QCLAP_ABI* deactivate) (const struct clap_plugin* plugin);
    bool (QCLAP_ABI* start_processing) (const struct clap_plugin* plugin);
    void (QCLAP_ABI* stop_processing) (const struct clap_plugin* plugin);
    void (QCLAP_ABI* reset) (const struct clap_plugin* plugin);
    clap_process_status (QCLAP_ABI* process) (const struct clap_plugin* plugin, const clap_process* process);
    const void* (QCLAP_ABI* get_extension) (const struct clap_plugin* plugin, const char* id);
    void (QCLAP_ABI* on_main_thread) (const struct clap_plugin* plugin);
} clap_plugin;

// Passed to the entry's get_factory to obtain a clap_plugin_factory.
#define QCLAP_PLUGIN_FACTORY_ID "clap.plugin-factory"

// Descriptors are read by index from 0 to get_plugin_count minus 1; create_plugin takes a
// descriptor's id string and the host table.
typedef struct clap_plugin_factory
{
    uint32_t (QCLAP_ABI* get_plugin_count) (const struct clap_plugin_factory* factory);
    const clap_plugin_descriptor* (QCLAP_ABI* get_plugin_descriptor) (const struct clap_plugin_factory* factory,
                                                                      uint32_t index);
    const clap_plugin* (QCLAP_ABI* create_plugin) (const struct clap_plugin_factory* factory,
                                                   const clap_host* host, const char* plugin_id);
} clap_plugin_factory;

// Exported under QCLAP_ENTRY_SYMBOL; the host reads clap_version, calls init with the plug-in
// path, then get_factory.
typedef struct clap_plugin_entry
{
    qclap_version_t clap_version;
    bool (QCLAP_ABI* init) (const char* plugin_path);
    void (QCLAP_ABI* deinit) (void);
    const void* (QCLAP_ABI* get_factory) (const char* factory_id);
} clap_plugin_entry;

// Name of the exported clap_plugin_entry symbol.
#define QCLAP_ENTRY_SYMBOL "clap_entry"

// Strings for a descriptor's null-terminated features array.
#define QCLAP_FEATURE_AUDIO_EFFECT "audio-effect"
#define QCLAP_FEATURE_FILTER "filter"

//==============================================================================
// Extension: audio ports

#define QCLAP_EXT_AUDIO_PORTS "clap.audio-ports"
// Values for port_type in port info and port configurations.
#define QCLAP_PORT_MONO "mono"
#define QCLAP_PORT_STEREO "stereo"

enum
{
    // Bits for clap_audio_port_info.flags.
    QCLAP_AUDIO_PORT_IS_MAIN = 1 << 0,
    QCLAP_AUDIO_PORT_SUPPORTS_64BITS = 1 << 1,
    QCLAP_AUDIO_PORT_PREFERS_64BITS = 1 << 2,
    QCLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1 << 3
};

// 288 bytes: id 4, name to 260, flags and channel_count to 268, padding to 272, port_type pointer
// to 280, in_place_pair to 284, padded to 288.
typedef struct clap_audio_port_info
{
    clap_id id;
    char name[QCLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;
    // Id of the port on the other side that may share buffers with this one, or QCLAP_INVALID_ID.
    clap_id in_place_pair;
} clap_audio_port_info;

typedef struct clap_plugin_audio_ports
{
    // Ports are counted and fetched separately per direction, with index below count for that
    // direction.
    uint32_t (QCLAP_ABI* count) (const clap_plugin* plugin, bool is_input);
    bool (QCLAP_ABI* get) (const clap_plugin* plugin, uint32_t index, bool is_input, clap_audio_port_info* info);
} clap_plugin_audio_ports;

enum
{
    // Flags for the host's rescan, saying which port properties changed.
    QCLAP_AUDIO_PORTS_RESCAN_NAMES = 1 << 0,
    QCLAP_AUDIO_PORTS_RESCAN_FLAGS = 1 << 1,
    QCLAP_AUDIO_PORTS_RESCAN_CHANNEL_COUNT = 1 << 2,
    QCLAP_AUDIO_PORTS_RESCAN_PORT_TYPE = 1 << 3,
    QCLAP_AUDIO_PORTS_RESCAN_IN_PLACE_PAIR = 1 << 4,
    QCLAP_AUDIO_PORTS_RESCAN_LIST = 1 << 5
};

typedef struct clap_host_audio_ports
{
    bool (QCLAP_ABI* is_rescan_flag_supported) (const clap_host* host, uint32_t flag);
    void (QCLAP_ABI* rescan) (const clap_host* host, uint32_t flags);
} clap_host_audio_ports;

//==============================================================================
// Extension: audio port configurations (a menu of layouts the host picks from)

#define QCLAP_EXT_AUDIO_PORTS_CONFIG "clap.audio-ports-config"

// One named layout the host can choose by id through select.
typedef struct clap_audio_ports_config
{
    clap_id id;
    char name[QCLAP_NAME_SIZE];
    uint32_t input_port_count;
    uint32_t output_port_count;
    bool has_main_input;
    uint32_t main_input_channel_count;
    const char* main_input_port_type;
    bool has_main_output;
    uint32_t main_output_channel_count;
    const char* main_output_port_type;
} clap_audio_ports_config;

typedef struct clap_plugin_audio_ports_config
{
    uint32_t (QCLAP_ABI* count) (const clap_plugin* plugin);
    bool (QCLAP_ABI* get) (const clap_plugin* plugin, uint32_t index, clap_audio_ports_config* config);
    bool (QCLAP_ABI* select) (const clap_plugin* plugin, clap_id config_id);
} clap_plugin_audio_ports_config;

//==============================================================================
// Extension: configurable audio ports (the host asks for a channel count per port)

#define QCLAP_EXT_CONFIGURABLE_AUDIO_PORTS "clap.configurable-audio-ports/1"
// Two ids for the same extension; both use the table declared below.
#define QCLAP_EXT_CONFIGURABLE_AUDIO_PORTS_COMPAT "clap.configurable-audio-ports.draft1"

// One entry per port being changed; can_apply_configuration only checks a set of requests,
// apply_configuration performs it.
typedef struct clap_audio_port_configuration_request
{
    bool is_input;
    uint32_t port_index;
    uint32_t channel_count;
    const char* port_type;
    const void* port_details;
} clap_audio_port_configuration_request;

typedef struct clap_plugin_configurable_audio_ports
{
    bool (QCLAP_ABI* can_apply_configuration) (const clap_plugin* plugin,
                                               const clap_audio_port_configuration_request* requests,
                                               uint32_t request_count);
    bool (QCLAP_ABI* apply_configuration) (const clap_plugin* plugin,
                                           const clap_audio_port_configuration_request* requests,
                                           uint32_t request_count);
} clap_plugin_configurable_audio_ports;

//==============================================================================
// Extension: note ports

#define QCLAP_EXT_NOTE_PORTS "clap.note-ports"

enum
{
    // supported_dialects is a mask of these bits; preferred_dialect holds one of them.
    QCLAP_NOTE_DIALECT_CLAP = 1 << 0,
    QCLAP_NOTE_DIALECT_MIDI = 1 << 1,
    QCLAP_NOTE_DIALECT_MIDI_MPE = 1 << 2,
    QCLAP_NOTE_DIALECT_MIDI2 = 1 << 3
};

typedef struct clap_note_port_info
{
    clap_id id;
    uint32_t supported_dialects;
    uint32_t preferred_dialect;
    char name[QCLAP_NAME_SIZE];
} clap_note_port_info;

typedef struct clap_plugin_note_ports
{
    uint32_t (QCLAP_ABI* count) (const clap_plugin* plugin, bool is_input);
    bool (QCLAP_ABI* get) (const clap_plugin* plugin, uint32_t index, bool is_input, clap_note_port_info* info);
} clap_plugin_note_ports;

//==============================================================================
// Extension: parameters

#define QCLAP_EXT_PARAMS "clap.params"

enum
{
    // Bits for clap_param_info.flags.
    QCLAP_PARAM_IS_STEPPED = 1 << 0,
    QCLAP_PARAM_IS_PERIODIC = 1 << 1,
    QCLAP_PARAM_IS_HIDDEN = 1 << 2,
    QCLAP_PARAM_IS_READONLY = 1 << 3,
    QCLAP_PARAM_IS_BYPASS = 1 << 4,
    QCLAP_PARAM_IS_AUTOMATABLE = 1 << 5,
    QCLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID = 1 << 6,
    QCLAP_PARAM_IS_AUTOMATABLE_PER_KEY = 1 << 7,
    QCLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL = 1 << 8,
    QCLAP_PARAM_IS_AUTOMATABLE_PER_PORT = 1 << 9,
    QCLAP_PARAM_IS_MODULATABLE = 1 << 10,
    QCLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID = 1 << 11,
    QCLAP_PARAM_IS_MODULATABLE_PER_KEY = 1 << 12,
    QCLAP_PARAM_IS_MODULATABLE_PER_CHANNEL = 1 << 13,
    QCLAP_PARAM_IS_MODULATABLE_PER_PORT = 1 << 14,
    QCLAP_PARAM_REQUIRES_PROCESS = 1 << 15,
    QCLAP_PARAM_IS_ENUM = 1 << 16
};

// cookie is the value the plug-in hands out here and receives back in the cookie field of param
// events for the same parameter.
typedef struct clap_param_info
{
    clap_id id;
    uint32_t flags;
    void* cookie;
    char name[QCLAP_NAME_SIZE];
    char module[QCLAP_PATH_SIZE];
    double min_value;
    double max_value;
    double default_value;
} clap_param_info;

// get_info goes by index, the other calls by param_id; flush handles parameter events outside a
// process call.
typedef struct clap_plugin_params
{
    uint32_t (QCLAP_ABI* count) (const clap_plugin* plugin);
    bool (QCLAP_ABI* get_info) (const clap_plugin* plugin, uint32_t param_index, clap_param_info* info);
    bool (QCLAP_ABI* get_value) (const clap_plugin* plugin, clap_id param_id, double* out_value);
    bool (QCLAP_ABI* value_to_text) (const clap_plugin* plugin, clap_id param_id, double value,
                                     char* out_buffer, uint32_t out_buffer_capacity);
    bool (QCLAP_ABI* text_to_value) (const clap_plugin* plugin, clap_id param_id, const char* text,
                                     double* out_value);
    void (QCLAP_ABI* flush) (const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out);
} clap_plugin_params;

enum
{
    // Flags for the host's rescan, saying what about parameters changed.
    QCLAP_PARAM_RESCAN_VALUES = 1 << 0,
    QCLAP_PARAM_RESCAN_TEXT = 1 << 1,
    QCLAP_PARAM_RESCAN_INFO = 1 << 2,
    QCLAP_PARAM_RESCAN_ALL = 1 << 3
};

enum
{
    // Flags for clear, saying what the host should drop for a parameter.
    QCLAP_PARAM_CLEAR_ALL = 1 << 0,
    QCLAP_PARAM_CLEAR_AUTOMATIONS = 1 << 1,
    QCLAP_PARAM_CLEAR_MODULATIONS = 1 << 2
};

typedef struct clap_host_params
{
    void (QCLAP_ABI* rescan) (const clap_host* host, uint32_t flags);
    void (QCLAP_ABI* clear) (const clap_host* host, clap_id param_id, uint32_t flags);
    void (QCLAP_ABI* request_flush) (const clap_host* host);
} clap_host_params;

//==============================================================================
// Extension: state

#define QCLAP_EXT_STATE "clap.state"

// A read may return fewer bytes than asked, so a loader keeps reading until it has enough or gets
// 0 or -1.
typedef struct clap_istream
{
    void* ctx;
    // Bytes read; 0 at the end of the stream, -1 on error.
    int64_t (QCLAP_ABI* read) (const struct clap_istream* stream, void* buffer, uint64_t size);
} clap_istream;

// A writer must loop on short writes: asking 1000 bytes and getting 600 means another call with
// the remaining 400.
typedef struct clap_ostream
{
    void* ctx;
    // Bytes written; -1 on error. May write fewer than asked.
    int64_t (QCLAP_ABI* write) (const struct clap_ostream* stream, const void* buffer, uint64_t size);
} clap_ostream;

typedef struct clap_plugin_state
{
    // save writes the state to the output stream; load reads it back from the input stream.
    bool (QCLAP_ABI* save) (const clap_plugin* plugin, const clap_ostream* stream);
    bool (QCLAP_ABI* load) (const clap_plugin* plugin, const clap_istream* stream);
} clap_plugin_state;

typedef struct clap_host_state
{
    // The plug-in's way to tell the host its state changed.
    void (QCLAP_ABI* mark_dirty) (const clap_host* host);
} clap_host_state;

//==============================================================================
// Extensions: latency and tail

#define QCLAP_EXT_LATENCY "clap.latency"

typedef struct clap_plugin_latency
{
    // Latency in samples.
    uint32_t (QCLAP_ABI* get) (const clap_plugin* plugin);
} clap_plugin_latency;

typedef struct clap_host_latency
{
    void (QCLAP_ABI* changed) (const clap_host* host);
} clap_host_latency;

#define QCLAP_EXT_TAIL "clap.tail"

typedef struct clap_plugin_tail
{
    uint32_t (QCLAP_ABI* get) (const clap_plugin* plugin); // samples; UINT32_MAX for infinite
} clap_plugin_tail;

typedef struct clap_host_tail
{
    void (QCLAP_ABI* changed) (const clap_host* host);
} clap_host_tail;

//==============================================================================
// Extension: GUI

#define QCLAP_EXT_GUI "clap.gui"
// Values for clap_window.api and the gui calls that take an api name.
#define QCLAP_WINDOW_API_WIN32 "win32"
#define QCLAP_WINDOW_API_COCOA "cocoa"
#define QCLAP_WINDOW_API_X11 "x11"
#define QCLAP_WINDOW_API_WAYLAND "wayland"

typedef struct clap_window
{
    const char* api;
    // Only the member matching api is meaningful; x11 is a window id rather than a pointer. The
    // pointer-sized api puts the union at offset 8 on LP64.
    union
    {
        void* cocoa;
        unsigned long x11;
        void* win32;
        void* ptr;
    };
} clap_window;

// Filled by get_resize_hints; the aspect fields apply when preserve_aspect_ratio is set.
typedef struct clap_gui_resize_hints
{
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
} clap_gui_resize_hints;

typedef struct clap_plugin_gui
{
    bool (QCLAP_ABI* is_api_supported) (const clap_plugin* plugin, const char* api, bool is_floating);
    bool (QCLAP_ABI* get_preferred_api) (const clap_plugin* plugin, const char** api, bool* is_floating);
    bool (QCLAP_ABI* create) (const clap_plugin* plugin, const char* api, bool is_floating);
    void (QCLAP_ABI* destroy) (const clap_plugin* plugin);
    // Scale factor for the plug-in's drawing.
    bool (QCLAP_ABI* set_scale) (const clap_plugin* plugin, double scale);
    bool (QCLAP_ABI* get_size) (const clap_plugin* plugin, uint32_t* width, uint32_t* height);
    bool (QCLAP_ABI* can_resize) (const clap_plugin* plugin);
    bool (QCLAP_ABI* get_resize_hints) (const clap_plugin* plugin, clap_gui_resize_hints* hints);
    // Receives a requested size and writes back, in place, the nearest size the plug-in accepts.
    bool (QCLAP_ABI* adjust_size) (const clap_plugin* plugin, uint32_t* width, uint32_t* height);
    bool (QCLAP_ABI* set_size) (const clap_plugin* plugin, uint32_t width, uint32_t height);
    bool (QCLAP_ABI* set_parent) (const clap_plugin* plugin, const clap_window* window);
    bool (QCLAP_ABI* set_transient) (const clap_plugin* plugin, const clap_window* window);
    void (QCLAP_ABI* suggest_title) (const clap_plugin* plugin, const char* title);
    bool (QCLAP_ABI* show) (const clap_plugin* plugin);
    bool (QCLAP_ABI* hide) (const clap_plugin* plugin);
} clap_plugin_gui;

typedef struct clap_host_gui
{
    void (QCLAP_ABI* resize_hints_changed) (const clap_host* host);
    // The plug-in's request for a new window size; the result says whether the host granted it.
    bool (QCLAP_ABI* request_resize) (const clap_host* host, uint32_t width, uint32_t height);
    bool (QCLAP_ABI* request_show) (const clap_host* host);
    bool (QCLAP_ABI* request_hide) (const clap_host* host);
    void (QCLAP_ABI* closed) (const clap_host* host, bool was_destroyed);
} clap_host_gui;

//==============================================================================
// Extensions: timers and file descriptors run by the host's main loop

#define QCLAP_EXT_TIMER_SUPPORT "clap.timer-support"

typedef struct clap_plugin_timer_support
{
    // Called with the id that register_timer wrote out.
    void (QCLAP_ABI* on_timer) (const clap_plugin* plugin, clap_id timer_id);
} clap_plugin_timer_support;

typedef struct clap_host_timer_support
{
    // On success the host writes the new timer's id through timer_id.
    bool (QCLAP_ABI* register_timer) (const clap_host* host, uint32_t period_ms, clap_id* timer_id);
    bool (QCLAP_ABI* unregister_timer) (const clap_host* host, clap_id timer_id);
} clap_host_timer_support;

#define QCLAP_EXT_POSIX_FD_SUPPORT "clap.posix-fd-support"

enum
{
    // Bits for the flags of register_fd, modify_fd and on_fd.
    QCLAP_POSIX_FD_READ = 1 << 0,
    QCLAP_POSIX_FD_WRITE = 1 << 1,
    QCLAP_POSIX_FD_ERROR = 1 << 2
};

typedef struct clap_plugin_posix_fd_support
{
    // Called for a registered descriptor with the flags of the events that occurred.
    void (QCLAP_ABI* on_fd) (const clap_plugin* plugin, int fd, uint32_t flags);
} clap_plugin_posix_fd_support;

typedef struct clap_host_posix_fd_support
{
    bool (QCLAP_ABI* register_fd) (const clap_host* host, int fd, uint32_t flags);
    bool (QCLAP_ABI* modify_fd) (const clap_host* host, int fd, uint32_t flags);
    bool (QCLAP_ABI* unregister_fd) (const clap_host* host, int fd);
} clap_host_posix_fd_support;

//==============================================================================
// Extension: thread check (host side)

#define QCLAP_EXT_THREAD_CHECK "clap.thread-check"

typedef struct clap_host_thread_check
{
    // Lets the plug-in ask which of the host's threads it is running on.
    bool (QCLAP_ABI* is_main_thread) (const clap_host* host);
    bool (QCLAP_ABI* is_audio_thread) (const clap_host* host);
} clap_host_thread_check;

#ifdef __cplusplus
}

// Layouts hosts rely on (LP64).
static_assert (sizeof (clap_event_header) == 16, "event header layout");
// With 8-byte pointers the header is 16 bytes and note_id plus three int16 plus padding bring the
// note event to 40; a build with other pointer sizes fails these checks instead of producing a
// layout hosts read wrongly.
static_assert (sizeof (clap_event_note) == 40, "note event layout");
static_assert (offsetof (clap_event_param_value, cookie) == 24, "param value layout");
static_assert (offsetof (clap_event_param_value, value) == 48, "param value layout");
static_assert (sizeof (clap_event_param_gesture) == 20, "gesture event layout");
static_assert (sizeof (clap_event_midi) == 24, "midi event layout");
// Layout worked through at the size constants: 16 bytes of id, flags and cookie, then 256 + 1024
// bytes of name and module.
static_assert (offsetof (clap_param_info, min_value) == 1296, "param info layout");
static_assert (sizeof (clap_event_transport) == 104, "transport event layout");
static_assert (sizeof (clap_audio_buffer) == 32, "audio buffer layout");
static_assert (sizeof (clap_process) == 64, "process layout");
static_assert (sizeof (clap_plugin_descriptor) == 88, "descriptor layout");
static_assert (sizeof (clap_audio_port_info) == 288, "audio port info layout");
// The union follows the 8-byte api pointer.
static_assert (offsetof (clap_window, x11) == 8, "window layout");
#endif
