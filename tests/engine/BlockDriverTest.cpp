#include <gtest/gtest.h>

#include "tests/processor/ProcessorHarness.h"

#include <cmath>

using namespace qctest;

namespace
{
// Every comb off and the output at a fixed level: the processed signal is then exactly
// the input times that gain, so the dry share in a crossfade can be read back per sample.
void makeEngineAPlainGain (Harness& h, float outputDb)
{
    h.set ("on", 0.0f);
    h.set ("output", outputDb);
}

float dbToGain (float db) { return std::pow (10.0f, db / 20.0f); }

// Dry share of each output sample for a constant input.
std::vector<double> dryShares (const juce::AudioBuffer<float>& out, float input, float wetGain)
{
    std::vector<double> shares;
    const double wet = (double) wetGain * input;
    for (int i = 0; i < out.getNumSamples(); ++i)
        shares.push_back (((double) out.getSample (0, i) - wet) / ((double) input - wet));
    return shares;
}

juce::AudioBuffer<float> noise (int channels, int samples, int seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
    return buffer;
}

bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}
} // namespace

TEST (BlockDriver, BypassFadesOverTwentyMilliseconds)
{
    struct Case { double rate; int fadeSamples; };
    const Case cases[] { { 48000.0, 960 }, { 44100.0, 882 } };

    for (const auto& c : cases)
    {
        constexpr float input = 0.5f;
        const int blockSize = 100; // not a multiple of the sub-block, so the fade crosses sub-blocks
        const int fadeBlocks = c.fadeSamples / blockSize + 2;

        Harness h (c.rate, blockSize);
        makeEngineAPlainGain (h, -24.0f);
        h.prepare();
        h.runBlocks (3);

        // On: the dry share climbs one step per sample and reaches 1 after the fade length.
        h.set ("bypass", 1.0f);
        juce::AudioBuffer<float> fade (2, fadeBlocks * blockSize);
        for (int b = 0; b < fadeBlocks; ++b)
        {
            auto out = h.run ({}, blockSize, input);
            fade.copyFrom (0, b * blockSize, out, 0, 0, blockSize);
        }
        auto shares = dryShares (fade, input, dbToGain (-24.0f));
        int reachedOne = -1;
        for (int i = 0; i < (int) shares.size() && reachedOne < 0; ++i)
        {
            if (shares[(size_t) i] > 0.9999)
                reachedOne = i + 1;
            else
                EXPECT_NEAR (shares[(size_t) i], (i + 1.0) / c.fadeSamples, 1e-4) << c.rate << " sample " << i;
        }
        EXPECT_NEAR (reachedOne, c.fadeSamples, 1) << c.rate;

        // Fully bypassed: the input comes back bit for bit.
        auto in = noise (2, 333, 7);
        auto out = in;
        h.run (out);
        EXPECT_TRUE (identical (in, out)) << c.rate;

        // Off again at a new level set while bypassed: the engine starts clean, so the wet
        // signal is at the new level at once and only the crossfade moves.
        h.set ("output", -12.0f);
        h.set ("bypass", 0.0f);
        juce::AudioBuffer<float> back (2, fadeBlocks * blockSize);
        for (int b = 0; b < fadeBlocks; ++b)
        {
            auto o = h.run ({}, blockSize, input);
            back.copyFrom (0, b * blockSize, o, 0, 0, blockSize);
        }
        shares = dryShares (back, input, dbToGain (-12.0f));
        for (int i = 0; i < c.fadeSamples - 1; ++i)
            EXPECT_NEAR (shares[(size_t) i], 1.0 - (i + 1.0) / c.fadeSamples, 1e-4) << c.rate << " sample " << i;
        EXPECT_NEAR (shares.back(), 0.0, 1e-6) << c.rate;
    }
}

TEST (BlockDriver, BypassedFromThePrepareOnPassesBitExact)
{
    for (int blockSize : { 1, 64, 150, 512 })
    {
        Harness h (48000.0, blockSize, false);
        h.set ("bypass", 1.0f);
        h.set ("on_2", 1.0f);
        h.prepare();

        for (int b = 0; b < 4; ++b)
        {
            auto in = noise (2, blockSize, b);
            auto out = in;
            h.run (out, { noteOn (60 + b) });
            EXPECT_TRUE (identical (in, out)) << blockSize;
        }
        // MIDI and the modulation sources keep running while bypassed.
        EXPECT_EQ (h->currentNote.load(), 63);
        EXPECT_GT (h->envLevel[0].load(), 0.0f);
    }
}

TEST (BlockDriver, MonoBufferUsesOnlyItsChannel)
{
    Harness h;
    makeEngineAPlainGain (h, -6.0f);
    h.prepare();
    auto out = h.run ({}, 150, 0.25f, 1);
    ASSERT_EQ (out.getNumChannels(), 1);
    for (int i = 0; i < out.getNumSamples(); ++i)
        EXPECT_NEAR (out.getSample (0, i), 0.25f * dbToGain (-6.0f), 1e-6f);
}

TEST (BlockDriver, ProcessesEverySubBlockOfAnOddBlock)
{
    Harness h (48000.0, 150);
    makeEngineAPlainGain (h, -24.0f);
    h.prepare();
    auto out = h.run ({}, 150, 1.0f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 150; ++i)
            ASSERT_NEAR (out.getSample (ch, i), dbToGain (-24.0f), 1e-6f) << ch << " " << i;
}

TEST (BlockDriver, NothingToProcessStillTakesNotes)
{
    struct Case { const char* name; int channels; int samples; bool prepared; };
    const Case cases[] {
        { "empty block", 2, 0, true },
        { "no channels", 0, 64, true },
        { "before prepare", 2, 64, false },
    };

    for (const auto& c : cases)
    {
        Harness h (48000.0, 64, c.prepared);
        h.set ("lfoSync", 0.0f);
        h.set ("lfoRate", 5.0f);

        h.run ({ noteOn (57) }, c.samples, 0.5f, c.channels);
        EXPECT_EQ (h->currentNote.load(), 57) << c.name;
        EXPECT_FLOAT_EQ (h->keytrackOffset.load(), 12.0f) << c.name;
        // Nothing advanced: no LFO movement, the envelope has not started yet.
        EXPECT_EQ (h->envStage[0].load(), 0) << c.name;
        EXPECT_EQ (h->lfoPhase[0].load(), 0.0f) << c.name;

        if (! c.prepared)
        {
            auto in = noise (c.channels, c.samples, 3);
            auto out = in;
            h.run (out);
            EXPECT_TRUE (identical (in, out)) << c.name;
        }
    }
}

TEST (BlockDriver, NoteOffInAnEmptyBlockIsNotLost)
{
    Harness h;
    h.run ({ noteOn (60) });
    h.runBlocks (2);
    EXPECT_EQ (h->envStage[0].load(), 1);

    h.run ({ noteOff (60) }, 0);
    EXPECT_EQ (h->envStage[0].load(), 1); // an empty block advances nothing
    h.run();
    EXPECT_EQ (h->envStage[0].load(), 4);
}
