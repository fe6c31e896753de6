// Loads the built "Quorvel Comb.clap" by path and drives it as a host would.

#include "ClapTestHost.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
 #include <windows.h>
#else
 #include <X11/Xlib.h>
 #include <dlfcn.h>
 #include <poll.h>
#endif

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>

using namespace clapTest;

namespace
{
// The parameter count every instance must report.
constexpr uint32_t expectedParameterCount = 162;
constexpr double rate = 48000.0;
// The largest block any activation here allows; run and every test's buffers use it.
constexpr uint32_t maxFrames = 512;

class ClapModule : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        // A run on another machine than the build names the module's path itself.
        const char* given = std::getenv ("QC_CLAP_PATH");
        // The QC_CLAP_PATH environment variable overrides the path compiled into the test.
        modulePath = given != nullptr ? given : QC_CLAP_PATH;
#if defined(_WIN32)
        library = LoadLibraryA (modulePath.c_str());
        ASSERT_NE (library, nullptr) << "LoadLibrary failed: " << GetLastError();
        entry = reinterpret_cast<const clap_plugin_entry*> (GetProcAddress (library, QCLAP_ENTRY_SYMBOL));
#else
        // RTLD_NOW resolves every symbol at load, so a missing one fails here and not inside a
        // test.
        library = dlopen (modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (library, nullptr) << dlerror();
        entry = static_cast<const clap_plugin_entry*> (dlsym (library, QCLAP_ENTRY_SYMBOL));
#endif
        ASSERT_NE (entry, nullptr);
        // The entry gets the module's own path, as a host passes it.
        ASSERT_TRUE (entry->init (modulePath.c_str()));
        factory = static_cast<const clap_plugin_factory*> (entry->get_factory (QCLAP_PLUGIN_FACTORY_ID));
    }

    static void TearDownTestSuite()
    {
        // The entry is deinitialised while its library is still loaded.
        if (entry != nullptr)
            entry->deinit();
        if (library != nullptr)
#if defined(_WIN32)
            FreeLibrary (library);
#else
            dlclose (library);
#endif
        // Both pointers are cleared so no later use reaches the unloaded module.
        entry = nullptr;
        library = nullptr;
    }

    // One plug-in instance with its own host.
    struct Instance
    {
        Instance()
        {
            plugin = factory->create_plugin (factory, host.get(), "com.zubo.quorvelcomb");
            // A failed init is recorded as a test failure, but the instance is kept and destroyed
            // normally.
            if (plugin != nullptr && ! plugin->init (plugin))
                ADD_FAILURE() << "init failed";
        }

        ~Instance()
        {
            if (plugin == nullptr)
                return;
            // Deactivates only if activate succeeded; tests that change activation by hand keep
            // active in step.
            if (active)
                plugin->deactivate (plugin);
            plugin->destroy (plugin);
        }

        bool activate()
        {
            active = plugin->activate (plugin, rate, 1, maxFrames);
            return active;
        }

        const clap_plugin_params& params() const { return *extension<clap_plugin_params> (plugin, QCLAP_EXT_PARAMS); }

        double value (clap_id id) const
        {
            // Starts as NaN, so a failing get_value shows up in any comparison.
            double v = std::nan ("");
            params().get_value (plugin, id, &v);
            return v;
        }

        // Looks the parameter up by its display name and gives QCLAP_INVALID_ID when none has it.
        clap_id idOf (const std::string& name) const
        {
            auto all = allParams (plugin);
            auto* p = findParam (all, name);
            return p != nullptr ? p->info.id : QCLAP_INVALID_ID;
        }

        void flush (const InputEvents& in, OutputEvents& out) { params().flush (plugin, in.get(), out.get()); }

        // Runs `blocks` blocks; an impulse at the start of the first when asked. Returns the left channel.
        std::vector<float> run (int blocks, bool impulse, InputEvents* firstBlockEvents = nullptr, int impulseBlock = 0)
        {
            std::vector<float> left;
            AudioBlock audio (2, maxFrames);
            InputEvents none;
            OutputEvents out;

            for (int b = 0; b < blocks; ++b)
            {
                // Inputs are zeroed each block, so the impulse is in one block only.
                for (auto& ch : audio.in)
                    std::fill (ch.begin(), ch.end(), 0.0f);
                if (b == impulseBlock && impulse)
                    audio.in[0][0] = audio.in[1][0] = 1.0f;

                // Events are given to the first block alone; later blocks get the empty list.
                const auto* events = (b == 0 && firstBlockEvents != nullptr) ? firstBlockEvents->get() : none.get();
                auto pr = audio.makeProcess (maxFrames, events, out.get());
                EXPECT_EQ (plugin->process (plugin, &pr), QCLAP_PROCESS_CONTINUE);
                left.insert (left.end(), audio.out[0].begin(), audio.out[0].end());

                // Every sample of every channel must be finite.
                for (auto& ch : audio.out)
                    for (float s : ch)
                        EXPECT_TRUE (std::isfinite (s));
            }
            return left;
        }

        TestHost host;
        const clap_plugin* plugin = nullptr;
        bool active = false;
    };

#if defined(_WIN32)
    static HMODULE library;
#else
    static void* library;
#endif
    static std::string modulePath;
    static const clap_plugin_entry* entry;
    static const clap_plugin_factory* factory;
};

#if defined(_WIN32)
HMODULE ClapModule::library = nullptr;
#else
void* ClapModule::library = nullptr;
#endif
std::string ClapModule::modulePath;
const clap_plugin_entry* ClapModule::entry = nullptr;
const clap_plugin_factory* ClapModule::factory = nullptr;

// Sum of squares over [from, to), clipped to the vector's size.
double energy (const std::vector<float>& x, size_t from, size_t to)
{
    double e = 0.0;
    for (size_t i = from; i < to && i < x.size(); ++i)
        e += (double) x[i] * x[i];
    return e;
}
} // namespace

