#pragma once

#include "engine/CombBankRules.h"
#include "engine/CombSettings.h"
#include "engine/DspMath.h"
#include "engine/LineMemory.h"
#include "engine/SimdLevel.h"

#include <array>
#include <cstdint>
#include <cstring>

// One comb: 16 tuned feedback delay voices with their loop filters and the
// mutations that act inside the loops or on the comb's output. Processes a
// stereo sub-block of at most 64 samples in place.
//
// The voices' state is kept field by field across the 16 voices, so that the
// per-sample loops run over contiguous arrays and the compiler can process
// several voices per instruction.
class CombBank
{
public:
    static constexpr int maxBlock = 64;

    CombBank();

    void prepare (double newSampleRate);
    void clear() noexcept;
    void reset() noexcept;
    void process (float* left, float* right, int numSamples, const CombSettings& s) noexcept;

    // Which vector instruction set the voices run on (the same output on each).
    void setSimdLevel (SimdLevel level) noexcept;

    bool following = false;   // combs 2 and 3: side feed and level matching
    float tailSeconds = 0.0f; // handed in before every sub-block; 0 = no tail limit

private:
    static constexpr int hilbertStages = 8;
    static constexpr int voices = combVoiceCount;

    // One value per voice, 16 floats in a row on a cache line of their own;
    // the per-sample loops read them 4, 8 or 16 at a time.
    typedef float Quad __attribute__ ((vector_size (16)));
    static constexpr int quads = combVoiceCount / 4;
    struct alignas (64) VoiceFloats : std::array<Quad, quads> {};
    using VoiceInts = std::array<int32_t, combVoiceCount>;

    // One voice's entry (vector types share the alias set of their element type).
    static float& lane (VoiceFloats& a, int voice) noexcept { return reinterpret_cast<float*> (a.data())[voice]; }
    static float lane (const VoiceFloats& a, int voice) noexcept { return reinterpret_cast<const float*> (a.data())[voice]; }
    static void fill (VoiceFloats& a, float value) noexcept { a.fill (Quad { value, value, value, value }); }

    // What the per-sample loop takes from the settings of the sub-block.
    struct BlockConstants
    {
        float cP, cD;
        float feedback, mix, normGain, coupling, drive, disperse, bend, duck; // smoothing targets
        float blendTarget, maxDelay, dampStep, thinStep;
        bool thinOn, spiralOn, rustOn;
        float spiralCos, spiralSin, rustLevels, rustStep;
        int32_t rustHold;
    };

    // The per-sample loop, its stages built once per instruction set (lanes:
    // 4, 8 or 16 voices per vector).
    template <int lanes>
    struct SampleKernel;

    using SampleLoop = void (CombBank::*) (float*, float*, int, const BlockConstants&) noexcept;
    void runSamplesSse2 (float* left, float* right, int numSamples, const BlockConstants& k) noexcept;
    void runSamplesAvx2 (float* left, float* right, int numSamples, const BlockConstants& k) noexcept;
    void runSamplesAvx512 (float* left, float* right, int numSamples, const BlockConstants& k) noexcept;
    SampleLoop runSamples = nullptr, runFewVoices = nullptr;

    static float* floats (VoiceFloats& a) noexcept { return reinterpret_cast<float*> (a.data()); }
    static const float* floats (const VoiceFloats& a) noexcept { return reinterpret_cast<const float*> (a.data()); }

    void forgetVoice (int voice) noexcept;

    // The block's plan, in the order process() takes it.
    void refreshRandomTable (int32_t genome) noexcept;
    void updateTuning (const CombSettings& s) noexcept;
    void updatePans (const CombSettings& s) noexcept;
    void planVoices (const CombSettings& s, int numSamples) noexcept;
    void planLoopGains (const CombSettings& s) noexcept;
    void planDrift (const CombSettings& s, int numSamples) noexcept;
    void planPanGlide (int voice, int numSamples) noexcept;
    void jumpSmoothers (const CombSettings& s, float normGain) noexcept;
    void updateBalanceTargets() noexcept;
    float updateFollowingTargets() noexcept;
    void renormalisePhasor() noexcept;
    BlockConstants planBlock (const CombSettings& s, int numSamples) noexcept;
    void planLoopConstants (const CombSettings& s, BlockConstants& k) noexcept;
    SampleLoop pickSampleLoop() const noexcept;
    void finishPanGlides() noexcept;

    double sampleRate = 48000.0;
    int32_t mask = 0;

