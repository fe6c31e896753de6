#pragma once

#include "engine/DisperserStages.h"
#include "engine/SimdLevel.h"

#include <array>
#include <cstdint>
#include <limits>

// A chain of up to 48 second-order all-pass stages per channel spread over a
// band of octaves: leaves the magnitude alone and smears the signal in time.
// Both channels share the coefficients.
class Disperser
{
public:
    static constexpr int maxStages = disperserStages;

    // Stages run unheard above the last one, so that a stage joins with states
    // that already follow its input: enough for the ring of the band's lowest
    // stage to die away while the fastest ramp (all 48 stages in 30 ms) comes
    // up to it.
    static int warmStagesFor (float freq, float spread) noexcept;

    Disperser();

    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;
    void setParameters (float newAmount, float newFreq, float newSpread, float newZap, bool newPost) noexcept;
    bool isRunning() const noexcept { return current > 0.0f || target > 0.0f; }
    void process (float* left, float* right, int numSamples) noexcept;
    void processSample (float& left, float& right) noexcept { process (&left, &right, 1); }

    // Which vector instruction set the stages run on (the same output on each).
    void setSimdLevel (SimdLevel level) noexcept;

    int getStageCount() const noexcept { return stageCount; }
    float getLevelCompensation() const noexcept { return levelComp; }

private:
    static constexpr int maxBlock = DisperserBlockPlan::maxBlock;
    static constexpr int pad = DisperserBlockPlan::pad;
    // Sets in use: the one a sub-block starts with and up to four more (one
    // per coefficient update), plus one to spare.
    static constexpr int coefficientSets = 6;

    void processBlock (float* left, float* right, int numSamples) noexcept;
    void stepRamp() noexcept;
    float followEnvelope (const float* left, const float* right, int from, int to, float env) const noexcept;
    float envelopeAtUpdates (const float* left, const float* right, int numSamples, int firstUpdate, float* envelopeAt) noexcept;
    static void padReversed (float* reversed, int numSamples) noexcept; // zeros on either side of the samples
    static void compensateLevel (float* left, float* right, const int32_t* runStart, const float* runLevel, int runs) noexcept;
    bool updateCoefficients() noexcept; // true when the band moved
    void computeStages (int from, int to) noexcept;

    double sampleRate = 48000.0;

    float amount = 0.0f;
    float freq = 1500.0f;
    float spread = 0.4f;
    float zap = 0.0f;
    bool post = false;

    // Integrator states, 48 stages of the left channel then 48 of the right.
    alignas (64) std::array<float, 2 * maxStages> ic1 {}, ic2 {};
    std::array<DisperserStageSet, coefficientSets> sets {};
    int32_t currentSet = 0;

    // Octave position of each stage within the band, for the last band width.
    std::array<float, maxStages> bandRatio {};
    float bandRatioOctaves = -1.0f;

    float envelope = 0.0f;
    float attack = 0.0f, release = 0.0f;

    float current = 0.0f, target = 0.0f, step = 0.0f;
    float levelComp = 1.0f;

    // Band of the last coefficient update; stages below readyStages hold its
    // coefficients in the current set.
    float cachedOctaves = 0.0f, cachedQ = 0.0f, cachedCentre = 0.0f;
    int32_t readyStages = 0;

    int32_t rampLen = 64;
    int32_t rampRemaining = 0;
    int32_t updateCountdown = 0;
    int32_t stageCount = 0;
    int32_t warmStages = 8;
    // What warmStages and centre were last worked out from.
    float warmFreq = std::numeric_limits<float>::quiet_NaN(), warmSpread = 0.0f;
    float centreFreq = std::numeric_limits<float>::quiet_NaN(), centreShift = 0.0f, centre = 0.0f;

    DisperserStageKernel runStages = nullptr;
    StageCoefficientKernel stageCoefficients = nullptr;
};
