/*
 * Checks the processor outside its signal path: a new instance's starting state, how each comb's
 * cached parameter pointers are bound, what prepareToPlay and reset leave behind, the accepted bus
 * layouts, and the fixed answers given to hosts. Internal state is read and written through
 * Access. Comb parameter ids have no suffix for the first comb and _2 or _3 for the others.
 */
#include <gtest/gtest.h>

#include "processor/QuorvelCombProcessor.h"
#include "tests/processor/ProcessorTestAccess.h"

using Access = QuorvelCombProcessorTestAccess;

namespace
{
// Unlike the harness, this has no null check, so an unknown id crashes the test.
void setPlain (QuorvelCombProcessor& p, const juce::String& id, float plainValue)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}
} // namespace

TEST (ProcessorShell, NewInstanceHasSideStateDefaultsAndRenderedTables)
{
    QuorvelCombProcessor p;
    const auto ui = p.parameters.state.getChildWithName ("UI");
    ASSERT_TRUE (ui.isValid());

    // The UI child must hold a true lock_mix flag for each comb, but no lock_freq property.
    for (const auto* key : { "lock_mix", "lock_mix_2", "lock_mix_3" })
    {
        EXPECT_TRUE (ui.hasProperty (key)) << key;
        EXPECT_TRUE ((bool) ui[key]) << key;
    }
    EXPECT_FALSE (ui.hasProperty ("lock_freq"));
    EXPECT_EQ (ui["presetName"].toString(), "INIT");
    EXPECT_EQ (p.lfoTableVersion.load(), 3);

    // Flat voicing and no bipolar LFO depth on any comb.
    for (const auto& buffer : Access::voicingBuffers (p))
    {
        VoicingCurve curve {};
        buffer.copyTo (curve);
        for (auto level : curve)
            EXPECT_EQ (level, 1.0f);
    }
    for (const auto& access : Access::combAccess (p))
        for (const auto& flag : access.modBipolar)
            EXPECT_FALSE (flag.load());

    EXPECT_EQ (p.currentNote.load(), -1);
}

TEST (ProcessorShell, EveryCombPointerIsTheRawValueOfItsOwnParameter)
{
    QuorvelCombProcessor p;
    const auto& access = Access::combAccess (p);
    const char* suffixes[] = { "", "_2", "_3" };

    for (int comb = 0; comb < 3; ++comb)
    {
        const juce::String suffix (suffixes[comb]);
        const auto& a = access[(size_t) comb];

        // Each row with a raw-value member pointer must point to the atomic of the parameter with
        // the same id and this comb's suffix; rows without one are skipped.
        qcparam::forEachCombRow ([&] (const qcparam::Row& row)
        {
            if (row.rawValue == nullptr)
                return;
            auto* expected = p.parameters.getRawParameterValue (juce::String (row.id) + suffix);
            ASSERT_NE (expected, nullptr) << row.id << suffix;
            EXPECT_EQ (a.*row.rawValue, expected) << row.id << suffix;
        });

        // Each comb has nine modulation targets, each with an LFO depth (mod_) and an envelope
        // depth (env_); target 0 is freq and target 7 is mix.
        for (size_t t = 0; t < 9; ++t)
        {
            const juce::String target (modTargetIds[t]);
            EXPECT_EQ (a.modTargets[t].depth, p.parameters.getRawParameterValue ("mod_" + target + suffix));
            EXPECT_EQ (a.envDepths[t], p.parameters.getRawParameterValue ("env_" + target + suffix));
        }

        // Spot checks that the field order is the record's, not merely self-consistent.
        EXPECT_EQ (a.freq, p.parameters.getRawParameterValue ("freq" + suffix));
        EXPECT_EQ (a.dispPost, p.parameters.getRawParameterValue ("dispPost" + suffix));
        EXPECT_EQ (a.on, p.parameters.getRawParameterValue ("on" + suffix));
        EXPECT_EQ (a.modTargets[0].parameter, p.parameters.getParameter ("freq" + suffix));
        EXPECT_EQ (a.modTargets[7].parameter, p.parameters.getParameter ("mix" + suffix));
    }

    // The four global output-stage values, in the order output, clip, autogain, tail.
    const auto globals = Access::outputStageValues (p);
    EXPECT_EQ (globals[0], p.parameters.getRawParameterValue ("output"));
    EXPECT_EQ (globals[1], p.parameters.getRawParameterValue ("clip"));
    EXPECT_EQ (globals[2], p.parameters.getRawParameterValue ("autogain"));
    EXPECT_EQ (globals[3], p.parameters.getRawParameterValue ("tail"));
    EXPECT_EQ (Access::bypassValue (p), p.parameters.getRawParameterValue ("bypass"));
}

