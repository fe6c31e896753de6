/*
 * Runs the audio callback: it reads host tempo and position, then walks the block in 64-sample
 * sub-blocks. For each sub-block it applies the MIDI due by then, advances every comb's LFO and
 * envelope, runs the engine in place and, while bypass ramps, crossfades the result toward the dry
 * input. With bypass fully on, the engine is skipped and flagged to be cleared before it runs
 * again.
 */
#include "processor/QuorvelCombProcessor.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// LFO and envelope values are computed once per sub-block, so modulation updates every 64 samples.
constexpr int subBlockSize = 64;

struct HostTiming
{
    double bpm = 120.0;
    double positionQuarterNotes = 0.0;
    bool playing = false;
};

// A tempo of zero, below zero or not a number would stall or poison the LFO phase.
HostTiming readHostTiming (juce::AudioPlayHead* playHead)
{
    // Falls back to 120 BPM, position 0 and stopped when there is no playhead or no position.
    HostTiming timing;

    if (playHead != nullptr)
    {
        if (const auto position = playHead->getPosition())
        {
            timing.bpm = position->getBpm().orFallback (120.0);
            timing.positionQuarterNotes = position->getPpqPosition().orFallback (0.0);
            timing.playing = position->getIsPlaying();
        }
    }

    if (! std::isfinite (timing.bpm) || timing.bpm <= 0.0)
        timing.bpm = 120.0;
    if (! std::isfinite (timing.positionQuarterNotes))
        timing.positionQuarterNotes = 0.0;

    return timing;
}
} // namespace

void QuorvelCombProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    // Output channels with no matching input are cleared so that stale data is not processed.
    for (int ch = getTotalNumInputChannels(); ch < std::min (getTotalNumOutputChannels(), numChannels); ++ch)
        buffer.clear (ch, 0, numSamples);

    const auto timing = readHostTiming (getPlayHead());
    const double sampleRate = getSampleRate();

    // Nothing to process (or not prepared yet): the audio passes unchanged and nothing
    // advances, but notes still land so that no note-off is lost.
    if (numSamples <= 0 || numChannels <= 0 || ! std::isfinite (sampleRate) || sampleRate <= 0.0)
    {
        for (const auto event : midi)
            handleMidiMessage (event.data, event.numBytes);
        return;
    }

    const float bypassTarget = bypassValue->load() > 0.5f ? 1.0f : 0.0f;
    // Bypass fades over 20 ms: at 48000 Hz the step is 1/960, so a full fade takes 960 samples.
    const auto rampStep = (float) (1.0 / (0.02 * sampleRate));

    auto nextEvent = midi.cbegin();
    const auto midiEnd = midi.cend();

    std::array<float, subBlockSize> dryLeft, dryRight;

    for (int offset = 0; offset < numSamples; offset += subBlockSize)
    {
        const int n = std::min (subBlockSize, numSamples - offset);
        const int end = offset + n;
        const bool lastSubBlock = end >= numSamples;

        // Events stamped past the end still belong to this block: the last sub-block takes them.
        for (; nextEvent != midiEnd; ++nextEvent)
        {
            const auto event = *nextEvent;
            // Events apply at the start of the sub-block that holds them; in a 100-sample block an
            // event at 64 is handled before samples 64 to 99, and one stamped at 130 still lands
            // before the last sub-block.
            if (event.samplePosition >= end && ! lastSubBlock)
                break;
            handleMidiMessage (event.data, event.numBytes);
        }

        // Host position at this sub-block's start: offset 64 at 48000 Hz and 120 BPM adds 64/48000
        // × 2 ≈ 0.00267 quarter notes.
        const double position = timing.positionQuarterNotes + ((double) offset / sampleRate) * timing.bpm / 60.0;
        std::array<float, combCount> lfo {}, env {};
        for (int c = 0; c < combCount; ++c)
        {
            // LFOs and envelopes advance even when bypassed, so they keep running through the
            // bypass.
            lfo[(size_t) c] = advanceLfo (c, n, position, timing.playing, timing.bpm);
            env[(size_t) c] = advanceEnvelope (c, n);
        }

        // With bypass fully on, the sub-block keeps its input untouched, and the engine's state is
        // marked to be cleared so that it resumes from silence.
        if (bypassTarget >= 1.0f && bypassRamp >= 1.0f)
        {
            needsClear = true;
            continue;
        }

        if (needsClear)
        {
            engine.clear();
            needsClear = false;
        }

        float* left = buffer.getWritePointer (0, offset);
        // A mono buffer passes a null right channel to the engine.
        float* right = numChannels >= 2 ? buffer.getWritePointer (1, offset) : nullptr;

        // The dry signal must be copied before the engine overwrites the buffer in place.
        const bool crossfading = bypassRamp > 0.0f || bypassTarget >= 1.0f;
        if (crossfading)
        {
            std::copy (left, left + n, dryLeft.begin());
            if (right != nullptr)
                std::copy (right, right + n, dryRight.begin());
        }

        const auto blockParameters = buildBlockParameters (lfo, env);
        engine.process (left, right, n, blockParameters);

        if (crossfading)
        {
            for (int i = 0; i < n; ++i)
            {
                // The ramp moves one step per sample toward its target; output = wet + (dry − wet)
                // × ramp, so 0 is fully wet and 1 fully dry.
                bypassRamp = bypassTarget > bypassRamp ? std::min (bypassRamp + rampStep, bypassTarget)
                                                       : std::max (bypassRamp - rampStep, bypassTarget);

                left[i] += (dryLeft[(size_t) i] - left[i]) * bypassRamp;
                if (right != nullptr)
                    right[i] += (dryRight[(size_t) i] - right[i]) * bypassRamp;
            }
        }
    }
}