TEST_F (ClapModule, EntryOffersOnePluginFactory)
{
    EXPECT_EQ (entry->clap_version.major, 1u);
    // The entry must declare CLAP 1.x, at least 1.2.
    EXPECT_GE (entry->clap_version.minor, 2u);
    ASSERT_NE (factory, nullptr);
    // The preset discovery factory is not offered.
    EXPECT_EQ (entry->get_factory ("clap.preset-discovery-factory/2"), nullptr);
    EXPECT_EQ (factory->get_plugin_count (factory), 1u);
    // One plug-in, so index 1 has no descriptor.
    EXPECT_EQ (factory->get_plugin_descriptor (factory, 1), nullptr);
}

TEST_F (ClapModule, DescriptorNamesTheProduct)
{
    const clap_plugin_descriptor* d = factory->get_plugin_descriptor (factory, 0);
    ASSERT_NE (d, nullptr);
    EXPECT_EQ (d->clap_version.major, 1u);
    EXPECT_STREQ (d->id, "com.zubo.quorvelcomb");
    EXPECT_STREQ (d->name, "Quorvel Comb");
    EXPECT_STREQ (d->vendor, "Quorvel Software Company");
    EXPECT_EQ (std::string (d->url).rfind ("https://", 0), 0u);
    EXPECT_NE (std::string (d->url).find (".example."), std::string::npos);
    EXPECT_STREQ (d->manual_url, "");
    EXPECT_STREQ (d->support_url, "");
    EXPECT_STREQ (d->version, "1.0.2");

    std::vector<std::string> features;
    for (auto* f = d->features; f != nullptr && *f != nullptr; ++f)
        features.emplace_back (*f);
    // Exactly two feature strings, in this order.
    EXPECT_EQ (features, (std::vector<std::string> { "audio-effect", "filter" }));

    TestHost host;
    // An unknown id or a null host both give no instance.
    EXPECT_EQ (factory->create_plugin (factory, host.get(), "com.zubo.other"), nullptr);
    EXPECT_EQ (factory->create_plugin (factory, nullptr, "com.zubo.quorvelcomb"), nullptr);
}

TEST_F (ClapModule, PortsAreOneMainStereoPairAndOneNoteInput)
{
    Instance inst;
    ASSERT_NE (inst.plugin, nullptr);
    auto* ports = extension<clap_plugin_audio_ports> (inst.plugin, QCLAP_EXT_AUDIO_PORTS);
    ASSERT_NE (ports, nullptr);

    for (bool isInput : { true, false })
    {
        // One port each way, stereo and main, named Input and Output; asking for index 1 fails.
        ASSERT_EQ (ports->count (inst.plugin, isInput), 1u);
        clap_audio_port_info info {};
        ASSERT_TRUE (ports->get (inst.plugin, 0, isInput, &info));
        EXPECT_STREQ (info.name, isInput ? "Input" : "Output");
        EXPECT_EQ (info.channel_count, 2u);
        EXPECT_STREQ (info.port_type, QCLAP_PORT_STEREO);
        EXPECT_NE (info.flags & QCLAP_AUDIO_PORT_IS_MAIN, 0u);
        EXPECT_FALSE (ports->get (inst.plugin, 1, isInput, &info));
    }

    auto* notes = extension<clap_plugin_note_ports> (inst.plugin, QCLAP_EXT_NOTE_PORTS);
    ASSERT_NE (notes, nullptr);
    // Notes are taken in, not sent out, in both the CLAP and MIDI dialects.
    EXPECT_EQ (notes->count (inst.plugin, false), 0u);
    ASSERT_EQ (notes->count (inst.plugin, true), 1u);
    clap_note_port_info noteInfo {};
    ASSERT_TRUE (notes->get (inst.plugin, 0, true, &noteInfo));
    EXPECT_NE (noteInfo.supported_dialects & QCLAP_NOTE_DIALECT_CLAP, 0u);
    EXPECT_NE (noteInfo.supported_dialects & QCLAP_NOTE_DIALECT_MIDI, 0u);
}

TEST_F (ClapModule, MonoIsOfferedWithEqualInputAndOutput)
{
    Instance inst;
    auto* configs = extension<clap_plugin_audio_ports_config> (inst.plugin, QCLAP_EXT_AUDIO_PORTS_CONFIG);
    auto* configurable = extension<clap_plugin_configurable_audio_ports> (inst.plugin, QCLAP_EXT_CONFIGURABLE_AUDIO_PORTS);
    auto* ports = extension<clap_plugin_audio_ports> (inst.plugin, QCLAP_EXT_AUDIO_PORTS);
    ASSERT_NE (configs, nullptr);
    ASSERT_NE (configurable, nullptr);

    // Two layouts are offered; the second is mono in and mono out.
    ASSERT_EQ (configs->count (inst.plugin), 2u);
    clap_audio_ports_config mono {};
    ASSERT_TRUE (configs->get (inst.plugin, 1, &mono));
    EXPECT_EQ (mono.main_input_channel_count, 1u);
    EXPECT_EQ (mono.main_output_channel_count, 1u);

    ASSERT_TRUE (configs->select (inst.plugin, mono.id));
    clap_audio_port_info info {};
    ASSERT_TRUE (ports->get (inst.plugin, 0, false, &info));
    EXPECT_EQ (info.channel_count, 1u);
    EXPECT_STREQ (info.port_type, QCLAP_PORT_MONO);

    const clap_audio_port_configuration_request stereoBoth[] = { { true, 0, 2, QCLAP_PORT_STEREO, nullptr },
                                                                   { false, 0, 2, QCLAP_PORT_STEREO, nullptr } };
    const clap_audio_port_configuration_request stereoOutOnly[] = { { false, 0, 2, QCLAP_PORT_STEREO, nullptr } };
    const clap_audio_port_configuration_request surround[] = { { true, 0, 6, nullptr, nullptr },
                                                                 { false, 0, 6, nullptr, nullptr } };

    // Changing only the output to stereo would leave a mono input, which is refused; six channels
    // are refused too.
    EXPECT_FALSE (configurable->can_apply_configuration (inst.plugin, stereoOutOnly, 1)); // input would stay mono
    EXPECT_FALSE (configurable->can_apply_configuration (inst.plugin, surround, 2));
    // Stereo on both sides at once is accepted and changes the input port as well.
    ASSERT_TRUE (configurable->apply_configuration (inst.plugin, stereoBoth, 2));
    ASSERT_TRUE (ports->get (inst.plugin, 0, true, &info));
    EXPECT_EQ (info.channel_count, 2u);

    // A mono instance processes a mono block.
    ASSERT_TRUE (configs->select (inst.plugin, mono.id));
    ASSERT_TRUE (inst.activate());
    // Once active, selecting another layout is refused.
    EXPECT_FALSE (configs->select (inst.plugin, 0)) << "layouts change only while inactive";
    // One channel only, matching the mono layout.
    AudioBlock audio (1, maxFrames);
    audio.in[0][0] = 1.0f;
    InputEvents none;
    OutputEvents out;
    auto pr = audio.makeProcess (maxFrames, none.get(), out.get());
    EXPECT_EQ (inst.plugin->process (inst.plugin, &pr), QCLAP_PROCESS_CONTINUE);
    for (float s : audio.out[0])
        EXPECT_TRUE (std::isfinite (s));
}

