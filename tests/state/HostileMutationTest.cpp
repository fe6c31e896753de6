// Valid state blocks, preset files and comb files with bytes flipped, cut, repeated,
// nested and spiked, through the three readers and the CLAP layer's state.load. Seeded
// and bounded in count; CI runs it once under the address and undefined-behaviour
// sanitizers, where any wild read or write fails the run.

#include "HostileInputs.h"
#include "StateTestHelpers.h"

#include "tests/hosts/clap/ClapTestHost.h"
#include "clap/ClapPlugin.h"

#include <cmath>

using namespace qctest;
using namespace qchostile;

namespace
{
// Builds `depth` empty "<a>" elements and puts them just inside the first tag that starts with "<"
// + root. A self-closing root gets an opening and closing pair instead: for example, "<R/>" at
// depth 2 becomes "<R><a><a></a></a></R>". The text comes back unchanged when no such tag, no '>'
// after it, or no later closing tag is found.
std::string nestInsideRoot (std::string text, const std::string& root, int depth)
{
    std::string opens, closes;
    for (int i = 0; i < depth; ++i)
    {
        opens += "<a>";
        closes += "</a>";
    }

    const auto start = text.find ("<" + root);
    const auto endOfStart = start == std::string::npos ? std::string::npos : text.find ('>', start);
    if (endOfStart == std::string::npos)
        return text;
    if (text[endOfStart - 1] == '/')
        return text.replace (endOfStart - 1, 2, ">" + opens + closes + "</" + root + ">");

    const auto close = text.rfind ("</" + root);
    if (close == std::string::npos || close < endOfStart)
        return text;
    // The closing run goes in first because it sits after the start tag; inserting the opening run
    // first would shift `close` and put the closes in the wrong place.
    text.insert (close, closes);
    return text.insert (endOfStart + 1, opens);
}

std::string mutate (std::string text, const std::string& root, juce::Random& random)
{
    // Reads the current size of `text` on each call, so each index stays inside the text as it
    // stands at that moment.
    const auto anywhere = [&] { return (size_t) random.nextInt ((int) text.size()); };
    // The NUL spike is built with a count because the literal "\0" would make an empty
    // std::string.
    static const std::string spikes[] = { "\xAC", std::string (1, '\0'), "<", "&", "&#1;", "&#xD800;", "]]>",
                                          "\xF0\x9F", "\xED\xA0\x80", "\xC0\xAF", "<!DOCTYPE a>",
                                          "<?xml version=\"1.0\"?>>", ";;;;;;;;", "nan,nan,nan;", "1e99999999999" };

    // nextInt (5) picks one of five mutations with equal chance; 4 falls to the spike case.
    switch (random.nextInt (5))
    {
        case 0: // flip one to three bytes
            // `--n >= 0` runs the body n times: with n = 2 the checks are 1, 0, then -1, which
            // stops the loop. XOR with a value from 1 to 255 always changes the byte.
            for (int n = 1 + random.nextInt (3); --n >= 0;)
            {
                const auto at = anywhere();
                text[at] = (char) (text[at] ^ (1 + random.nextInt (255)));
            }
            return text;

        case 1: // cut
            // The kept length is below the full size, so at least the last byte is always cut, and
            // sometimes everything is.
            return text.substr (0, anywhere());

        case 2: // repeat a stretch
        {
            const auto at = anywhere();
            // substr stops at the end of the text, so near the end the stretch can be shorter than
            // the 1 to 200 bytes asked for. Each insert at the same position lays the copies side
            // by side.
            const auto stretch = text.substr (at, (size_t) (1 + random.nextInt (200)));
            for (int n = 1 + random.nextInt (40); --n >= 0;)
                text.insert (at, stretch);
            return text;
        }

        case 3: // nest, mostly within the depth limit, sometimes far beyond it
            // One draw in ten nests 20000 deep; the rest nest 1 to 10 deep.
            return nestInsideRoot (text, root, random.nextInt (10) == 0 ? 20000 : 1 + random.nextInt (10));

        default: // spike
        {
            return text.insert (anywhere(), spikes[random.nextInt ((int) std::size (spikes))]);
        }
    }
}

// Everything a reader may have let through is still a usable number.
void expectSane (QuorvelCombProcessor& p)
{
    for (auto* parameter : p.getParameters())
    {
        // getValue is the normalised value, so every parameter must be finite and within 0 to 1
        // whatever the reader accepted.
        const float v = parameter->getValue();
        ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << parameter->getName (32);
    }
    for (int comb = 0; comb < 3; ++comb)
    {
        for (float phase : { 0.0f, 0.3f, 0.77f })
            ASSERT_TRUE (std::isfinite (p.readLfoTable (comb, phase)));
        for (float v : p.getVoicing (comb))
            ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f);
    }
}