TEST (ProcessorShell, NinthModTargetIsTheGlobalOutputForEveryComb)
{
    QuorvelCombProcessor p;
    const auto& access = Access::combAccess (p);
    auto* output = p.parameters.getParameter ("output");

    const char* depthIds[] = { "mod_output", "mod_output_2", "mod_output_3" };
    for (size_t comb = 0; comb < 3; ++comb)
    {
        // The ninth target is the single global output parameter shared by all three combs, while
        // each comb keeps its own depth for it.
        EXPECT_EQ (access[comb].modTargets[8].parameter, output);
        EXPECT_EQ (access[comb].modTargets[8].depth, p.parameters.getRawParameterValue (depthIds[comb]));
    }
}

TEST (ProcessorShell, PrepareStartsAtTheCurrentBypassState)
{
    QuorvelCombProcessor p;

    setPlain (p, "bypass", 1.0f);
    // Prepare must set the bypass ramp to the current bypass value with no fade from the other
    // state, and must clear a pending clear request. The second prepare checks the same from
    // bypassed to active.
    Access::setNeedsClear (p, true);
    p.prepareToPlay (48000.0, 512);
    EXPECT_EQ (Access::bypassRamp (p), 1.0f);
    EXPECT_FALSE (Access::needsClear (p));

    setPlain (p, "bypass", 0.0f);
    p.prepareToPlay (44100.0, 64);
    EXPECT_EQ (Access::bypassRamp (p), 0.0f);
}

TEST (ProcessorShell, ResetReturnsLfosAndEnvelopesToRest)
{
    QuorvelCombProcessor p;
    p.prepareToPlay (48000.0, 512);

    for (size_t c = 0; c < 3; ++c)
    {
        // Moves every comb's LFO and envelope away from rest; the braced values are read back
        // below as level, stage and answeredNoteOns.
        Access::lfoPhases (p)[c] = 0.25 * (double) (c + 1);
        Access::envelopes (p)[c] = { 0.7f, 3, 5u + (std::uint32_t) c };
    }

    p.reset();

    for (size_t c = 0; c < 3; ++c)
    {
        EXPECT_EQ (Access::lfoPhases (p)[c], 0.0);
        EXPECT_EQ (Access::envelopes (p)[c].level, 0.0f);
        EXPECT_EQ (Access::envelopes (p)[c].stage, 0);
        // A note that was already answered must not restart the envelope after a reset.
        EXPECT_EQ (Access::envelopes (p)[c].answeredNoteOns, 5u + (std::uint32_t) c);
    }
}

TEST (ProcessorShell, BusLayouts)
{
    QuorvelCombProcessor p;
    using Set = juce::AudioChannelSet;

    struct Case
    {
        Set in, out;
        bool accepted;
    };

    // Of the layouts tried, only matching mono or stereo pairs are accepted; mismatched widths,
    // surround, a disabled bus and a layout with no output bus are refused.
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::stereo(), Set::disabled(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }

    juce::AudioProcessor::BusesLayout noOutput;
    noOutput.inputBuses.add (Set::stereo());
    EXPECT_FALSE (p.checkBusesLayoutSupported (noOutput));

    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
}

TEST (ProcessorShell, HostFacingAnswers)
{
    QuorvelCombProcessor p;

    // The reported tail is 10 seconds whatever the tail parameter holds.
    for (float tail : { 0.0f, 1.0f, 2.0f })
    {
        setPlain (p, "tail", tail);
        EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 10.0);
    }

    // A single unnamed program: selecting or renaming programs has no visible effect, and each
    // index tried, including out-of-range ones, gives an empty name.
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    p.setCurrentProgram (3);
    p.changeProgramName (0, "Renamed");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    for (int index : { 0, 1, 7, -1 })
        EXPECT_TRUE (p.getProgramName (index).isEmpty()) << index;

    EXPECT_EQ (p.getName(), "Quorvel Comb");
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_FALSE (p.supportsMPE());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getLatencySamples(), 0);

    auto* bypass = dynamic_cast<juce::AudioProcessorParameterWithID*> (p.getBypassParameter());
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->paramID, "bypass");
    EXPECT_EQ (p.getBypassParameter(), p.parameters.getParameter ("bypass"));
    // The bypass parameter given to hosts is the tree's own bypass parameter, at index
    // bypassParameterIndex.
    EXPECT_EQ (bypass->getParameterIndex(), bypassParameterIndex);
}

TEST (ProcessorShell, FactoryMakesAFreshProcessor)
{
    std::unique_ptr<juce::AudioProcessor> p (createPluginFilter());
    ASSERT_NE (dynamic_cast<QuorvelCombProcessor*> (p.get()), nullptr);
    // The processor made by the factory has 162 parameters in total.
    EXPECT_EQ (p->getParameters().size(), 162);
}
