#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/DspEngine.h"
#include "engine/LfoTable.h"
#include "engine/VoicingCurve.h"
#include "processor/CheckedStateRestore.h"
#include "processor/CombParameterAccess.h"
#include "processor/ParameterIds.h"
#include "state/SaveResult.h"
#include "state/UndoSnapshot.h"
#include "state/VoicingBuffer.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class UndoTransaction;

class QuorvelCombProcessor : public juce::AudioProcessor,
                             public juce::AudioProcessorParameter::Listener,
                             public CheckedStateRestore
{
public:
    // The thread that creates the instance (the wrapper's).
    QuorvelCombProcessor();
    ~QuorvelCombProcessor() override;

    //==== Audio thread: no allocation, no lock, no look-up by name ============
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    // One comb's envelope as the audio thread runs it.
    struct EnvelopeState
    {
        float level = 0.0f;
        int stage = 0;          // 0 idle, 1 attack, 2 decay, 3 sustain, 4 release
        std::uint32_t answeredNoteOns = 0; // the note-on counter value this envelope last restarted for
    };

    static constexpr int maxHeldNotes = 16;

    // Called by the block driver. MIDI is read from its raw bytes, so a
    // long system-exclusive message is skipped without ever being copied.
    void handleMidiMessage (const juce::uint8* data, int numBytes) noexcept;
    void handleMidiMessage (const juce::MidiMessage& message) noexcept;
    // The comb's LFO value (0..1) for a sub-block starting at the given host position.
    float advanceLfo (int comb, int numSamples, double positionQuarterNotes, bool hostPlaying, double bpm) noexcept;
    // The comb's envelope level (0..1) for the sub-block.
    float advanceEnvelope (int comb, int numSamples) noexcept;
    // Once per sub-block.
    BlockParameters buildBlockParameters (const std::array<float, combCount>& lfo,
                                          const std::array<float, combCount>& env) const noexcept;
    // The comb's waveform at a phase (wrapped into 0..1; a phase
    // that is not finite reads as 0). Lock-free, no allocation.
    float readLfoTable (int comb, float phase) const noexcept;
    // The comb's published voicing curve. Lock-free, no allocation.
    void copyPublishedVoicing (int comb, VoicingCurve& dest) const noexcept;

    //==== The host's thread, never while processBlock runs ====================
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void reset() override;

    //==== Any thread, without a lock: fixed answers and atomic reads ==========
    const juce::String getName() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    // The audio thread too: the VST3 wrapper asks for it every block.
    juce::AudioProcessorParameter* getBypassParameter() const override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterValueChanged (int, float) override {}
    // Acts only on the message thread; reports from any other thread are ignored.
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    // An LFO or envelope value below 0 means that source is left out.
    CombSettings buildCombSettings (int comb, float lfo, float env) const noexcept;
    bool isCombOn (int comb) const noexcept;
    // 2^(keytrack offset / 12) while the comb's keytrack switch is on, else 1.
    float getKeytrackRatio (int comb) const noexcept;

    // The raw value of a comb's parameter, by base ID (comb 0..2). Not for the audio thread:
    // it builds the ID and searches the tree.
    std::atomic<float>* getCombRawParameterValue (int comb, const juce::String& baseId) const;

    //==== Any thread but the audio thread, under undoLock =====================
    // The host's state calls arrive on threads of its choosing; the message thread reads and
    // writes the side state under the same re-entrant lock.
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool restoreStateInformation (const void* data, int sizeInBytes) override;
    // Writes one parameter by plain value: without a gesture for a state restore, inside
    // one for a preset load.
    using ParameterSetter = std::function<void (juce::RangedAudioParameter*, float)>;
    // States and presets from before each comb had its own disperser: comb 1's disperser
    // moves to the comb that now stands where the single disperser stood.
    void migrateSingleDisperser (const ParameterSetter& setter);
    // Empties both undo stacks and ends an open edit.
    void clearUndoHistory();

    // Renders the comb's table from the shape and returns the new lfoTableVersion.
    int renderLfoTable (int comb, const qc::LfoShape& shape);
    void publishVoicing (int comb);
    void refreshBipolarFlags();

    // The side state: every read and write takes undoLock. Writers go through SideStateWrite,
    // which hands the audio thread what it reads of the keys written.
    juce::ValueTree getUiState();
    // One key of the side state, read or written under the lock, so the editor never reads
    // the tree while a host thread restores it.
    juce::var getUiProperty (const juce::Identifier& key, const juce::var& fallback) const;
    void setUiProperty (const juce::Identifier& key, const juce::var& value);
    qc::LfoShape getLfoShape (int comb) const;
    VoicingCurve getVoicing (int comb) const;
    bool isModBipolar (int comb, const juce::String& target) const;
    bool isLocked (const juce::String& parameterId) const;
    int getSelectedComb() const;
    void setSelectedComb (int comb);
    juce::String getPresetName() const;
    void setPresetName (const juce::String& name);
    int getGenerationCount() const;

    //==== Message thread ======================================================
    juce::AudioProcessorEditor* createEditor() override;

    // The comb index is held to 0..2.
    CombSettings getCombSettings (int comb) const;
    CombSettings getLiveCombSettings (int comb) const;
    // Where a knob's modulation marker sits (0..1); target is one of modTargetIds.
    float getModulatedNormalisedValue (const juce::String& target, int comb) const;

    // Side-state setters that make an undo step of their own.
    void setLfoShape (int comb, const qc::LfoShape& shape);
    void setVoicing (int comb, const VoicingCurve& curve);
    void setModBipolar (int comb, const juce::String& target, bool bipolar);
    void setLocked (const juce::String& parameterId, bool locked);
    void setCombOn (int comb, bool on);
    // One host change gesture around a write of a plain value (snapped into the
    // parameter's range). A value that is not a finite number is not written.
    void setParameterValueInGesture (const juce::String& parameterId, float plainValue);
    // An LFO-shape drag or voicing stroke: the shapes or curves sent in between
    // make one undo step when the edit ends.
    void beginContinuousEdit();
    void endContinuousEdit();
    bool isInContinuousEdit() const;

    // Undo and redo.
    UndoSnapshot captureSnapshot() const;
    void applySnapshot (const UndoSnapshot& snapshot);
    void beginUndoGesture (const juce::String& name);
    void commitPendingUndo(); // caller holds undoLock
    void endUndoGesture();
    bool undo();
    bool redo();
    bool canUndo() const;
    bool canRedo() const;
    // Seconds; decides whether gestures of one name join a step. Tests replace it.
    void setUndoClock (std::function<double()> clock);
    static constexpr int maxUndoSteps = 64;
    static constexpr double gestureJoinSeconds = 0.6;

    // Presets.
    juce::File getPresetsFolder() const;  // not created by listing or loading
    juce::StringArray getFactoryPresetNames() const;
    juce::Array<juce::File> getUserPresetFiles() const;
    void loadFactoryPreset (int index);
    bool loadPresetFile (const juce::File& file);
    // A save tells why it failed; a file holding a sound saved under another name that
    // cleans to the same file name is replaced only with AnotherNameInFile::replace.
    qc::SaveResult savePreset (const juce::String& typedName,
                               qc::AnotherNameInFile whenAnotherName = qc::AnotherNameInFile::ask);

    // Comb files.
    juce::File getCombsFolder() const;  // not created by listing or loading
    juce::Array<juce::File> getCombFiles() const;
    qc::SaveResult saveCombFile (int comb, const juce::String& typedName,
                                 qc::AnotherNameInFile whenAnotherName = qc::AnotherNameInFile::ask);
    bool loadCombFile (int comb, const juce::File& file);

    // The generator: a new sound for comb 0..2 (a negative comb: the one shown) at the
    // "wildness" level.
    void generate (int comb);
    // Makes GENERATE repeatable: the same seed and starting state give the same result.
    void setGeneratorSeed (juce::int64 seed);

    //==== Members, in construction order ======================================
    // The parameter tree and its "UI" side-state child; the editor binds to it directly.
    juce::AudioProcessorValueTreeState parameters;

private:
    friend struct QuorvelCombProcessorTestAccess;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
    // Construction: the side state's defaults, then everything the audio thread reads of it.
    void writeSideStateDefaults();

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

    std::array<CombParameterAccess, combCount> combAccess;

    std::atomic<float>* outputValue = nullptr;
    std::atomic<float>* clipValue = nullptr;
    std::atomic<float>* autogainValue = nullptr;
    std::atomic<float>* tailValue = nullptr;

    std::array<qc::LfoTable, combCount> lfoTables;
    std::array<double, combCount> lfoPhases {}; // each comb's LFO phase, 0..1, owned by the audio thread

public:
    std::atomic<int> lfoTableVersion { 0 }; // raised by every table render

private:
    std::array<VoicingBuffer, combCount> voicingBuffers;

public:
    // Published modulation state, per comb.
    std::array<std::atomic<float>, combCount> lfoPhase {};
    std::array<std::atomic<float>, combCount> lfoValue {};

private:
    std::array<EnvelopeState, combCount> envelopes {};

public:
    std::array<std::atomic<float>, combCount> envLevel {};
    std::array<std::atomic<int>, combCount> envStage {};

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

    //==== Undo and redo (private) =============================================
    friend class UndoTransaction;
    friend class SideStateWrite;
    bool isUndoSuspended() const noexcept { return transactionCount > 0 || applyingCount > 0; }
    std::function<double()> undoClock;
    // Raised by a state restore before it takes undoLock, so that a gesture callback,
    // which arrives holding its parameter's listener lock, never waits on a restore
    // that is itself waiting for that listener lock.
    std::atomic<bool> stateRestoreInProgress { false };
    bool lockUndoForGesture (juce::ScopedTryLock& held) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvelCombProcessor)
};
