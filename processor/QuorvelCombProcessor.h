#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/DspEngine.h"

#include <array>
#include <atomic>

class QuorvelCombProcessor : public juce::AudioProcessor,
                             public juce::AudioProcessorParameter::Listener
{
public:
    QuorvelCombProcessor();
    ~QuorvelCombProcessor() override;

    //==== Processor shell =====================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    void reset() override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    //==== Parameters ==========================================================

    //==== Block driver ========================================================

    //==== Modulation sources ==================================================

    //==== Comb settings =======================================================

    //==== LFO tables ==========================================================

    //==== Side state ==========================================================

    //==== Plug-in state =======================================================

    //==== Undo and redo =======================================================

    //==== Presets =============================================================

    //==== Comb files ==========================================================

    //==== Generator ===========================================================

    // The parameter tree and its "UI" side-state child; the editor binds to it directly.
    juce::AudioProcessorValueTreeState parameters;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    DspEngine engine;
    std::atomic<float>* bypassValue = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvelCombProcessor)
};
