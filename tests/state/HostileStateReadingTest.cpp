// How states, presets and comb files are read when they hold what our own writer never
// meant to write, or far more than it ever writes: each case through the processor and the
// CLAP layer. Speed is measured in bench/HostileInputBench.cpp, not here.

#include "HostileInputs.h"
#include "StateTestHelpers.h"

#include "clap/ClapPlugin.h"
#include "state/PresetFileRules.h"
#include "state/StrictXmlReader.h"
#include "tests/hosts/clap/ClapTestHost.h"

#include <limits>

using namespace qctest;
using namespace qchostile;

namespace
{
const clap_plugin_descriptor descriptor { QCLAP_VERSION_INIT, "test", "Test", "", "", "", "", "1", "", nullptr };

juce::AudioProcessor* makeProcessor() { return createPluginFilter(); }

// Appends one code point at a time, so code points that a valid string should not hold, such as
// lone surrogates or values above U+10FFFF, still reach the writer.
juce::String fromCodePoints (std::initializer_list<juce::juce_wchar> codePoints)
{
    juce::String text;
    for (auto c : codePoints)
        text += juce::String::charToString (c);
    return text;
}

// One CLAP plug-in instance, driven as a host drives it.
struct ClapInstance
{
    ClapInstance()
    {
        auto* layer = new qclap::ClapPlugin (host.get(), &descriptor, makeProcessor);
        plugin = layer->clapPlugin();
        EXPECT_TRUE (plugin->init (plugin));
        state = clapTest::extension<clap_plugin_state> (plugin, QCLAP_EXT_STATE);
        params = clapTest::extension<clap_plugin_params> (plugin, QCLAP_EXT_PARAMS);
    }

    ~ClapInstance() { plugin->destroy (plugin); }

    bool load (const std::string& text)
    {
        // Wraps the text in the framework's block so the CLAP load sees what a host would pass in.
        clapTest::MemoryInStream in (stateBlock (text), 4096);
        return state->load (plugin, in.get());
    }

    // The XML the plug-in saves, as text and as elements.
    std::string savedText()
    {
        const auto block = clapTest::saveState (plugin);
        // Strips the 8-byte header and the trailing zero that stateBlock lays out. For example, a
        // 20-byte block gives 11 characters of text, and a block of 9 bytes or fewer gives empty
        // text.
        return block.size() > 9 ? std::string (block.data() + 8, block.size() - 9) : std::string();
    }

    std::unique_ptr<juce::XmlElement> saved() { return juce::parseXML (juce::String (savedText())); }

    clapTest::TestHost host;
    const clap_plugin* plugin = nullptr;
    const clap_plugin_state* state = nullptr;
    const clap_plugin_params* params = nullptr;
};

// The state text with the "UI" element's attributes and children replaced.
std::string withUi (QuorvelCombProcessor& p, const std::function<void (juce::XmlElement&)>& edit)
{
    // Round-trips the processor's own state through the parser so that only the "UI" element
    // differs. The text comes back single-line and without a header, the same form the other tests
    // feed in.
    auto xml = juce::parseXML (juce::String (stateXml (p)));
    auto* ui = xml->getChildByName ("UI");
    edit (*ui);
    return xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString();
}

} // namespace