TEST_F (ClapModule, ParametersAreTheFullSetWithStableIds)
{
    // Two instances, so ids and names can be compared between them index by index.
    Instance a, b;
    const auto pa = allParams (a.plugin), pb = allParams (b.plugin);
    ASSERT_EQ (pa.size(), expectedParameterCount);
    ASSERT_EQ (pb.size(), pa.size());

    std::set<clap_id> ids;
    int bypassCount = 0;
    const auto& params = a.params();

    for (size_t i = 0; i < pa.size(); ++i)
    {
        const auto& p = pa[i];
        SCOPED_TRACE (p.name);
        EXPECT_FALSE (p.name.empty());
        EXPECT_NE (p.info.id, QCLAP_INVALID_ID);
        // insert reports false for an id already in the set.
        EXPECT_TRUE (ids.insert (p.info.id).second) << "duplicate id";
        EXPECT_EQ (pb[i].info.id, p.info.id) << "ids differ between instances";
        EXPECT_EQ (pb[i].name, p.name);
        EXPECT_LT (p.info.min_value, p.info.max_value);
        EXPECT_GE (p.info.default_value, p.info.min_value);
        EXPECT_LE (p.info.default_value, p.info.max_value);
        EXPECT_NE (p.info.flags & QCLAP_PARAM_IS_AUTOMATABLE, 0u);
        // A fresh instance holds every parameter at its declared default.
        EXPECT_DOUBLE_EQ (a.value (p.info.id), p.info.default_value);

        char text[QCLAP_NAME_SIZE] = {};
        // Each default must turn into non-empty text.
        ASSERT_TRUE (params.value_to_text (a.plugin, p.info.id, p.info.default_value, text, sizeof (text)));
        EXPECT_STRNE (text, "");

        if ((p.info.flags & QCLAP_PARAM_IS_BYPASS) != 0)
        {
            ++bypassCount;
            EXPECT_EQ (p.name, "Bypass");
            EXPECT_NE (p.info.flags & QCLAP_PARAM_IS_STEPPED, 0u);
            EXPECT_EQ (p.info.min_value, 0.0);
            EXPECT_EQ (p.info.max_value, 1.0);
        }
    }

    // Exactly one parameter carries the bypass flag.
    EXPECT_EQ (bypassCount, 1);

    struct Expected { const char* name; double min, max, def; bool stepped; const char* defaultText; };
    // Spot checks of ranges, defaults, stepping and the text of some defaults.
    const Expected table[] = {
        { "Output", -24.0, 12.0, 0.0, false, nullptr },
        { "Bypass", 0.0, 1.0, 0.0, true, "OFF" },
        { "C1 On", 0.0, 1.0, 1.0, true, "ON" },
        { "C2 On", 0.0, 1.0, 0.0, true, "OFF" },
        { "C3 Density", 1.0, 16.0, 6.0, true, nullptr },
        { "C1 Freq", 20.0, 10000.0, 110.0, false, nullptr },
        { "C2 Disperser Freq", 70.0, 18500.0, 1500.0, false, nullptr },
    };

    for (const auto& e : table)
    {
        SCOPED_TRACE (e.name);
        auto* p = findParam (pa, e.name);
        ASSERT_NE (p, nullptr);
        EXPECT_NEAR (p->info.min_value, e.min, 1e-4);
        EXPECT_NEAR (p->info.max_value, e.max, 1e-3);
        EXPECT_NEAR (p->info.default_value, e.def, 1e-3);
        EXPECT_EQ ((p->info.flags & QCLAP_PARAM_IS_STEPPED) != 0, e.stepped);

        if (e.defaultText != nullptr)
        {
            char text[64] = {};
            ASSERT_TRUE (params.value_to_text (a.plugin, p->info.id, e.def, text, sizeof (text)));
            EXPECT_STREQ (text, e.defaultText);
        }
    }

    // Typed text goes through the parameters' own parsing.
    double typed = 0.0;
    // Text is parsed by the parameter: "9" gives 9 density, "ON" gives bypass 1.
    ASSERT_TRUE (params.text_to_value (a.plugin, findParam (pa, "C3 Density")->info.id, "9", &typed));
    EXPECT_DOUBLE_EQ (typed, 9.0);
    ASSERT_TRUE (params.text_to_value (a.plugin, findParam (pa, "Bypass")->info.id, "ON", &typed));
    EXPECT_DOUBLE_EQ (typed, 1.0);

    double v = 0.0;
    // Unknown ids are refused.
    EXPECT_FALSE (params.get_value (a.plugin, QCLAP_INVALID_ID, &v));
}

