// The CLAP layer in-process, over a probe processor that records what reaches it,
// and over the real processor for edits made on the plug-in's side.

#include "ClapTestHost.h"

#include "clap/ClapParameterMap.h"
#include "clap/ClapPlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <thread>

using namespace clapTest;

// Counts heap allocations while a test asks for it, to show that process() makes none.
namespace
{
// Read on every allocation, so both flags use relaxed atomics; only the count matters, not its
// order against other memory.
std::atomic<bool> countingAllocations { false };
std::atomic<int> allocationCount { 0 };

// Counts only while a test has switched counting on; a size of 0 asks for one byte so that a
// successful call never returns null.
void* countedAlloc (std::size_t size)
{
    if (countingAllocations.load (std::memory_order_relaxed))
        allocationCount.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

// These replacements route every plain new through countedAlloc; the nothrow forms go straight to
// malloc and are not counted.
void* operator new (std::size_t size) { return countedAlloc (size); }
void* operator new[] (std::size_t size) { return countedAlloc (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
// Every delete form frees with std::free, matching the malloc behind every new form above.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

namespace
{
// Records the MIDI and the blocks it is given; its output is the input times "gain".
class ProbeProcessor final : public juce::AudioProcessor
{
public:
    // The gain parameter has a plain range of 0 to 2 with a default of 1, and the two-choice
    // bypass starts at OFF.
    ProbeProcessor()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        addParameter (gain = new juce::AudioParameterFloat (juce::ParameterID { "gain", 1 }, "Gain", 0.0f, 2.0f, 1.0f));
        addParameter (bypass = new juce::AudioParameterChoice (juce::ParameterID { "bypass", 1 }, "Bypass",
                                                               juce::StringArray { "OFF", "ON" }, 0));
        // Both records get 65536 slots up front so that push_back inside processBlock does not
        // allocate while allocations are being counted.
        messages.reserve (1 << 16);
        blocks.reserve (1 << 16);
    }

    // A MIDI message with its absolute sample, counted from the first block this probe processed.
    struct Message { int sample; juce::uint8 status, d1, d2; };
    // One call of processBlock: its absolute start, its length, the gain it applied and the
    // play-head position it saw.
    struct Block { int start, length; float gain; bool hasPosition; double bpm, ppq; bool playing; };

    std::vector<Message> messages;
    std::vector<Block> blocks;
    // Running sample count, advanced by each block's length, so the layer's sub-blocks add up to
    // positions inside the host's block.
    int position = 0;
    std::function<void()> duringLoad; // runs inside setStateInformation, before the values change

    using juce::AudioProcessor::processBlock;

    juce::AudioParameterFloat* gain;
    juce::AudioParameterChoice* bypass;

    // Records each message and the block, then scales the audio by the current gain, so a test can
    // read both what arrived and when.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        for (const auto m : midi)
        {
            const auto* d = m.data;
            // Messages shorter than three bytes get 0 for the data bytes they lack.
            messages.push_back ({ position + m.samplePosition, d[0], m.numBytes > 1 ? d[1] : (juce::uint8) 0,
                                  m.numBytes > 2 ? d[2] : (juce::uint8) 0 });
        }

        const float g = gain->get();
        Block b { position, buffer.getNumSamples(), g, false, 0.0, 0.0, false };
        // When there is no play head or no position, hasPosition stays false and the block keeps
        // zero tempo and position.
        if (auto* head = getPlayHead())
            if (auto pos = head->getPosition())
            {
                b.hasPosition = true;
                b.bpm = pos->getBpm().orFallback (0.0);
                // A missing PPQ position is recorded as -1, which no real position here takes.
                b.ppq = pos->getPpqPosition().orFallback (-1.0);
                b.playing = pos->getIsPlaying();
            }
        blocks.push_back (b);
        buffer.applyGain (g);
        position += buffer.getNumSamples();
    }

    juce::AudioProcessorParameter* getBypassParameter() const override { return bypass; }
    void getStateInformation (juce::MemoryBlock& block) override
    {
        // The state is exactly two floats, the gain in its plain units and the bypass index.
        const float values[2] = { gain->get(), (float) bypass->getIndex() };
        block.replaceAll (values, sizeof (values));
    }
    void setStateInformation (const void* data, int size) override
    {
        // A block of any other size is ignored, leaving both values as they were.
        if (size != 2 * (int) sizeof (float))
            return;
        // The hook runs before the new values are assigned, so anything it does happens while the
        // old values still stand.
        if (duringLoad)
            duringLoad();
        const auto* values = static_cast<const float*> (data);
        *gain = values[0];
        *bypass = (int) values[1];
    }

    const juce::String getName() const override { return "Probe"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override
    {
        struct Editor final : juce::AudioProcessorEditor
        {
            explicit Editor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p)
            {
                // Resizable between 200 x 100 and 2000 x 1000, starting at 400 x 200; the size
                // tests depend on these limits.
                setResizable (true, false);
                setResizeLimits (200, 100, 2000, 1000);
                setSize (400, 200);
            }

            // What the framework asserts when an editor goes: its processor was told first.
            ~Editor() override
            {
                ++editorsClosed;
                // If the processor still names this editor as its active one, it was not told
                // before the editor went; such closes are counted apart.
                editorsClosedUntold += processor.getActiveEditor() == this ? 1 : 0;
            }
        };
        return new Editor (*this);
    }
    bool hasEditor() const override { return true; }
    // Over every probe's editors; they may outlive nothing but their processor.
    static inline int editorsClosed = 0, editorsClosedUntold = 0;
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
};

// Set by whichever factory function ran last; Layer reads it right after constructing the plug-in
// to keep the processor it made.
juce::AudioProcessor* lastMade = nullptr;
juce::AudioProcessor* makeProbe() { return lastMade = new ProbeProcessor(); }
juce::AudioProcessor* makeReal() { return lastMade = createPluginFilter(); }

// A descriptor with only an id, a name and a version filled in.
const clap_plugin_descriptor testDescriptor { QCLAP_VERSION_INIT, "test", "Test", "", "", "", "", "1", "", nullptr };

// One plug-in instance over the CLAP layer with its own test host; the processor comes from the
// given factory function.
struct Layer
{
    explicit Layer (juce::AudioProcessor* (*make)() = makeProbe, bool hostWatchesFds = true)
    {
        // Decides whether this host offers to watch file descriptors; without it the instance must
        // rely on timers.
        host.offerFds = hostWatchesFds;
        auto* instance = new qclap::ClapPlugin (host.get(), &testDescriptor, make);
        plugin = instance->clapPlugin();
        processor = lastMade;
        plugin->init (plugin);
        params = extension<clap_plugin_params> (plugin, QCLAP_EXT_PARAMS);
    }

    ~Layer()
    {
        // A test that destroyed the plug-in itself clears the pointer, so nothing is called twice.
        if (plugin == nullptr)
            return;
        // Deactivates before destroying, whether or not the test activated it.
        plugin->deactivate (plugin);
        plugin->destroy (plugin);
    }

    ProbeProcessor& probe() { return *static_cast<ProbeProcessor*> (processor); }

    // Index to CLAP id; info starts zeroed, so a failing get_info yields id 0.
    clap_id idAt (uint32_t index) const
    {
        clap_param_info info {};
        params->get_info (plugin, index, &info);
        return info.id;
    }

    TestHost host;
    const clap_plugin* plugin = nullptr;
    juce::AudioProcessor* processor = nullptr;
    const clap_plugin_params* params = nullptr;
};

// Makes an edit as a user drag would, wrapped in a gesture, so the layer sees a begin, a value and
// an end.
void edit (juce::AudioProcessorParameter& p, float normalised)
{
    p.beginChangeGesture();
    p.setValueNotifyingHost (normalised);
    p.endChangeGesture();
}
} // namespace

TEST (ClapLayer, NotesAndMidiArriveAtTheirSamples)
{
    Layer layer;
    ASSERT_TRUE (layer.plugin->activate (layer.plugin, 48000.0, 1, 512));

    InputEvents in;
    in.noteOn (10, 60, 1.0);
    // Status 0xe1 is a pitch bend on the second channel; raw MIDI must arrive with its bytes
    // unchanged.
    in.midi (20, 0xe1, 0x00, 0x50);     // pitch bend, channel 2
    in.paramValue (25, layer.idAt (0), 0.5); // splits the block between the notes
    in.noteOff (30, 60);
    in.choke (40, 62);
    in.noteOff (50, -1, 3);             // every key on channel 4
    in.choke (60, -1, 3);
    in.noteOn (70, 64, 0.0);            // velocity 0 must not read as a release
    in.midi (80, 0xf8, 0, 0);           // clock: ignored

    AudioBlock audio (2, 512);
    OutputEvents out;
    auto pr = audio.makeProcess (512, in.get(), out.get());
    ASSERT_EQ (layer.plugin->process (layer.plugin, &pr), QCLAP_PROCESS_CONTINUE);

    using M = ProbeProcessor::Message;
    // Velocity 1.0 becomes 127; a note off and a choke of one key both become 0x80 with velocity
    // 0; a key of -1 on channel 3 becomes controller 123 for the note off and 120 for the choke,
    // status 0xb3; velocity 0.0 becomes 1.
    const std::vector<M> expected { { 10, 0x90, 60, 127 }, { 20, 0xe1, 0x00, 0x50 }, { 30, 0x80, 60, 0 },
                                    { 40, 0x80, 62, 0 },   { 50, 0xb3, 123, 0 },     { 60, 0xb3, 120, 0 },
                                    { 70, 0x90, 64, 1 } };
    const auto& got = layer.probe().messages;
    // Exactly seven messages: the clock message and the parameter event produce none.
    ASSERT_EQ (got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (got[i].sample, expected[i].sample);
        EXPECT_EQ (got[i].status, expected[i].status);
        EXPECT_EQ (got[i].d1, expected[i].d1);
        EXPECT_EQ (got[i].d2, expected[i].d2);
    }
}

TEST (ClapLayer, ParameterEventsSplitTheBlockAtTheirSample)
{
    Layer layer;
    ASSERT_TRUE (layer.plugin->activate (layer.plugin, 48000.0, 1, 256));

    InputEvents in;
    // Values arrive in plain units, so 1.5 lies inside the gain's 0 to 2 range.
    in.paramValue (0, layer.idAt (0), 1.5);
    in.paramValue (100, layer.idAt (0), 0.5);

    AudioBlock audio (2, 256);
    for (auto& ch : audio.in)
        std::fill (ch.begin(), ch.end(), 1.0f);
    OutputEvents out;
    auto pr = audio.makeProcess (256, in.get(), out.get());
    ASSERT_EQ (layer.plugin->process (layer.plugin, &pr), QCLAP_PROCESS_CONTINUE);

    const auto& blocks = layer.probe().blocks;
    // The event at sample 100 splits the block in two: samples 0 to 99 at gain 1.5 and the
    // remaining 156 at gain 0.5.
    ASSERT_EQ (blocks.size(), 2u);
    EXPECT_EQ (blocks[0].length, 100);
    EXPECT_FLOAT_EQ (blocks[0].gain, 1.5f);
    EXPECT_EQ (blocks[1].start, 100);
    EXPECT_EQ (blocks[1].length, 156);
    EXPECT_FLOAT_EQ (blocks[1].gain, 0.5f);

    for (int ch = 0; ch < 2; ++ch)
    {
        // With an input of all ones, the output equals the gain of each sub-block on either side
        // of the split.
        EXPECT_FLOAT_EQ (audio.out[(size_t) ch][99], 1.5f);
        EXPECT_FLOAT_EQ (audio.out[(size_t) ch][100], 0.5f);
    }

    EXPECT_TRUE (out.events.empty()) << "host automation is not echoed";
}

TEST (ClapLayer, InPlaceBuffersAndMissingInputsAreHandled)
{
    Layer layer;
    ASSERT_TRUE (layer.plugin->activate (layer.plugin, 48000.0, 1, 64));
    // convertTo0to1 (2.0) is 1.0, the top of the range, so the output is twice the input.
    layer.probe().gain->setValueNotifyingHost (layer.probe().gain->convertTo0to1 (2.0f));

    // In place: the output buffers are the input buffers.
    AudioBlock audio (2, 64);
    std::fill (audio.in[0].begin(), audio.in[0].end(), 0.25f);
    // The output channel pointers now are the input ones, so the layer reads and writes the same
    // memory.
    audio.outBuffer.data32 = audio.inPtrs.data();
    InputEvents none;
    OutputEvents out;
    auto pr = audio.makeProcess (64, none.get(), out.get());
    ASSERT_EQ (layer.plugin->process (layer.plugin, &pr), QCLAP_PROCESS_CONTINUE);
    // 0.25 in at a gain of 2 gives 0.5 in the same buffer.
    EXPECT_FLOAT_EQ (audio.in[0][63], 0.5f);

    // No input port at all: silence in, silence out.
    AudioBlock noInput (2, 64);
    // The output starts at 9.0, so a layer that left it untouched would fail the check below.
    std::fill (noInput.out[0].begin(), noInput.out[0].end(), 9.0f);
    pr = noInput.makeProcess (64, none.get(), out.get());
    // With no input port the processor must see silence, and silence times any gain is 0.
    pr.audio_inputs_count = 0;
    ASSERT_EQ (layer.plugin->process (layer.plugin, &pr), QCLAP_PROCESS_CONTINUE);
    EXPECT_FLOAT_EQ (noInput.out[0][0], 0.0f);
}

TEST (ClapLayer, EditsOnThePluginSideReachTheHostAsGestures)
{
    Layer layer (makeReal);
    juce::RangedAudioParameter* mix = nullptr;
    uint32_t mixIndex = 0;
    // Searches the real processor's parameters for the one whose id is "mix" and keeps its index
    // for the CLAP calls.
    for (auto* p : layer.processor->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->paramID == "mix")
            mix = ranged, mixIndex = (uint32_t) p->getParameterIndex();
    ASSERT_NE (mix, nullptr);

    clap_param_info info {};
    ASSERT_TRUE (layer.params->get_info (layer.plugin, mixIndex, &info));
    ASSERT_STREQ (info.name, mix->getName (100).toRawUTF8());

    edit (*mix, 0.75f);
    // An edit made outside process() needs the host to call flush, so the layer must request one.
    EXPECT_GE (layer.host.flushRequests, 1) << "the host is asked to flush";

    InputEvents none;
    OutputEvents out;
    layer.params->flush (layer.plugin, none.get(), out.get());

    // One gesture gives exactly three events in order, all for the same CLAP id.
    ASSERT_EQ (out.events.size(), 3u);
    EXPECT_EQ (out.events[0].type, QCLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ (out.events[1].type, QCLAP_EVENT_PARAM_VALUE);
    EXPECT_EQ (out.events[2].type, QCLAP_EVENT_PARAM_GESTURE_END);
    for (const auto& e : out.events)
        EXPECT_EQ (e.paramId, info.id);
    // The host gets plain units: convertFrom0to1 (0.75) on the parameter's own range.
    EXPECT_NEAR (out.events[1].value, mix->convertFrom0to1 (0.75f), 1e-6);

    // While active, process() delivers them as well.
    ASSERT_TRUE (layer.plugin->activate (layer.plugin, 48000.0, 1, 128));
    edit (*mix, 0.1f);
    AudioBlock audio (2, 128);
    OutputEvents fromProcess;
    auto pr = audio.makeProcess (128, none.get(), fromProcess.get());
    // Once active, queued edits leave through process's output events as well as through flush.
    ASSERT_EQ (layer.plugin->process (layer.plugin, &pr), QCLAP_PROCESS_CONTINUE);
    ASSERT_EQ (fromProcess.events.size(), 3u);
    EXPECT_EQ (fromProcess.events[1].paramId, info.id);
}

TEST (ClapLayer, AStateLoadIsReportedAsARescanNotAsEdits)
{
    Layer source, target;
    edit (*source.probe().gain, 0.2f);
    // The probe's state is two floats, so its saved size is 8 bytes.
    const auto saved = saveState (source.plugin, 3);
    ASSERT_EQ (saved.size(), 2 * sizeof (float));

    auto* state = extension<clap_plugin_state> (target.plugin, QCLAP_EXT_STATE);
    MemoryInStream in (saved, 3);
    ASSERT_TRUE (state->load (target.plugin, in.get()));
    // The loaded gain equals the source's after its edit to 0.2.
    EXPECT_FLOAT_EQ (target.probe().gain->get(), source.probe().gain->get());

    ASSERT_EQ (target.host.rescans.size(), 1u);
    // One rescan with the values flag tells the host to reread everything at once.
    EXPECT_EQ (target.host.rescans[0], (uint32_t) QCLAP_PARAM_RESCAN_VALUES);

    InputEvents none;
    OutputEvents out;
    target.params->flush (target.plugin, none.get(), out.get());
    // A load must not also send the values as edits.
    EXPECT_TRUE (out.events.empty());
}

TEST (ClapLayer, AFloodOfEditsEndsWithEveryValueResent)
{
    Layer layer;
    // 5000 gestures make 15000 events, more than the queue is expected to keep.
    for (int i = 0; i < 5000; ++i)
        edit (*layer.probe().gain, (float) (i % 100) / 100.0f);

    InputEvents none;
    OutputEvents out;
    layer.params->flush (layer.plugin, none.get(), out.get());

    // The queue kept what fitted; the last events put the host back in step with every parameter.
    std::vector<OutputEvents::Event> values;
    for (const auto& e : out.events)
        if (e.type == QCLAP_EVENT_PARAM_VALUE)
            values.push_back (e);
    ASSERT_GE (values.size(), 2u);
    // The final two values resend every parameter in index order: gain, then bypass.
    EXPECT_EQ (values.back().paramId, layer.idAt (1));
    const auto& beforeLast = values[values.size() - 2];
    EXPECT_EQ (beforeLast.paramId, layer.idAt (0));
    // The resent gain is the current one, whatever edits the queue dropped.
    EXPECT_NEAR (beforeLast.value, layer.probe().gain->get(), 1e-6);

    // Every begin the host saw has exactly one end, though the queue dropped some of them.
    bool open = false;
    // std::exchange returns the previous state of open, so a repeated begin or an orphaned end
    // each fail one check.
    for (const auto& e : out.events)
    {
        if (e.type == QCLAP_EVENT_PARAM_GESTURE_BEGIN)
        {
            EXPECT_FALSE (std::exchange (open, true)) << "a second begin without an end";
        }
        if (e.type == QCLAP_EVENT_PARAM_GESTURE_END)
        {
            EXPECT_TRUE (std::exchange (open, false)) << "an end without a begin";
        }
    }
    EXPECT_FALSE (open) << "a gesture left open";
}

TEST (ClapLayer, ParameterIdsAreFixedHashesOfTheParameterIds)
{
    // Hosts store these ids in their projects: they must never change.
    EXPECT_EQ (qclap::stableParamId ("bypass"), qclap::stableParamId (juce::String ("bypass")));
    // These two constants are the values the hash gives today; projects already store ids like
    // them.
    EXPECT_EQ (qclap::stableParamId ("freq"), 0x8db3dbf7u);
    EXPECT_EQ (qclap::stableParamId ("mod_output_3"), 0xe732d0b3u);
    // Similar names must still give different ids.
    EXPECT_NE (qclap::stableParamId ("freq"), qclap::stableParamId ("freq_2"));

    // No two of the real parameters collide, so no id depends on the parameters' order.
    Layer layer (makeReal);
    const auto& all = layer.processor->getParameters();
    // The layer must list every processor parameter, with nothing added or left out.
    ASSERT_EQ (layer.params->count (layer.plugin), (uint32_t) all.size());
    for (int i = 0; i < all.size(); ++i)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (all[i]);
        ASSERT_NE (withId, nullptr);
        // Each id is the hash of the parameter's own id string, whatever its index.
        EXPECT_EQ (layer.idAt ((uint32_t) i), qclap::stableParamId (withId->paramID)) << withId->paramID;
    }
}

TEST (ClapLayer, ProcessAllocatesNothing)
{
    // Runs the same check on the probe and on the real processor.
    for (auto* make : { makeProbe, makeReal })
    {
        Layer layer (make);
        ASSERT_TRUE (layer.plugin->activate (layer.plugin, 48000.0, 1, 512));

        auto& firstParam = *layer.processor->getParameters()[0];
        const clap_id firstId = layer.idAt (0);

        InputEvents in;
        // 32 groups, one every 16 samples, of four events: a note on, a pitch bend, a value for
        // the first parameter alternating 0.2 and 0.8, and a note off for every key, so 128 events
        // per block.
        for (uint32_t t = 0; t < 512; t += 16)
        {
            in.noteOn (t, (int16_t) (40 + t % 40), 0.7);
            in.midi (t + 3, 0xe0, 0x10, 0x40);
            in.paramValue (t + 5, firstId, (t % 32 == 0) ? 0.2 : 0.8);
            in.noteOff (t + 9, -1);
        }

        AudioBlock audio (2, 512);
        audio.in[0][0] = 1.0f;
        OutputEvents out;
        // The test's own output queue is reserved so its growth is not counted as an allocation by
        // process.
        out.events.reserve (4096);

        // The first block and the queued edits are made outside the counted part.
        auto pr = audio.makeProcess (512, in.get(), out.get());
        // The first block runs before counting, so any work done once at start is not counted.
        layer.plugin->process (layer.plugin, &pr);
        // Two gestures are queued before counting and must leave during the counted blocks, as six
        // events.
        edit (firstParam, 0.3f);
        edit (firstParam, 0.6f);

        allocationCount = 0;
        countingAllocations = true;
        // The same events and buffers are processed four more times while counting.
        for (int block = 0; block < 4; ++block)
            layer.plugin->process (layer.plugin, &pr);
        countingAllocations = false;

        EXPECT_EQ (allocationCount.load(), 0);
        EXPECT_GE (out.events.size(), 6u) << "the queued edits went out";
    }
}

TEST (ClapLayer, EditorSizeChangesGoBothWays)
{
    Layer layer;
    auto* gui = extension<clap_plugin_gui> (layer.plugin, QCLAP_EXT_GUI);
    ASSERT_TRUE (gui->create (layer.plugin, QCLAP_WINDOW_API_X11, false));
    auto* editor = layer.processor->getActiveEditor();
    ASSERT_NE (editor, nullptr);

    // The editor resizes itself: the host is asked to follow.
    editor->setSize (500, 300);
    ASSERT_EQ (layer.host.resizeRequests.size(), 1u);
    EXPECT_EQ (layer.host.resizeRequests[0], std::make_pair (500u, 300u));

    // The host resizes: the editor follows, within its limits, and nothing is bounced back.
    ASSERT_TRUE (gui->can_resize (layer.plugin));
    uint32_t w = 5000, h = 50;
    // 5000 x 50 is held to the editor's limits: width down to 2000, height up to 100.
    ASSERT_TRUE (gui->adjust_size (layer.plugin, &w, &h));
    EXPECT_EQ (w, 2000u);
    EXPECT_EQ (h, 100u);
    EXPECT_FALSE (gui->set_size (layer.plugin, 5000, 50)) << "a size outside the limits is refused";
    ASSERT_TRUE (gui->set_size (layer.plugin, 640, 360));
    EXPECT_EQ (editor->getWidth(), 640);
    EXPECT_EQ (editor->getHeight(), 360);
    // Still one request: a resize that came from the host is not sent back to it.
    EXPECT_EQ (layer.host.resizeRequests.size(), 1u);

    gui->destroy (layer.plugin);
    // After destroy the processor no longer has an active editor.
    EXPECT_EQ (layer.processor->getActiveEditor(), nullptr);
}

TEST (ClapLayer, EveryCloseTellsTheProcessorBeforeTheEditorGoes)
{
    // The counters are static, shared by every probe, so they are reset first.
    ProbeProcessor::editorsClosed = ProbeProcessor::editorsClosedUntold = 0;
    {
        Layer layer;
        auto* gui = extension<clap_plugin_gui> (layer.plugin, QCLAP_EXT_GUI);
        for (int i = 0; i < 10; ++i)
        {
            ASSERT_TRUE (gui->create (layer.plugin, QCLAP_WINDOW_API_X11, false));
            EXPECT_NE (layer.processor->getActiveEditor(), nullptr);
            gui->destroy (layer.plugin);
        }

        // The last one goes with the instance, without a gui destroy first.
        ASSERT_TRUE (gui->create (layer.plugin, QCLAP_WINDOW_API_X11, false));
    }
    // Ten editors closed through destroy and one closed with the instance give 11.
    EXPECT_EQ (ProbeProcessor::editorsClosed, 11);
    EXPECT_EQ (ProbeProcessor::editorsClosedUntold, 0);
}

TEST (ClapLayer, TheFrameworksLoopMovesToTheNextInstance)
{
    auto first = std::make_unique<Layer>();
    Layer second;

    // The framework's descriptors are watched by one host at a time; every instance has a timer.
    EXPECT_FALSE (first->host.fds.empty());
    EXPECT_TRUE (second.host.fds.empty());
    EXPECT_EQ (first->host.timers.size(), 1u);
    EXPECT_EQ (second.host.timers.size(), 1u);

    const auto fds = first->host.fds;
    auto& firstHost = first->host;
    // The plug-in is destroyed by hand and the pointer cleared, so the Layer destructor skips it.
    first->plugin->destroy (first->plugin);
    first->plugin = nullptr;
    EXPECT_TRUE (firstHost.fds.empty());
    EXPECT_TRUE (firstHost.timers.empty());
    // The descriptors move to the remaining instance's host, unchanged.
    EXPECT_EQ (second.host.fds, fds);

    // A message posted to the framework arrives when the host reports its descriptor ready.
    bool delivered = false;
    juce::MessageManager::callAsync ([&] { delivered = true; });
    auto* fdExt = extension<clap_plugin_posix_fd_support> (second.plugin, QCLAP_EXT_POSIX_FD_SUPPORT);
    for (int fd : second.host.fds)
        fdExt->on_fd (second.plugin, fd, QCLAP_POSIX_FD_READ);
    EXPECT_TRUE (delivered);
}

TEST (ClapLayer, TheHostsTransportReachesEverySubBlock)
{
    Layer layer;
    ASSERT_TRUE (layer.plugin->activate (layer.plugin, 48000.0, 1, 512));

    clap_event_transport transport {};
    // The header's size, time, event space, type and flags; the event is handed over as the
    // block's transport.
    transport.header = { sizeof (transport), 0, QCLAP_CORE_EVENT_SPACE_ID, (uint16_t) QCLAP_EVENT_TRANSPORT, 0 };
    transport.flags = QCLAP_TRANSPORT_HAS_TEMPO | QCLAP_TRANSPORT_HAS_BEATS_TIMELINE | QCLAP_TRANSPORT_IS_PLAYING;
    transport.tempo = 90.0;
    // Beat positions are fixed point: 4 beats times QCLAP_BEATTIME_FACTOR, read back as a PPQ of
    // 4.
    transport.song_pos_beats = 4 * QCLAP_BEATTIME_FACTOR;

    InputEvents in;
    in.paramValue (240, layer.idAt (0), 0.5);
    AudioBlock audio (2, 512);
    OutputEvents out;
    auto pr = audio.makeProcess (512, in.get(), out.get(), &transport);
    ASSERT_EQ (layer.plugin->process (layer.plugin, &pr), QCLAP_PROCESS_CONTINUE);

    const auto& blocks = layer.probe().blocks;
    ASSERT_EQ (blocks.size(), 2u);
    EXPECT_TRUE (blocks[0].hasPosition && blocks[0].playing);
    EXPECT_DOUBLE_EQ (blocks[0].bpm, 90.0);
    EXPECT_DOUBLE_EQ (blocks[0].ppq, 4.0);
    // The second sub-block starts at sample 240: 240 / 48000 s is 0.005 s, times 90 / 60 beats per
    // second is 0.0075, so 4.0075.
    EXPECT_NEAR (blocks[1].ppq, 4.0 + 240.0 / 48000.0 * 90.0 / 60.0, 1e-12);

    // A host without a transport gives no position at all; the processor falls back on its own.
    InputEvents none;
    pr = audio.makeProcess (512, none.get(), out.get(), nullptr);
    ASSERT_EQ (layer.plugin->process (layer.plugin, &pr), QCLAP_PROCESS_CONTINUE);
    // Passing no transport leaves the probe without a position for that block.
    EXPECT_FALSE (layer.probe().blocks.back().hasPosition);
}

TEST (ClapLayer, OutputsAreNeverMarkedConstant)
{
    Layer layer;
    ASSERT_TRUE (layer.plugin->activate (layer.plugin, 48000.0, 1, 64));

    // A host may hand over a buffer whose mask an earlier plug-in set.
    AudioBlock audio (2, 64);
    audio.in[0][10] = 1.0f;
    // Every bit of the mask is set as the block arrives.
    audio.outBuffer.constant_mask = ~(uint64_t) 0;
    InputEvents none;
    OutputEvents out;
    auto pr = audio.makeProcess (64, none.get(), out.get());
    ASSERT_EQ (layer.plugin->process (layer.plugin, &pr), QCLAP_PROCESS_CONTINUE);
    // The layer clears the mask, since the output it writes is not constant.
    EXPECT_EQ (audio.outBuffer.constant_mask, 0u);
    // The impulse passes through at gain 1, so the output really was written.
    EXPECT_FLOAT_EQ (audio.out[0][10], 1.0f);
}

TEST (ClapLayer, AStateLoadDuringProcessingStaysQuiet)
{
    Layer source, target;
    edit (*source.probe().gain, 0.2f);
    const auto saved = saveState (source.plugin);
    ASSERT_TRUE (target.plugin->activate (target.plugin, 48000.0, 1, 64));

    // The host's audio thread applies its automation while the main thread loads a state.
    const clap_id gainId = target.idAt (0);
    // The hook runs inside load, before the new values are set, so the process call overlaps the
    // load.
    target.probe().duringLoad = [&]
    {
        std::thread audioThread ([&]
        {
            AudioBlock audio (2, 64);
            InputEvents in;
            in.paramValue (0, gainId, 1.5);
            OutputEvents fromProcess;
            auto pr = audio.makeProcess (64, in.get(), fromProcess.get());
            // The host's automation at 1.5 reaches process while the state is loading.
            target.plugin->process (target.plugin, &pr);
            EXPECT_TRUE (fromProcess.events.empty()) << "the host's own automation is not echoed";
        });
        // Joining here keeps the process call entirely inside the load.
        audioThread.join();
    };

    auto* state = extension<clap_plugin_state> (target.plugin, QCLAP_EXT_STATE);
    MemoryInStream in (saved);
    ASSERT_TRUE (state->load (target.plugin, in.get()));
    // The loaded value wins over the automation applied during the load.
    EXPECT_FLOAT_EQ (target.probe().gain->get(), source.probe().gain->get());

    InputEvents none;
    OutputEvents out;
    target.params->flush (target.plugin, none.get(), out.get());
    EXPECT_TRUE (out.events.empty()) << "the loaded values reach the host as a rescan, not as edits";
}

TEST (ClapLayer, TheFrameworksDescriptorsLeaveWithTheHostWatchingThem)
{
    // The first instance's host has timers only; the second's watches descriptors too.
    Layer pollingOnly (makeProbe, false);
    auto watching = std::make_unique<Layer>();
    // Created second, this instance still gets the descriptors, since the first host did not take
    // them.
    EXPECT_FALSE (watching->host.fds.empty());
    EXPECT_EQ (pollingOnly.host.timers.size(), 1u);

    auto& watchingHost = watching->host;
    watching->plugin->destroy (watching->plugin);
    watching->plugin = nullptr;
    EXPECT_TRUE (watchingHost.fds.empty()) << "nothing stays registered with a destroyed instance's host";
    EXPECT_TRUE (watchingHost.timers.empty());

    // The remaining instance still runs the framework's loop from its timer.
    bool delivered = false;
    juce::MessageManager::callAsync ([&] { delivered = true; });
    auto* timerExt = extension<clap_plugin_timer_support> (pollingOnly.plugin, QCLAP_EXT_TIMER_SUPPORT);
    // Firing the remaining instance's timer runs the framework's loop and delivers the posted
    // message.
    timerExt->on_timer (pollingOnly.plugin, *pollingOnly.host.timers.begin());
    EXPECT_TRUE (delivered);
}

TEST (ClapLayer, EveryAdjustedSizeIsAccepted)
{
    // A host drags the window: each size it asks for is adjusted, then set, then read back.
    Layer layer;
    auto* gui = extension<clap_plugin_gui> (layer.plugin, QCLAP_EXT_GUI);
    ASSERT_TRUE (gui->create (layer.plugin, QCLAP_WINDOW_API_X11, false));
    auto* editor = layer.processor->getActiveEditor();
    ASSERT_NE (editor, nullptr);
    // The editor is made to keep this aspect ratio, and the resize hints must say so.
    editor->getConstrainer()->setFixedAspectRatio (1240.0 / 723.0);

    clap_gui_resize_hints hints {};
    ASSERT_TRUE (gui->get_resize_hints (layer.plugin, &hints));
    EXPECT_TRUE (hints.preserve_aspect_ratio);

    // Widths from 150 up to 2186 in steps of 37, each with four heights, cover sizes below, inside
    // and above the editor's limits.
    for (uint32_t w = 150; w < 2200; w += 37)
    {
        for (uint32_t h : { 90u, 333u, 600u, 1100u })
        {
            uint32_t aw = w, ah = h;
            ASSERT_TRUE (gui->adjust_size (layer.plugin, &aw, &ah));
            // An adjusted size must always be accepted as it stands, and read back unchanged.
            EXPECT_TRUE (gui->set_size (layer.plugin, aw, ah)) << w << " x " << h << " adjusted to " << aw << " x " << ah;
            uint32_t gw = 0, gh = 0;
            ASSERT_TRUE (gui->get_size (layer.plugin, &gw, &gh));
            EXPECT_EQ (gw, aw);
            EXPECT_EQ (gh, ah);
        }
    }

    gui->destroy (layer.plugin);
}