    // Voices, one array entry per voice.
    // The voices' delay lines one after another, each mask + 1 samples and a
    // copy of its first three past its end (so four taps are always side by
    // side), padded to keep every line's start 16-byte aligned. Never cleared:
    // a voice reads nothing older than what it wrote since it was last forgotten.
    // Every line is written at the same place, which moves on every sample
    // whether a voice sounds or not: a voice's reads only look back from it.
    LineMemory lines;
    int32_t lineStride() const noexcept { return mask + 1 + 4; }
    int32_t writeIndex = 0;
    alignas (64) VoiceInts filledCount {};
    alignas (64) VoiceInts crushCounter {};
    VoiceFloats delay {}, delayTarget {};
    VoiceFloats gain {}, gainTarget {};
    VoiceFloats dampState {}, thinState {};
    VoiceFloats driftPhase {}, driftMult {}, driftStep {};
    VoiceFloats disperseIn {}, disperseOut {};
    VoiceFloats crushHeld {};
    VoiceFloats tiltMult {};
    VoiceFloats tailGain {}, tailTarget {};
    VoiceFloats panL {}, panR {}, panTargetL {}, panTargetR {};
    VoiceFloats panIncL {}, panIncR {}, panEndL {}, panEndR {};
    VoiceFloats activeLanes {}; // 1 where the voice was processed in the last sample, else 0
    std::array<bool, combVoiceCount> panRamping {};
    // Spiral phase splitter: stages 0-3 chain A, 4-7 chain B. Each stage keeps
    // its last two outputs in two slots that take turns: on a sample of phase
    // p, slot p holds the older value and is overwritten by the newest. A
    // stage's inputs are the outputs of the stage before it (the two chains'
    // first stages share the loop value, kept in `hilbertIn`), and chain A's
    // last output of the sample before is its last stage's other slot.
    std::array<std::array<VoiceFloats, hilbertStages>, 2> hilbertOut {}; // [slot][stage]
    std::array<VoiceFloats, 2> hilbertIn {};
    int hilbertPhase = 0;

    VoiceRandomTable table;
    int32_t lastGenome = 0;

    // Tuning of the last sub-block, reused while its inputs stay the same.
    struct TuningKey
    {
        float freq = -1.0f, spread = 0.0f, stretch = 0.0f, feedback = 0.0f, tilt = 0.0f, damping = 0.0f, loopHp = 0.0f;
        int32_t density = 0, genome = 0;
        VoicingCurve voicing {};
        bool operator== (const TuningKey& other) const noexcept;
    };
    TuningKey tuningKey;
    std::array<float, combVoiceCount> voiceFreq {};
    struct PanKey
    {
        float stereo = -1.0f;
        int32_t genome = 0;
        uint32_t sounding = 0;
    };
    PanKey panKey;

    float coefSlow = 0.001f, coefFast = 0.01f, coefGain = 0.001f, coefEnvAttack = 0.01f, coefEnvRelease = 0.001f;
    OnePole feedbackSmoothed, mixSmoothed, normGainSmoothed;
    float coefLevel = 0.0001f;
    OnePole levelInPower, levelOutPower;
    float levelTarget = 1.0f;
    OnePole levelGain { 1.0f };
    float coefMidSide = 0.001f;
    OnePole midPower, sidePower, sideBlend;
    float coefTailFall = 0.0001f, coefTailRise = 0.01f;
    OnePole couplingSmoothed, driveSmoothed, disperseSmoothed, bendSmoothed, duckSmoothed;
    OnePole inputEnvelope;
    float phasorRe = 1.0f, phasorIm = 0.0f;
    DcBlocker dcL, dcR;
    OnePole outPowerL, outPowerR;
    float balanceTargetL = 1.0f, balanceTargetR = 1.0f;
    OnePole balanceGainL { 1.0f }, balanceGainR { 1.0f };
    float coefOutPower = 0.0001f;
    float panRate = 0.001f;
    bool dirty = true;
    // The settings the voices' tilt and tail targets were last worked out for.
    bool loopGainsPlanned = false;
    float plannedFeedback = 0.0f, plannedTilt = 0.0f;
    int32_t plannedDensity = 0;
    // The drift speed the voices' phase steps were worked out for.
    double plannedDriftSpeed = 0.0;
    bool driftStepsStale = true;
    // No voice's pan glides and their targets stand: nothing to plan.
    bool pansAtRest = false;
    // The settings (their bits) the loop's constants were last worked out for.
    struct LoopConstantsKey
    {
        uint32_t damping = 0, loopHp = 0, shift = 0, crush = 0;
        bool operator== (const LoopConstantsKey& o) const noexcept
        {
            return damping == o.damping && loopHp == o.loopHp && shift == o.shift && crush == o.crush;
        }
    };
    static uint32_t bitsOf (float x) noexcept
    {
        uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits;
    }
    LoopConstantsKey loopConstantsKey;
    BlockConstants loopConstants {};
    bool loopConstantsPlanned = false;
};