TEST_F (ClapModule, ValueTextsStayInsideTheHostsBuffer)
{
    Instance inst;
    const auto& params = inst.params();

    for (const auto& p : allParams (inst.plugin))
    {
        SCOPED_TRACE (p.name);
        for (double value : { p.info.min_value, p.info.default_value, p.info.max_value })
        {
            for (uint32_t capacity : { 1u, 2u, 3u, 5u, 8u })
            {
                char buffer[16];
                // Every byte starts as 0x55, so any byte written past the given capacity shows up.
                std::memset (buffer, 0x55, sizeof (buffer));
                // A failed conversion is allowed; only a success is checked.
                if (! params.value_to_text (inst.plugin, p.info.id, value, buffer, capacity))
                    continue;
                // A success must end its text with a zero inside the capacity; with a capacity of
                // 1 the text is empty.
                EXPECT_NE (std::memchr (buffer, 0, capacity), nullptr) << "capacity " << capacity << ": not terminated";
                for (size_t i = capacity; i < sizeof (buffer); ++i)
                    ASSERT_EQ (buffer[i], 0x55) << "capacity " << capacity << ": written past it";
            }
        }
    }

    char text[8] = {};
    EXPECT_FALSE (params.value_to_text (inst.plugin, QCLAP_INVALID_ID, 0.0, text, sizeof (text)));
    // A buffer of size 0 is refused outright.
    EXPECT_FALSE (params.value_to_text (inst.plugin, allParams (inst.plugin)[0].info.id, 0.0, text, 0));
    double v = 0.0;
    EXPECT_FALSE (params.text_to_value (inst.plugin, QCLAP_INVALID_ID, "1", &v));
}

TEST_F (ClapModule, ActivatesWithNoLatencyAndATenSecondTail)
{
    Instance inst;
    ASSERT_TRUE (inst.activate());
    auto* latency = extension<clap_plugin_latency> (inst.plugin, QCLAP_EXT_LATENCY);
    auto* tail = extension<clap_plugin_tail> (inst.plugin, QCLAP_EXT_TAIL);
    ASSERT_NE (latency, nullptr);
    ASSERT_NE (tail, nullptr);
    EXPECT_EQ (latency->get (inst.plugin), 0u);
    // 480000 frames is ten seconds at 48000 Hz.
    EXPECT_EQ (tail->get (inst.plugin), 480000u);
    EXPECT_TRUE (inst.plugin->start_processing (inst.plugin));
    inst.plugin->stop_processing (inst.plugin);
    inst.plugin->reset (inst.plugin);
}

TEST_F (ClapModule, AnImpulseRingsAtTheDefaultState)
{
    Instance inst;
    ASSERT_TRUE (inst.activate());
    // Eight blocks are 4096 samples, the impulse at sample 0.
    const auto out = inst.run (8, true);

    // Comb 1 is on by default: the impulse keeps sounding well after it has passed.
    EXPECT_GT (energy (out, 2048, out.size()), 1e-6);
}

TEST_F (ClapModule, ParameterEventsTakeEffectInTheBlock)
{
    Instance inst;
    ASSERT_TRUE (inst.activate());
    const clap_id mix = inst.idOf ("C1 Mix");
    const clap_id density = inst.idOf ("C1 Density");
    ASSERT_NE (mix, QCLAP_INVALID_ID);

    InputEvents events;
    // The mix at sample 100 and the density at 300, both in the first block.
    events.paramValue (100, mix, 0.25);
    events.paramValue (300, density, 9.0);
    inst.run (1, true, &events);

    // Both values read back as sent, in plain units.
    EXPECT_NEAR (inst.value (mix), 0.25, 1e-6);
    EXPECT_DOUBLE_EQ (inst.value (density), 9.0);

    // Out-of-range values are held to the range.
    InputEvents wild;
    // 7.0 lies above the mix's range and is held to its top, 1.0.
    wild.paramValue (0, mix, 7.0);
    OutputEvents out;
    inst.flush (wild, out);
    EXPECT_DOUBLE_EQ (inst.value (mix), 1.0);
    // Events from the host are not sent back to it.
    EXPECT_TRUE (out.events.empty()) << "a host change is not echoed back";
}

TEST_F (ClapModule, TheHostsBypassPassesTheInputThrough)
{
    Instance inst;
    ASSERT_TRUE (inst.activate());
    clap_id bypass = QCLAP_INVALID_ID;
    for (const auto& p : allParams (inst.plugin))
        if ((p.info.flags & QCLAP_PARAM_IS_BYPASS) != 0)
            bypass = p.info.id;
    ASSERT_NE (bypass, QCLAP_INVALID_ID);

    // Bypass switched on in the first block; the impulse comes after the crossfade.
    InputEvents events;
    // Bypass is switched on at the first sample of the first block; the impulse comes in block 4,
    // at sample 2048.
    events.paramValue (0, bypass, 1.0);
    const auto out = inst.run (6, true, &events, 4);

    // From the impulse on, the output is the dry input: 1 at sample 2048, then zeros with no
    // ringing.
    for (size_t i = 4 * maxFrames; i < out.size(); ++i)
        ASSERT_FLOAT_EQ (out[i], i == 4 * maxFrames ? 1.0f : 0.0f) << "sample " << i;
}

TEST_F (ClapModule, NoteEventsReachTheProcessor)
{
    // With keytracking on, a note retunes comb 1: the ringing differs from the same block without it.
    // The impulse comes once the comb's voices have faded in after activation.
    std::vector<float> played, silent;

    // Two fresh instances, identical except for the note.
    for (bool withNote : { true, false })
    {
        Instance inst;
        ASSERT_TRUE (inst.activate());
        // Keytracking must be on for a note to retune the comb.
        const clap_id keytrack = inst.idOf ("C1 Keytrack");
        ASSERT_NE (keytrack, QCLAP_INVALID_ID);

        InputEvents events;
        events.paramValue (0, keytrack, 1.0);
        if (withNote)
            events.noteOn (0, 69, 0.8);
        (withNote ? played : silent) = inst.run (12, true, &events, 4);
    }

    double difference = 0.0;
    for (size_t i = 0; i < played.size(); ++i)
        difference += std::abs ((double) played[i] - silent[i]);
    // The summed absolute difference between the runs must be clearly above zero.
    EXPECT_GT (difference, 1e-3);
}