TEST (HostileStateReading, NamesWithCharactersXmlForbidsStillRestore)
{
    // What the framework's writer makes of U+FFFE, U+FFFF, the lone surrogates, a code
    // point above U+10FFFF, other non-characters and a control character.
    QuorvelCombProcessor p;
    scrambleParameters (p, 3);
    p.setPresetName (fromCodePoints ({ 'A', 0xfffe, 'B', 0xffff, 0xd800, 0xdfff, 0x110000, 0xfdd0, 0x1ffff, 1, 0xe9, 'Z' }));
    const auto text = stateXml (p);
    // The writer keeps these seven as numeric references rather than dropping them.
    for (auto* reference : { "&#65534;", "&#65535;", "&#55296;", "&#57343;", "&#1114112;", "&#64976;", "&#131071;" })
        ASSERT_NE (text.find (reference), std::string::npos) << reference;

    const auto replacement = juce::String::charToString (0xfffd);
    // The name as restored: the character after A, and the seven after B (U+FFFF, both surrogates,
    // the one above U+10FFFF, the two non-characters and control character 1), each become U+FFFD.
    // The é and Z come through unchanged.
    const auto expected = "A" + replacement + "B" + juce::String::repeatedString (replacement, 7) + fromCodePoints ({ 0xe9, 'Z' });

    // The same references written in hex, or with leading zeros, read the same way.
    auto hexText = text;
    // Each reference here is 8 characters long, so the replace swaps exactly the decimal reference
    // for its hex or zero-padded form.
    hexText.replace (hexText.find ("&#65534;"), 8, "&#xFFFE;");
    hexText.replace (hexText.find ("&#65535;"), 8, "&#x0000ffff;");

    for (const auto& stateText : { text, hexText })
    {
        QuorvelCombProcessor fresh;
        // Each text goes through the processor's restore and then through a fresh CLAP instance,
        // and both must read the same name.
        const auto block = stateBlock (stateText);
        ASSERT_TRUE (fresh.restoreStateInformation (block.data(), (int) block.size()));
        EXPECT_EQ (fresh.getPresetName(), expected);
        EXPECT_EQ (parameterValues (fresh), parameterValues (p));

        ClapInstance clap;
        ASSERT_TRUE (clap.load (stateText));
        const auto saved = clap.saved();
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (saved->getChildByName ("UI")->getStringAttribute ("presetName"), expected);
    }
}

TEST (HostileStateReading, AFloodOfDistinctNamesIsRefusedEverywhere)
{
    QuorvelCombProcessor p;
    scrambleParameters (p, 9);
    const auto before = parameterValues (p);
    const auto flood = floodOfNames ("QuorvelComb", 0, "1");
    // Each attribute takes 9 characters, so an element takes 9008 and the whole flood about 3.42
    // million. It stays under maxBytes, so any refusal must come from something other than the
    // byte limit.
    ASSERT_GT (flood.size(), 3'300'000u);
    ASSERT_LT (flood.size(), qc::StrictXmlLimits::maxBytes);

    const auto block = stateBlock (flood);
    EXPECT_FALSE (p.restoreStateInformation (block.data(), (int) block.size()));
    EXPECT_EQ (parameterValues (p), before);

    ClapInstance clap;
    EXPECT_FALSE (clap.load (flood));

    const auto folder = homeFolder().getChildFile ("flood");
    expectInsideTemporaryHome (folder);
    ASSERT_TRUE (folder.createDirectory());
    // The same flood, under each file's root tag, must also fail as a preset and as a comb file.
    for (const auto& [root, name] : { std::pair { "QuorvelCombPreset", "flood.qcomb" }, { "QuorvelCombUnit", "flood.comb" } })
    {
        const auto file = folder.getChildFile (name);
        const auto text = floodOfNames (root, 0, "1");
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
        EXPECT_FALSE (juce::String (root) == "QuorvelCombPreset" ? p.loadPresetFile (file) : p.loadCombFile (1, file));
    }
    EXPECT_EQ (parameterValues (p), before);
    // None of the three refusals may leave an undo step.
    EXPECT_FALSE (p.canUndo());
}

TEST (HostileStateReading, TheLargestStateWeWriteRestoresWhole)
{
    // Every key the side state can hold, with the longest texts the editor makes.
    QuorvelCombProcessor p;
    scrambleParameters (p, 21);
    qc::LfoShape full;
    full.points.clear();
    // Points are spread evenly from x = 0 to 1. Their y values cycle through 0, 0.1 and up to 1 in
    // steps of i % 11, and each carries -0.375.
    for (int i = 0; i < qc::LfoShape::maxPoints; ++i)
        full.points.push_back ({ (float) i / (qc::LfoShape::maxPoints - 1), (float) (i % 11) / 10.0f, -0.375f });

    auto ui = p.getUiState();
    for (int comb = 0; comb < 3; ++comb)
    {
        p.setLfoShape (comb, full);
        ui.setProperty (perCombParameterId (comb, "voicing"), nearlyFlatVoicing(), nullptr);
        for (auto* target : modTargetIds)
        {
            ui.setProperty (juce::String ("modBip_") + perCombParameterId (comb, target), true, nullptr);
            ui.setProperty (juce::String ("envBip_") + perCombParameterId (comb, target), true, nullptr);
        }
    }
    for (auto* parameter : p.getParameters())
        p.setLocked (dynamic_cast<juce::RangedAudioParameter*> (parameter)->paramID, true);
    p.setSelectedComb (2);
    // Three hundred copies of one non-ASCII character pass through makeSaveName, so the name is as
    // long as a saved name can get.
    p.setPresetName (qc::makeSaveName (juce::String::repeatedString (fromCodePoints ({ 0x3042 }), 300), ".qcomb"));
    ui.setProperty ("genCount", 123456, nullptr);
    ui.setProperty ("uiScale", 1.75, nullptr);
    ui.setProperty ("modPage", 1, nullptr);

    const auto text = stateXml (p);
    ASSERT_GT (uiProperties (p).size(), 220u);

    QuorvelCombProcessor fresh;
    const auto block = stateBlock (text);
    ASSERT_TRUE (fresh.restoreStateInformation (block.data(), (int) block.size()));
    EXPECT_EQ (uiProperties (fresh), uiProperties (p));
    EXPECT_EQ (parameterValues (fresh), parameterValues (p));
    // The restored state must write back the identical text, both here and through the CLAP layer
    // below.
    EXPECT_TRUE (stateXml (fresh) == text);

    ClapInstance clap;
    ASSERT_TRUE (clap.load (text));
    EXPECT_TRUE (clap.savedText() == text);
}