const clap_plugin_descriptor descriptor { QCLAP_VERSION_INIT, "test", "Test", "", "", "", "", "1", "", nullptr };

juce::AudioProcessor* makeProcessor() { return createPluginFilter(); }

struct HostileMutation : ::testing::Test
{
    void SetUp() override
    {
        // Seeded scrambling, the LFO shape, the voicing, the bipolar flag and the name make the
        // saved texts carry side state as well as parameters, so mutations reach those readers
        // too.
        scrambleParameters (p, 17);
        auto ui = p.getUiState();
        ui.setProperty ("lfoShape_2", "0,0.2,0;0.3,0.9,0.5;0.6,0.4,-0.3;1,0.8,0", nullptr);
        ui.setProperty ("voicing_3", nearlyFlatVoicing(), nullptr);
        ui.setProperty ("modBip_mix_2", true, nullptr);
        p.setPresetName ("HOSTILE");

        ASSERT_TRUE (p.savePreset ("base"));
        ASSERT_TRUE (p.saveCombFile (1, "base"));
        // The files are read back under the upper-case names the save left on disk, and become the
        // originals that each iteration mutates.
        preset = p.getPresetsFolder().getChildFile ("BASE.qcomb").loadFileAsString().toStdString();
        comb = p.getCombsFolder().getChildFile ("BASE.comb").loadFileAsString().toStdString();
        state = stateXml (p);
        file = homeFolder().getChildFile ("mutated");
        expectInsideTemporaryHome (file);
    }

    void writeFile (const std::string& bytes) { ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size())); }

    QuorvelCombProcessor p;
    std::string state, preset, comb;
    juce::File file;
};
} // namespace

TEST_F (HostileMutation, StateBlocksThroughTheProcessorAndTheClapLayer)
{
    clapTest::TestHost host;
    auto* layer = new qclap::ClapPlugin (host.get(), &descriptor, makeProcessor);
    const auto* plugin = layer->clapPlugin();
    ASSERT_TRUE (plugin->init (plugin));
    const auto* clapState = clapTest::extension<clap_plugin_state> (plugin, QCLAP_EXT_STATE);

    juce::Random random (20261214);
    int refused = 0;
    for (int n = 0; n < 1500; ++n)
    {
        // Each iteration mutates the original state text, not the previous mutant, so damage does
        // not pile up.
        const auto block = stateBlock (mutate (state, "QuorvelComb", random));
        SCOPED_TRACE (n);

        const auto before = stateXml (p);
        const bool restored = p.restoreStateInformation (block.data(), (int) block.size());
        if (restored)
        {
            expectSane (p);
        }
        else
        {
            // A refused block must leave the saved state byte for byte as it was.
            ASSERT_EQ (stateXml (p), before);
        }

        const auto clapBefore = clapTest::saveState (plugin);
        // The same block goes to the CLAP layer with a second stream argument drawn from 1 to
        // 4096. Its load must accept or refuse exactly as the processor did.
        clapTest::MemoryInStream in (block, 1 + (size_t) random.nextInt (4096));
        ASSERT_EQ (clapState->load (plugin, in.get()), restored);
        if (! restored)
        {
            ASSERT_EQ (clapTest::saveState (plugin), clapBefore);
        }
        refused += restored ? 0 : 1;
    }
    // With 1500 iterations, these bounds require both outcomes to be common, so neither the
    // refusing path nor the accepting path goes untested.
    EXPECT_GT (refused, 300);
    EXPECT_LT (refused, 1400);

    // destroy ends the CLAP instance that was created with new above.
    plugin->destroy (plugin);
}

TEST_F (HostileMutation, PresetAndCombFiles)
{
    juce::Random random (1214);
    int refused = 0;
    for (int n = 0; n < 2000; ++n)
    {
        // Even iterations mutate the preset and odd ones the comb file; a comb file loads into a
        // random slot from 0 to 2.
        const bool isPreset = n % 2 == 0;
        const auto bytes = isPreset ? mutate (preset, "QuorvelCombPreset", random)
                                    : mutate (comb, "QuorvelCombUnit", random);
        SCOPED_TRACE (n);
        writeFile (bytes);

        const auto before = stateXml (p);
        const bool couldUndo = p.canUndo();
        const bool loaded = isPreset ? p.loadPresetFile (file) : p.loadCombFile (random.nextInt (3), file);
        if (loaded)
        {
            expectSane (p);
        }
        else
        {
            ASSERT_EQ (stateXml (p), before);
            // A refused file must add no undo step.
            ASSERT_EQ (p.canUndo(), couldUndo);
        }
        refused += loaded ? 0 : 1;

        // Undo and redo read every side-state text again.
        if (n % 50 == 0 && p.undo())
        {
            expectSane (p);
            p.redo();
        }
    }
    EXPECT_GT (refused, 400);
    EXPECT_LT (refused, 1900);
}
