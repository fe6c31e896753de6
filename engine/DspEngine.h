#pragma once

#include "engine/CombBank.h"
#include "engine/CombSettings.h"
#include "engine/Disperser.h"
#include "engine/DspMath.h"
#include "engine/SimdLevel.h"

#include <array>
#include <cstdint>

// The audio engine: three combs in series, each with a disperser in front of or
// behind it, then automatic gain, the output level, the clipper and the tail
// gate. Processes sub-blocks of at most 64 samples in place.
class DspEngine
{
public:
    static constexpr int maxBlock = 64;

    DspEngine() = default;

    // The hot loops run on the widest vector instructions the processor has,
    // unless told otherwise; every choice gives the same output bit for bit.
    void prepare (double newSampleRate, SimdLevel level = widestSimdLevel());
    void reset() noexcept;
    void clear() noexcept;

    // right may be null for a mono bus. numSamples must be 1..64.
    void process (float* left, float* right, int numSamples, const BlockParameters& p) noexcept;

private:
    void routeDispersers (const BlockParameters& p) noexcept;
    void scanInput (const float* inA, const float* inB, int n) noexcept;
    bool updateGate (float tail, float& gateTarget) noexcept;
    void runComb (size_t comb, bool on, const CombSettings& settings, float tail, float* a, float* b, int n) noexcept;
    void updateAutoGainTarget (bool on) noexcept;
    float clipSample (float x, int32_t requestedMode) noexcept;
    void clipPair (float xA, float xB, int32_t requestedMode, float& yA, float& yB) noexcept;
    void moveGate (float gateTarget) noexcept;
    template <int32_t mode>
    void writeOutput (const float* a, const float* b, float* left, float* right, int n, float level) noexcept;

    double sampleRate = 48000.0;
    std::array<CombBank, combCount> combs;
    std::array<float, combCount> combGain { 0.0f, 0.0f, 0.0f };
    std::array<bool, combCount> combNeedsClear { false, false, false };
    float coefOutGain = 0.001f, coefCombGain = 0.001f;
    OnePole outGain { 1.0f };
    float outputDb = 0.0f, outputLevel = 1.0f; // the last output setting and its gain
    int32_t clipMode = 0, clipPrevMode = 0;
    float clipFade = 1.0f;
    float clipFadeStep = 0.001f;
    std::array<Disperser, combCount> preDispersers;
    std::array<Disperser, combCount> postDispersers;
    float coefInSlow = 0.0001f, coefInFast = 0.001f, coefAutoGain = 0.0001f;
    OnePole inPowerSlow, outPower, inPowerFast;
    float autoGainTarget = 1.0f;
    OnePole autoGain { 1.0f };
    float peak = 0.0f;
    float peakRelease = 0.999f;
    int32_t quietCount = 0;
    int32_t holdLen = 9600;
    int32_t silentCount = 0;
    float gateGain = 1.0f;
    float gateStep = 0.0004f;
    bool gateClosed = false;
    bool firstBlock = true;
    bool prepared = false;
};

// The clipper's transfer curve of one mode (0 OFF, 1 SOFT, 2 MID, 3 HARD; any
// other mode acts as OFF).
float clipShape (int32_t mode, float x) noexcept;