TEST (HostileStateReading, RestoreKeepsOnlyTheSideStateWeDefine)
{
    QuorvelCombProcessor p;
    const auto text = withUi (p, [] (juce::XmlElement& ui)
    {
        // The 3800 children of 64 characters each, plus a name of 3.7 million characters, make a
        // state far larger than the writer makes. Restore must drop all of it except the keys
        // listed below.
        for (int i = 0; i < 3800; ++i)
            ui.createNewChildElement ("junk")->setAttribute ("payload", juce::String::repeatedString ("x", 64));
        ui.setAttribute ("presetName", "AA" + juce::String::repeatedString (fromCodePoints ({ 0xe9 }), 200)
                                           + juce::String::repeatedString ("B", 3'700'000));
        ui.setAttribute ("lock_freq_2", "99999999999");
        ui.setAttribute ("lock_mix", "0.5");
        ui.setAttribute ("lock_nothing", "1");
        ui.setAttribute ("modBip_mix_3", "TRUE");
        ui.setAttribute ("modBip_mix_4", "1");
        ui.setAttribute ("envBip_output", "1");
        ui.setAttribute ("voicing_2", nearlyFlatVoicing());
        ui.setAttribute ("comb", "1e99999999999");
        ui.setAttribute ("genCount", "99999999999");
        ui.setAttribute ("uiScale", "1e4294967296");
        ui.setAttribute ("modPage", "-1e4294967296");
        ui.setAttribute ("junkKey", "kept by nobody");
    });

    // The restored UI attributes. Keys not in this map, such as lock_nothing, modBip_mix_4,
    // uiScale and junkKey, must be gone. Out-of-range integers saturate at the int limits, and
    // lock values read as "1" or "0".
    const std::map<juce::String, juce::String> expected {
        { "presetName", "AA" + juce::String::repeatedString (fromCodePoints ({ 0xe9 }), 115) }, // 232 of 233 bytes
        { "lock_freq_2", "1" },
        { "lock_mix", "0" },
        { "lock_mix_2", "1" }, // as the constructor set them
        { "lock_mix_3", "1" },
        { "modBip_mix_3", "1" },
        { "envBip_output", "1" },
        { "voicing_2", nearlyFlatVoicing() },
        { "comb", juce::String (std::numeric_limits<int>::max()) },
        { "genCount", juce::String (std::numeric_limits<int>::max()) },
        { "modPage", juce::String (std::numeric_limits<int>::min()) },
    };

    QuorvelCombProcessor restored;
    const auto block = stateBlock (text);
    ASSERT_TRUE (restored.restoreStateInformation (block.data(), (int) block.size()));
    EXPECT_EQ (uiProperties (restored), expected);
    EXPECT_EQ (restored.getUiState().getNumChildren(), 0);
    // The saturated "comb" value still selects comb index 2, and the flag stored as modBip_mix_3
    // is reported for comb index 2.
    EXPECT_EQ (restored.getSelectedComb(), 2);
    EXPECT_TRUE (restored.isModBipolar (2, "mix"));

    // A knob gesture's undo snapshot copies what is left, not the junk.
    restored.setLocked ("freq", true);
    ASSERT_TRUE (restored.undo());
    EXPECT_EQ (restored.getUiState().getNumChildren(), 0);
    EXPECT_EQ (uiProperties (restored), expected);

    ClapInstance clap;
    ASSERT_TRUE (clap.load (text));
    const auto saved = clap.saved();
    auto* ui = saved->getChildByName ("UI");
    EXPECT_EQ (ui->getNumChildElements(), 0);
    // The CLAP route must save exactly the expected attributes and no child elements.
    EXPECT_EQ (ui->getNumAttributes(), (int) expected.size());
    EXPECT_EQ (ui->getStringAttribute ("presetName"), expected.at ("presetName"));
}

