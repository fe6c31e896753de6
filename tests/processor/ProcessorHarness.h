/*
 * Runs a processor in tests the way a host does. It supplies a play head whose position the test
 * sets, a sample rate and fixed block size given up front, and parameters set by plain value. It
 * then runs blocks of constant input with MIDI events at chosen sample offsets. After
 * construction, with or without prepare, set and run may be called in any order, and the output
 * stays in the returned or passed buffer.
 */
#pragma once

#include "processor/QuorvelCombProcessor.h"

#include <memory>
#include <vector>

// Drives a processor the way a host does: a play head, fixed-size blocks, MIDI events.
namespace qctest
{
struct TestPlayHead final : juce::AudioPlayHead
{
    // No position is reported until set has been called.
    juce::Optional<PositionInfo> getPosition() const override { return info; }

    void set (double bpm, double ppq, bool playing)
    {
        PositionInfo p;
        p.setBpm (bpm);
        p.setPpqPosition (ppq);
        p.setIsPlaying (playing);
        info = p;
    }

    juce::Optional<PositionInfo> info;
};

struct MidiEvent
{
    std::vector<juce::uint8> bytes;
    int position = 0;
};

inline MidiEvent noteOn (int note, int position = 0) { return { { 0x90, (juce::uint8) note, 100 }, position }; }
inline MidiEvent noteOff (int note, int position = 0) { return { { 0x80, (juce::uint8) note, 0 }, position }; }
// A note-on on the second MIDI channel with velocity 0, which MIDI treats as a note-off.
inline MidiEvent noteOnZeroVelocity (int note, int position = 0) { return { { 0x91, (juce::uint8) note, 0 }, position }; }
// The controller value byte is always 0.
inline MidiEvent controller (int number, int position = 0) { return { { 0xb0, (juce::uint8) number, 0 }, position }; }
inline MidiEvent pitchWheel (int value, int position = 0)
{
    // Splits a 14-bit value into low and high 7-bit bytes, so the centre 8192 gives 0x00 then
    // 0x40; bits above 14 are masked away.
    return { { 0xe0, (juce::uint8) (value & 0x7f), (juce::uint8) ((value >> 7) & 0x7f) }, position };
}

class Harness
{
public:
    explicit Harness (double sampleRate = 48000.0, int blockSize = 64, bool prepare = true)
        : processor (std::make_unique<QuorvelCombProcessor>()), rate (sampleRate), block (blockSize)
    {
        // playHead is declared before processor, so it is already constructed when its address is
        // handed over.
        processor->setPlayHead (&playHead);
        if (prepare)
            this->prepare();
    }

    // Detaches the play head so the processor keeps no pointer into this harness.
    ~Harness() { processor->setPlayHead (nullptr); }

    // What a wrapper does before playback starts.
    void prepare()
    {
        // The rate and block size are set before prepareToPlay, in the order a wrapper uses.
        processor->setRateAndBufferSizeDetails (rate, block);
        processor->prepareToPlay (rate, block);
    }

    void set (const juce::String& id, float plainValue)
    {
        auto* parameter = processor->parameters.getParameter (id);
        jassert (parameter != nullptr);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    // One block of `numSamples` (the fixed size when negative) filled with `input`.
    juce::AudioBuffer<float> run (const std::vector<MidiEvent>& events = {}, int numSamples = -1,
                                  float input = 0.0f, int channels = 2)
    {
        // A negative numSamples means the fixed block size; every channel holds the constant
        // input.
        juce::AudioBuffer<float> buffer (channels, numSamples < 0 ? block : numSamples);
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), input, buffer.getNumSamples());
        run (buffer, events);
        return buffer;
    }

    void run (juce::AudioBuffer<float>& buffer, const std::vector<MidiEvent>& events = {})
    {
        juce::MidiBuffer midi;
        for (const auto& e : events)
            midi.addEvent (e.bytes.data(), (int) e.bytes.size(), e.position);
        processor->processBlock (buffer, midi);
    }

    void runBlocks (int count)
    {
        for (int i = 0; i < count; ++i)
            run();
    }

    QuorvelCombProcessor& operator*() { return *processor; }
    QuorvelCombProcessor* operator->() { return processor.get(); }

    TestPlayHead playHead;
    std::unique_ptr<QuorvelCombProcessor> processor;
    double rate;
    int block;
};
} // namespace qctest