TEST_F (ClapModule, StateMovesBetweenInstancesUnchanged)
{
    Instance a;
    InputEvents edits;
    // Four edits in plain units are applied through flush, without activation.
    edits.paramValue (0, a.idOf ("C1 Mix"), 0.2);
    edits.paramValue (0, a.idOf ("C2 On"), 1.0);
    edits.paramValue (0, a.idOf ("C3 Density"), 11.0);
    edits.paramValue (0, a.idOf ("Output"), -6.5);
    OutputEvents ignored;
    a.flush (edits, ignored);

    // Hosts may move the block in small pieces.
    const auto saved = saveState (a.plugin, 7);
    ASSERT_FALSE (saved.empty());

    Instance b;
    auto* state = extension<clap_plugin_state> (b.plugin, QCLAP_EXT_STATE);
    ASSERT_NE (state, nullptr);
    // Reads come in five-byte pieces.
    MemoryInStream in (saved, 5);
    ASSERT_TRUE (state->load (b.plugin, in.get()));

    ASSERT_FALSE (b.host.rescans.empty());
    // The load ends with a rescan that includes the values flag.
    EXPECT_NE (b.host.rescans.back() & QCLAP_PARAM_RESCAN_VALUES, 0u);

    for (const auto& p : allParams (a.plugin))
        EXPECT_DOUBLE_EQ (b.value (p.info.id), a.value (p.info.id)) << p.name;

    // The second instance saves byte for byte what the first one did.
    EXPECT_EQ (saveState (b.plugin), saved);
}

TEST_F (ClapModule, ARefusingStreamFailsTheSave)
{
    Instance inst;
    auto* state = extension<clap_plugin_state> (inst.plugin, QCLAP_EXT_STATE);
    // A write that returns -1 must fail the save; a read that returns -1 must fail the load.
    clap_ostream full { nullptr, [] (const clap_ostream*, const void*, uint64_t) -> int64_t { return -1; } };
    EXPECT_FALSE (state->save (inst.plugin, &full));
    clap_istream broken { nullptr, [] (const clap_istream*, void*, uint64_t) -> int64_t { return -1; } };
    EXPECT_FALSE (state->load (inst.plugin, &broken));
}

TEST_F (ClapModule, ACorruptStateChangesNothing)
{
    Instance a;
    InputEvents edits;
    edits.paramValue (0, a.idOf ("Output"), -6.5);
    OutputEvents ignored;
    a.flush (edits, ignored);
    const auto good = saveState (a.plugin);
    ASSERT_GT (good.size(), 16u);

    std::vector<char> garbage (good.size());
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = (char) (i * 131 + 7);
    std::vector<char> flipped = good;
    // Every third byte from the ninth on is inverted; the first eight are left as they were.
    for (size_t i = 8; i < flipped.size(); i += 3)
        flipped[i] = (char) ~flipped[i];

    const std::vector<char> cases[] = {
        garbage,
        std::vector<char> (good.begin(), good.begin() + (std::ptrdiff_t) good.size() / 2), // cut short
        std::vector<char> (good.begin(), good.begin() + 8),                                // header only
        flipped,
    };

    Instance b;
    // The state before any load, compared against after each.
    const auto before = saveState (b.plugin);
    auto* state = extension<clap_plugin_state> (b.plugin, QCLAP_EXT_STATE);
    for (const auto& bytes : cases)
    {
        MemoryInStream in (bytes, 11);
        // Whether the load reports success or not, it must leave the saved state unchanged.
        state->load (b.plugin, in.get());
        EXPECT_EQ (saveState (b.plugin), before) << "a block of " << bytes.size() << " bytes";
        for (const auto& p : allParams (b.plugin))
            EXPECT_TRUE (std::isfinite (b.value (p.info.id))) << p.name;
    }
}

TEST_F (ClapModule, AStateNothingWasRestoredFromIsRefused)
{
    Instance inst;
    InputEvents edits;
    edits.paramValue (0, inst.idOf ("Output"), -4.0);
    OutputEvents ignored;
    inst.flush (edits, ignored);
    const auto good = saveState (inst.plugin);
    auto* state = extension<clap_plugin_state> (inst.plugin, QCLAP_EXT_STATE);

    // The framework's block around any text.
    const auto block = [] (const std::string& text)
    {
        std::vector<char> bytes { 'V', 'C', '2', '!' };
        for (int i = 0; i < 4; ++i)
            bytes.push_back ((char) (text.size() >> (8 * i)));
        for (char c : text)
            bytes.push_back (c);
        bytes.push_back (0);
        return bytes;
    };
    std::string deep = "<QuorvelComb>";
    // 30000 nested elements under the root.
    for (int i = 0; i < 30000; ++i)
        deep += "<a>";

    const std::pair<const char*, std::vector<char>> cases[] = {
        { "empty", {} },
        { "three junk bytes", { 'a', '\x01', '\xff' } },
        { "not UTF-8", block ("<QuorvelComb><UI lfoShape=\"0,0,0;\xAC,0,0;1,1,0\"/></QuorvelComb>") },
        { "a declaration inside a tag", block ("<QuorvelComb><UI <?xml version=\"1.0\"?>> a=\"1\"/></QuorvelComb>") },
        { "30000 elements deep", block (deep) },
        { "another plug-in's root", block ("<Other/>") },
    };
    for (const auto& [label, bytes] : cases)
    {
        SCOPED_TRACE (label);
        const auto rescans = inst.host.rescans.size();
        MemoryInStream in (bytes, 7);
        // Each case is refused, the saved state is unchanged and the host is not asked to rescan.
        EXPECT_FALSE (state->load (inst.plugin, in.get()));
        EXPECT_EQ (saveState (inst.plugin), good);
        EXPECT_EQ (inst.host.rescans.size(), rescans);
    }

    MemoryInStream in (good, 5);
    // The good state still loads afterwards.
    EXPECT_TRUE (state->load (inst.plugin, in.get()));

    // Typed values: only text the parameter can read.
    const auto& params = inst.params();
    const auto all = allParams (inst.plugin);
    const struct
    {
        const char* parameter;
        const char* text;
        bool readable;
    } texts[] = {
        { "Output", "not a number", false }, { "Output", "", false }, { "Output", "-6 dB", true },
        { "Output", "\xAC", false },         { "Clip", "soft", true },   { "Clip", "2", false },
        { "Clip", "LOUD", false },           { "C1 Spread", "unison", true }, { "C1 Spread", "banana", false },
        { "C1 Freq", "440", true },             { "C1 Density", "3 combs", true },
    };
    for (const auto& t : texts)
    {
        SCOPED_TRACE (std::string (t.parameter) + " <- " + t.text);
        const auto* p = findParam (all, t.parameter);
        ASSERT_NE (p, nullptr);
        double value = -12345.0;
        EXPECT_EQ (params.text_to_value (inst.plugin, p->info.id, t.text, &value), t.readable);
        if (! t.readable)
        {
            // Text that cannot be read leaves the output value as it was.
            EXPECT_EQ (value, -12345.0);
        }
    }
}