TEST (HostileStateReading, NumbersWithHugeExponentsReadAsTheyShould)
{
    // Neither overflows a counter; a value that is no finite number gives the default, and
    // one beyond a parameter's range lands on its end.
    struct Case
    {
        const char* id;
        const char* text;
        // A plain value in the parameter's own units, before normalisation.
        float plainValue; // NaN: the parameter's default
    };
    const float byDefault = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { "damping", "1e99999999999", byDefault },
        { "stereo", "1e4294967296", byDefault },
        { "drift_2", "-1e4294967296", byDefault },
        { "mix_3", "1e-99999999999", 0.0f },
        { "freq", "1e30", 10000.0f },
        { "freq_2", "4.4e2", 440.0f },
        { "feedback", "-99999999999999999999", -0.99f },
    };

    QuorvelCombProcessor p;
    scrambleParameters (p, 5);
    juce::XmlElement root ("QuorvelComb");
    juce::XmlElement preset ("QuorvelCombPreset");
    preset.setAttribute ("version", "99999999999"); // no migration, no overflow
    for (const auto& c : cases)
    {
        auto* param = root.createNewChildElement ("PARAM");
        param->setAttribute ("id", c.id);
        param->setAttribute ("value", c.text);
        // The same texts also go into a preset element as attributes, for the preset-file route
        // below.
        preset.setAttribute (c.id, c.text);
    }
    const auto text = root.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString();
    const auto check = [&] (const std::function<float (const char*)>& plainOf, const char* route)
    {
        for (const auto& c : cases)
        {
            const float expected = std::isnan (c.plainValue) ? defaultPlain (p, c.id) : c.plainValue;
            // The tolerance is relative: 440 may be off by 0.44, and values below 1 by 0.001.
            EXPECT_NEAR (plainOf (c.id), expected, 1.0e-3f * std::max (1.0f, std::abs (expected))) << route << " " << c.id;
        }
    };

    const auto block = stateBlock (text);
    ASSERT_TRUE (p.restoreStateInformation (block.data(), (int) block.size()));
    check ([&p] (const char* id) { return plain (p, id); }, "state");

    ClapInstance clap;
    ASSERT_TRUE (clap.load (text));
    const auto saved = clap.saved();
    check ([&saved] (const char* id)
           {
               for (auto* param : saved->getChildWithTagNameIterator ("PARAM"))
                   if (param->getStringAttribute ("id") == id)
                       return (float) param->getDoubleAttribute ("value");
               // A parameter missing from the saved CLAP state yields -12345, which fails every
               // case.
               return -12345.0f;
           },
           "clap");

    // Scrambling again first means the preset route can pass only if the values come from the
    // file.
    scrambleParameters (p, 6);
    const auto file = homeFolder().getChildFile ("exponents.qcomb");
    expectInsideTemporaryHome (file);
    ASSERT_TRUE (preset.writeTo (file));
    ASSERT_TRUE (p.loadPresetFile (file));
    check ([&p] (const char* id) { return plain (p, id); }, "preset");
}

TEST (HostileStateReading, GeneratedSoundsComeBackExactly)
{
    QuorvelCombProcessor p;
    p.setGeneratorSeed (300);
    ClapInstance clap;

    for (int n = 0; n < 300; ++n)
    {
        SCOPED_TRACE (n);
        // Wildness cycles through 0, 1 and 2 while generate is called with the same number, so 300
        // runs cover each combination 100 times.
        setPlain (p, "wildness", (float) (n % 3));
        p.generate (n % 3);
        const auto text = stateXml (p);

        QuorvelCombProcessor fresh;
        const auto block = stateBlock (text);
        ASSERT_TRUE (fresh.restoreStateInformation (block.data(), (int) block.size()));
        // Every plain value exactly (two normalised values may give the same plain one).
        for (auto* parameter : p.getParameters())
        {
            const auto& id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->paramID;
            ASSERT_EQ (plain (fresh, id), plain (p, id)) << id;
        }
        // The restored state must also write back identical text. Every 30th text also goes
        // through the CLAP load and save.
        ASSERT_TRUE (stateXml (fresh) == text);

        if (n % 30 == 0)
        {
            ASSERT_TRUE (clap.load (text));
            ASSERT_TRUE (clap.savedText() == text);
        }
    }
}

