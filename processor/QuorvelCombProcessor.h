#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/DspEngine.h"
#include "engine/LfoTable.h"
#include "engine/VoicingCurve.h"
#include "processor/CombParameterAccess.h"
#include "processor/ParameterIds.h"
#include "state/UndoSnapshot.h"
#include "state/VoicingBuffer.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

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

    // The raw value of a comb's parameter, by base ID (comb 0..2). Not for the audio thread:
    // it builds the ID and searches the tree.
    std::atomic<float>* getCombRawParameterValue (int comb, const juce::String& baseId) const;

    //==== Parameters ==========================================================

    //==== Block driver ========================================================

    //==== Modulation sources ==================================================
    // One comb's envelope as the audio thread runs it.
    struct EnvelopeState
    {
        float level = 0.0f;
        int stage = 0;          // 0 idle, 1 attack, 2 decay, 3 sustain, 4 release
        std::uint32_t answeredNoteOns = 0; // the note-on counter value this envelope last restarted for
    };

    static constexpr int maxHeldNotes = 16;

    //==== Comb settings =======================================================

    //==== LFO tables ==========================================================
    // Renders the comb's table from the shape and returns the new lfoTableVersion.
    // Message thread, or the host's thread during a state restore.
    int renderLfoTable (int comb, const qc::LfoShape& shape);
    // Audio thread: the comb's waveform at a phase (wrapped into 0..1; a phase
    // that is not finite reads as 0). Lock-free, no allocation.
    float readLfoTable (int comb, float phase) const noexcept;

    //==== Side state ==========================================================
    juce::ValueTree getUiState();
    qc::LfoShape getLfoShape (int comb) const;
    VoicingCurve getVoicing (int comb) const;
    void publishVoicing (int comb);
    void refreshBipolarFlags();

    //==== Plug-in state =======================================================

    //==== Undo and redo =======================================================

    //==== Presets =============================================================

    //==== Comb files ==========================================================

    //==== Generator ===========================================================

    //==== Members, in construction order ======================================
    // The parameter tree and its "UI" side-state child; the editor binds to it directly.
    juce::AudioProcessorValueTreeState parameters;

private:
    friend struct QuorvelCombProcessorTestAccess;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    DspEngine engine;

    std::atomic<float>* bypassValue = nullptr;
    float bypassRamp = 0.0f;  // share of dry signal in the output, 0..1
    bool needsClear = false;  // the combs sat out a full bypass and must start clean

public:
    // Published by the audio thread for the editor and the comb snapshots.
    std::atomic<float> keytrackOffset { 0.0f }; // semitones
    std::atomic<int> currentNote { -1 };        // -1 until the first note-on

private:
    std::array<int, maxHeldNotes> heldNotes {};
    int heldNoteCount = 0;
    std::uint32_t noteOnCounter = 0; // wraps instead of overflowing
    float pitchBend = 0.0f; // semitones

    std::array<CombParameterAccess, 3> combAccess;

    std::atomic<float>* outputValue = nullptr;
    std::atomic<float>* clipValue = nullptr;
    std::atomic<float>* autogainValue = nullptr;
    std::atomic<float>* tailValue = nullptr;

    std::array<qc::LfoTable, 3> lfoTables;
    std::array<double, 3> lfoPhases {}; // each comb's LFO phase, 0..1, owned by the audio thread

public:
    std::atomic<int> lfoTableVersion { 0 }; // raised by every table render

private:
    std::array<VoicingBuffer, 3> voicingBuffers;

public:
    // Published modulation state, per comb.
    std::array<std::atomic<float>, 3> lfoPhase {};
    std::array<std::atomic<float>, 3> lfoValue {};

private:
    std::array<EnvelopeState, 3> envelopes {};

public:
    std::array<std::atomic<float>, 3> envLevel {};
    std::array<std::atomic<int>, 3> envStage {};

private:
    std::vector<UndoSnapshot> undoStack; // oldest first
    std::vector<UndoSnapshot> redoStack;
    std::unique_ptr<UndoSnapshot> pendingUndo;
    juce::CriticalSection undoLock; // guards the stacks, the pending snapshot and the last gesture
    bool continuousEdit = false;
    juce::String lastGestureName;
    double lastGestureTime = 0.0; // seconds
    int transactionCount = 0;
    int applyingCount = 0;
    int gestureCounter = 0;

    juce::Random generatorRandom; // seeded randomly; the generator's only source

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvelCombProcessor)
};