TEST_F (ClapModule, EveryCutOfAStateIsRefused)
{
    Instance inst;
    InputEvents edits;
    edits.paramValue (0, inst.idOf ("Output"), -3.0);
    OutputEvents ignored;
    inst.flush (edits, ignored);
    const auto good = saveState (inst.plugin);
    // More than 256 bytes, so 64 cuts give distinct lengths.
    ASSERT_GT (good.size(), 64u * 4u);
    auto* state = extension<clap_plugin_state> (inst.plugin, QCLAP_EXT_STATE);

    // A project file cut short anywhere, down to its first byte.
    std::vector<size_t> cuts { 1 };
    // Cuts at 1 byte and at size x i / 64 for i from 1 to 63; with 6400 bytes these are 1, 100,
    // 200, up to 6300, each short of the whole.
    for (size_t i = 1; i < 64; ++i)
        cuts.push_back (good.size() * i / 64);
    for (const auto cut : cuts)
    {
        SCOPED_TRACE ("cut to " + std::to_string (cut) + " of " + std::to_string (good.size()) + " bytes");
        MemoryInStream in (std::vector<char> (good.begin(), good.begin() + (std::ptrdiff_t) cut), 3);
        // Every cut is refused and the saved state stays the same.
        EXPECT_FALSE (state->load (inst.plugin, in.get()));
        EXPECT_EQ (saveState (inst.plugin), good);
    }
}

TEST_F (ClapModule, CallsInTheWrongStateAreHarmless)
{
    {
        // Created and destroyed without init or activation.
        TestHost host;
        // Creation and destruction without init or activation.
        const clap_plugin* plugin = factory->create_plugin (factory, host.get(), "com.zubo.quorvelcomb");
        ASSERT_NE (plugin, nullptr);
        plugin->destroy (plugin);
    }

    Instance inst;
    AudioBlock audio (2, maxFrames);
    InputEvents none;
    OutputEvents out;
    auto pr = audio.makeProcess (maxFrames, none.get(), out.get());

    // Before activation, process reports an error.
    EXPECT_EQ (inst.plugin->process (inst.plugin, &pr), QCLAP_PROCESS_ERROR) << "not active yet";
    inst.plugin->deactivate (inst.plugin);
    inst.plugin->stop_processing (inst.plugin);
    inst.plugin->reset (inst.plugin);
    // A rate of 0 or a block size of 0 is refused.
    EXPECT_FALSE (inst.plugin->activate (inst.plugin, 0.0, 1, maxFrames));
    EXPECT_FALSE (inst.plugin->activate (inst.plugin, rate, 1, 0));

    ASSERT_TRUE (inst.activate());
    ASSERT_TRUE (inst.plugin->start_processing (inst.plugin));

    // An empty block, with no buffers at all.
    clap_process empty {};
    // Zero frames and no buffers at all, which must still continue.
    empty.frames_count = 0;
    empty.in_events = none.get();
    empty.out_events = out.get();
    EXPECT_EQ (inst.plugin->process (inst.plugin, &empty), QCLAP_PROCESS_CONTINUE);

    // 64-bit buffers are not offered; a host that sends them anyway gets nothing written.
    std::vector<double> in64 (maxFrames, 0.5), out64 (maxFrames, 0.25);
    double* in64Ptrs[2] = { in64.data(), in64.data() };
    double* out64Ptrs[2] = { out64.data(), out64.data() };
    clap_audio_buffer inBuffer {}, outBuffer {};
    inBuffer.data64 = in64Ptrs;
    inBuffer.channel_count = 2;
    outBuffer.data64 = out64Ptrs;
    outBuffer.channel_count = 2;
    clap_process wide = pr;
    wide.audio_inputs = &inBuffer;
    wide.audio_outputs = &outBuffer;
    inst.plugin->process (inst.plugin, &wide);
    EXPECT_EQ (out64[0], 0.25);

    // Stopped, deactivated twice, then brought back at another rate and block size.
    inst.plugin->stop_processing (inst.plugin);
    inst.plugin->deactivate (inst.plugin);
    inst.plugin->deactivate (inst.plugin);
    // Set by hand so the Instance destructor does not deactivate again.
    inst.active = false;
    // After deactivation, process reports an error again.
    EXPECT_EQ (inst.plugin->process (inst.plugin, &pr), QCLAP_PROCESS_ERROR) << "deactivated";

    // Brought back at 44100 Hz with blocks of 16 to 64 frames.
    ASSERT_TRUE (inst.plugin->activate (inst.plugin, 44100.0, 16, 64));
    inst.active = true;
    AudioBlock small (2, 64);
    small.in[0][0] = small.in[1][0] = 1.0f;
    auto smallPr = small.makeProcess (64, none.get(), out.get());
    EXPECT_EQ (inst.plugin->process (inst.plugin, &smallPr), QCLAP_PROCESS_CONTINUE);
    for (const auto& ch : small.out)
        for (float x : ch)
            EXPECT_TRUE (std::isfinite (x));
}

TEST_F (ClapModule, InstancesLiveAndDieIndependently)
{
    auto first = std::make_unique<Instance>();
    auto second = std::make_unique<Instance>();
    auto third = std::make_unique<Instance>();
    ASSERT_TRUE (first->activate());
    ASSERT_TRUE (third->activate());

    // Destroying the one in the middle leaves the others working.
    second.reset();
    const auto a = first->run (2, true);
    const auto c = third->run (2, true);
    // Two instances in the default state, given the same impulse, must give the same samples.
    EXPECT_EQ (a, c) << "two instances in the same state sound the same";
    // Energy from sample 1 on, past the impulse, shows the instance produced an output.
    EXPECT_GT (energy (a, 1, a.size()), 0.0);

    // Every instance gone, then a new one: the framework comes back up.
    first.reset();
    third.reset();
    Instance again;
    ASSERT_TRUE (again.activate());
    const auto b = again.run (2, true);
    // A new instance, once the others are gone, sounds the same as the old ones did.
    EXPECT_EQ (b, a);
}