TEST (HostileStateReading, TheGeneratorCounterStopsAtItsLargestValue)
{
    QuorvelCombProcessor p;
    // One below the largest int, so the first generate reaches the largest value and the second
    // would overflow if it still counted up.
    p.getUiState().setProperty ("genCount", std::numeric_limits<int>::max() - 1, nullptr);
    p.generate (0);
    EXPECT_EQ (p.getPresetName(), "GEN-2147483647");
    p.generate (1);
    EXPECT_EQ (p.getGenerationCount(), std::numeric_limits<int>::max());
    // The count stays at its largest value, and the name made from it stays the same.
    EXPECT_EQ (p.getPresetName(), "GEN-2147483647");
}

TEST (HostileStateReading, HostTextsMustBeANumberWithAUnitTheParameterKnows)
{
    ClapInstance clap;
    const auto all = clapTest::allParams (clap.plugin);
    const struct
    {
        const char* parameter;
        const char* text;
        // A plain value in the parameter's own units; NaN cases must be refused.
        double plainValue; // NaN: refused
    } cases[] = {
        { "C1 Freq", "5abc", NAN },
        { "C1 Freq", "0x10", NAN },
        { "C1 Freq", "x999999", NAN },
        { "C1 Freq", "1 0", NAN },
        { "C1 Freq", "e3", NAN },
        { "C1 Freq", "1e3 Hz", 1000.0 },
        { "C1 Freq", "1e3", 1000.0 },
        { "C1 Freq", "0.5e+1k", 5000.0 },
        { "C1 Freq", "1e99999999999", 10000.0 },
        { "C1 Freq", "1e4294967296 Hz", 10000.0 },
        { "C2 Disperser Freq", "2.5E3Hz", 2500.0 },
        { "Output", "-6 dB", -6.0 },
        { "Output", "-6 dBx", NAN },
        { "C1 ENV Attack", "1.5 sec", 1500.0 },
        { "C1 ENV Attack", "1.5 min", NAN },
        { "C1 Density", "3 combs", 3.0 },
        { "C1 Density", "3 cats", NAN },
        { "C3 Genome", "4242", 4242.0 },
        { "C3 Genome", "42abc", NAN },
        { "C1 Spread", "unisonx", NAN },
        { "C1 Spread", "HARM 90 %", 0.45 },
        { "C1 Mutation Echo", "x999999", 32.0 },
        { "C1 Mutation Echo", "x2.5x", 2.5 },
        { "Clip", "HARD", 3.0 },
        { "Clip", "3", NAN },
    };

    // Each text goes to text_to_value, which must accept exactly the cases that have a number. On
    // refusal it must leave the output untouched at -12345.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.parameter) + " <- " + c.text);
        const auto* param = clapTest::findParam (all, c.parameter);
        ASSERT_NE (param, nullptr);
        double value = -12345.0;
        const bool read = clap.params->text_to_value (clap.plugin, param->info.id, c.text, &value);
        EXPECT_EQ (read, ! std::isnan (c.plainValue));
        if (read)
        {
            EXPECT_NEAR (value, c.plainValue, 1.0e-3 * std::max (1.0, std::abs (c.plainValue)));
        }
        else
        {
            EXPECT_EQ (value, -12345.0);
        }
    }

    // Every text a parameter shows is one it reads.
    for (const auto& param : all)
        for (int step = 0; step <= 50; ++step)
        {
            // Fifty-one evenly spaced plain values per parameter: step 0 is the minimum, 25 the
            // midpoint and 50 the maximum. The text each one shows must parse back.
            const double plainValue = param.info.min_value + (param.info.max_value - param.info.min_value) * step / 50.0;
            char shown[256] = {};
            ASSERT_TRUE (clap.params->value_to_text (clap.plugin, param.info.id, plainValue, shown, sizeof (shown)));
            double value = 0.0;
            EXPECT_TRUE (clap.params->text_to_value (clap.plugin, param.info.id, shown, &value)) << param.name << " " << shown;
        }
}