#if defined(_WIN32)
TEST_F (ClapModule, TheEditorLivesInTheHostsWin32Window)
{
    // Drains this thread's message queue so window creation and destruction take effect.
    const auto pump = []
    {
        MSG message;
        while (PeekMessageA (&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage (&message);
            DispatchMessageA (&message);
        }
    };

    {
        Instance inst;
        auto* gui = extension<clap_plugin_gui> (inst.plugin, QCLAP_EXT_GUI);
        ASSERT_NE (gui, nullptr);

        // Only an embedded Win32 window is supported, not a floating one, and not X11.
        EXPECT_TRUE (gui->is_api_supported (inst.plugin, QCLAP_WINDOW_API_WIN32, false));
        EXPECT_FALSE (gui->is_api_supported (inst.plugin, QCLAP_WINDOW_API_WIN32, true));
        EXPECT_FALSE (gui->is_api_supported (inst.plugin, QCLAP_WINDOW_API_X11, false));
        const char* api = nullptr;
        bool floating = true;
        ASSERT_TRUE (gui->get_preferred_api (inst.plugin, &api, &floating));
        EXPECT_STREQ (api, QCLAP_WINDOW_API_WIN32);
        EXPECT_FALSE (floating);

        ASSERT_TRUE (gui->create (inst.plugin, QCLAP_WINDOW_API_WIN32, false));
        uint32_t width = 0, height = 0;
        ASSERT_TRUE (gui->get_size (inst.plugin, &width, &height));
        EXPECT_GT (width, 0u);
        EXPECT_GT (height, 0u);

        // A host window exactly the editor's size.
        HWND parent = CreateWindowExA (0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, (int) width,
                                       (int) height, nullptr, nullptr, GetModuleHandleA (nullptr), nullptr);
        ASSERT_NE (parent, nullptr);

        clap_window window {};
        window.api = QCLAP_WINDOW_API_WIN32;
        window.win32 = parent;
        ASSERT_TRUE (gui->set_parent (inst.plugin, &window));
        ASSERT_TRUE (gui->show (inst.plugin));
        pump();

        HWND child = GetWindow (parent, GW_CHILD);
        // The editor's window is a child of the host's.
        ASSERT_NE (child, nullptr) << "the editor's window sits inside the host's";
        EXPECT_TRUE (IsWindowVisible (child));
        RECT area {};
        GetClientRect (child, &area);
        // Its client area matches the reported size within a pixel.
        EXPECT_NEAR ((double) (area.right - area.left), (double) width, 1.0);
        EXPECT_NEAR ((double) (area.bottom - area.top), (double) height, 1.0);

        EXPECT_TRUE (gui->hide (inst.plugin));
        gui->destroy (inst.plugin);
        pump();
        // Once destroyed, the host window has no child left.
        EXPECT_EQ (GetWindow (parent, GW_CHILD), nullptr) << "the editor's window is gone with the editor";
        DestroyWindow (parent);
    }
}
#else
namespace
{
// The deepest window below `top` and its size: the plug-in's own window inside the host's.
struct DeepestWindow
{
    int depth = 0;
    uint32_t width = 0, height = 0;
};

// Walks the tree below top recursively, keeping the deepest window; among equally deep ones the
// first found stays, since only a strictly deeper one replaces it.
DeepestWindow deepestWindowBelow (Display* display, Window top, int depth = 0)
{
    DeepestWindow deepest;
    deepest.depth = depth;
    XWindowAttributes attributes {};
    // If the attributes cannot be read, the size stays 0 x 0.
    if (XGetWindowAttributes (display, top, &attributes))
    {
        deepest.width = (uint32_t) attributes.width;
        deepest.height = (uint32_t) attributes.height;
    }

    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    // If the tree cannot be queried, the window counts as having no children.
    if (! XQueryTree (display, top, &root, &parent, &children, &count))
        return deepest;
    for (unsigned int i = 0; i < count; ++i)
    {
        const auto below = deepestWindowBelow (display, children[i], depth + 1);
        if (below.depth > deepest.depth)
            deepest = below;
    }
    // The list of children comes from Xlib and is freed with XFree.
    if (children != nullptr)
        XFree (children);
    return deepest;
}

// The editor scale that a state block remembers, or -1.
double storedUiScale (const std::vector<char>& state)
{
    const std::string text (state.begin(), state.end());
    const auto at = text.find ("uiScale=\"");
    // Reads the number that follows the 9 characters of the search text; -1 when the key is
    // absent.
    return at == std::string::npos ? -1.0 : std::atof (text.c_str() + at + 9);
}
} // namespace

TEST_F (ClapModule, TheEditorLivesInTheHostsX11Window)
{
    Display* display = XOpenDisplay (nullptr);
    // Without a display the test is skipped.
    if (display == nullptr)
        GTEST_SKIP() << "no X display";

    // Like any desktop host, keep X errors from ending the process: on a bare X server without a
    // window manager the framework sets properties whose atoms do not exist.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

    {
        Instance inst;
        auto* gui = extension<clap_plugin_gui> (inst.plugin, QCLAP_EXT_GUI);
        auto* fdExt = extension<clap_plugin_posix_fd_support> (inst.plugin, QCLAP_EXT_POSIX_FD_SUPPORT);
        auto* timerExt = extension<clap_plugin_timer_support> (inst.plugin, QCLAP_EXT_TIMER_SUPPORT);
        ASSERT_NE (gui, nullptr);
        ASSERT_NE (fdExt, nullptr);
        ASSERT_NE (timerExt, nullptr);

        EXPECT_TRUE (gui->is_api_supported (inst.plugin, QCLAP_WINDOW_API_X11, false));
        // Only an embedded X11 window is supported, not a floating one, and not Win32.
        EXPECT_FALSE (gui->is_api_supported (inst.plugin, QCLAP_WINDOW_API_X11, true));
        EXPECT_FALSE (gui->is_api_supported (inst.plugin, QCLAP_WINDOW_API_WIN32, false));
        const char* api = nullptr;
        bool floating = true;
        ASSERT_TRUE (gui->get_preferred_api (inst.plugin, &api, &floating));
        EXPECT_STREQ (api, QCLAP_WINDOW_API_X11);
        EXPECT_FALSE (floating);

        // The framework's loop runs only through what the host watches for it.
        const auto pumpUntil = [&] (auto done)
        {
            // Up to 1500 rounds, each waiting at most 10 ms for a descriptor to become readable,
            // then firing every timer.
            for (int i = 0; i < 1500 && ! done(); ++i)
            {
                std::vector<pollfd> polled;
                for (int fd : inst.host.fds)
                    polled.push_back ({ fd, POLLIN, 0 });
                // poll fills revents; only the descriptors that became readable are handed to
                // on_fd.
                poll (polled.data(), polled.size(), 10);
                for (auto& p : polled)
                    if ((p.revents & POLLIN) != 0)
                        fdExt->on_fd (inst.plugin, p.fd, QCLAP_POSIX_FD_READ);
                // The timers are copied, so a callback that changes the host's set does not
                // disturb the loop.
                for (clap_id t : std::set<clap_id> (inst.host.timers))
                    timerExt->on_timer (inst.plugin, t);
            }
            return done();
        };

        // Opened in a window of the host's own, at the panel's size (the display's scale is 1).
        const auto open = [&] (Window& parent)
        {
            EXPECT_TRUE (gui->create (inst.plugin, QCLAP_WINDOW_API_X11, false));
            uint32_t width = 0, height = 0;
            EXPECT_TRUE (gui->get_size (inst.plugin, &width, &height));
            // A host window at the editor's size, at the root's position 0, 0.
            parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, width, height, 0, 0, 0);
            XMapWindow (display, parent);
            XSync (display, False);

            clap_window window {};
            window.api = QCLAP_WINDOW_API_X11;
            window.x11 = parent;
            EXPECT_TRUE (gui->set_parent (inst.plugin, &window));
            EXPECT_TRUE (gui->show (inst.plugin));
            // The host must be watching descriptors once the editor shows.
            EXPECT_FALSE (inst.host.fds.empty());
            return std::make_pair (width, height);
        };
        const auto close = [&] (Window parent)
        {
            EXPECT_TRUE (gui->hide (inst.plugin));
            gui->destroy (inst.plugin);
            XDestroyWindow (display, parent);
            XSync (display, False);
        };
        const auto pluginWindowIs = [&] (Window parent, uint32_t w, uint32_t h)
        {
            const auto deepest = deepestWindowBelow (display, parent);
            // The plug-in's window sits at least one level below the host's, at the given size.
            return deepest.depth >= 1 && deepest.width == w && deepest.height == h;
        };

        Window parent = 0;
        const auto size = open (parent);
        // The editor opens at 1240 x 723.
        EXPECT_EQ (size, std::make_pair (1240u, 723u));
        EXPECT_TRUE (pumpUntil ([&] { return pluginWindowIs (parent, 1240, 723); }))
            << "the editor's window sits inside the host's at the panel's size";

        // Resizable at the panel's aspect, within 0.6 .. 1.75 times its size.
        ASSERT_TRUE (gui->can_resize (inst.plugin));
        clap_gui_resize_hints hints {};
        ASSERT_TRUE (gui->get_resize_hints (inst.plugin, &hints));
        EXPECT_TRUE (hints.preserve_aspect_ratio);
        EXPECT_NEAR ((double) hints.aspect_ratio_width / hints.aspect_ratio_height, 1240.0 / 723.0, 1.0e-3);

        uint32_t w = 5000, h = 5000;
        ASSERT_TRUE (gui->adjust_size (inst.plugin, &w, &h));
        // 5000 is held to 2170, 1.75 times 1240, with the height from the aspect, about 1265.
        EXPECT_EQ (w, 2170u);
        EXPECT_NEAR ((double) h, 2170.0 * 723.0 / 1240.0, 1.0);
        // 1400 x 1400 lies off the aspect ratio and is refused.
        EXPECT_FALSE (gui->set_size (inst.plugin, 1400, 1400)) << "a size off the aspect is refused";

        // 1860 is 1.5 times 1240; the adjusted height keeps the aspect, close to 1085.
        w = 1860, h = 1000;
        ASSERT_TRUE (gui->adjust_size (inst.plugin, &w, &h));
        EXPECT_NEAR ((double) w / h, 1240.0 / 723.0, 2.0e-3) << w << " x " << h;
        EXPECT_TRUE (gui->set_size (inst.plugin, w, h));
        uint32_t gotW = 0, gotH = 0;
        gui->get_size (inst.plugin, &gotW, &gotH);
        EXPECT_EQ (gotW, w);
        EXPECT_EQ (gotH, h);
        // A resize from the host is not sent back as a request.
        EXPECT_TRUE (inst.host.resizeRequests.empty()) << "a host resize is not bounced back";
        EXPECT_TRUE (pumpUntil ([&] { return pluginWindowIs (parent, w, h); })) << "the editor's window follows";

        // The scale is remembered with the plug-in's state once the resize has settled ...
        const double scale = (double) w / 1240.0;
        // The saved state is read repeatedly until it holds the new scale.
        EXPECT_TRUE (pumpUntil ([&] { return std::abs (storedUiScale (saveState (inst.plugin)) - scale) < 1.0e-3; }))
            << "stored " << storedUiScale (saveState (inst.plugin)) << ", expected " << scale;
        close (parent);

        // ... and the next editor opens at it (its height rounded from the width: within a pixel).
        const auto reopened = open (parent);
        // The reopened editor has the same width, its height within a pixel.
        EXPECT_EQ (reopened.first, w);
        EXPECT_NEAR ((double) reopened.second, (double) h, 1.0);
        EXPECT_TRUE (pumpUntil ([&] { return pluginWindowIs (parent, reopened.first, reopened.second); }));
        close (parent);

        // Nothing stays registered with the host once the instance is gone.
        auto& host = inst.host;
        // Destroyed by hand and the pointer cleared, so the Instance destructor skips it.
        inst.plugin->destroy (inst.plugin);
        inst.plugin = nullptr;
        // Once the instance is gone, its host holds no descriptors and no timers.
        EXPECT_TRUE (host.fds.empty());
        EXPECT_TRUE (host.timers.empty());
    }

    XCloseDisplay (display);
}
#endif
