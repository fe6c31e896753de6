#pragma once

#include "engine/CombBankRules.h"
#include "engine/CombSettings.h"

#include <array>
#include <cstdint>
#include <vector>

// One comb: 16 tuned feedback delay voices with their loop filters and the
// mutations that act inside the loops or on the comb's output. Processes a
// stereo sub-block of at most 64 samples in place.
class CombBank
{
public:
    static constexpr int maxBlock = 64;

    CombBank();

    void prepare (double newSampleRate);
    void clear() noexcept;
    void reset() noexcept;
    void process (float* left, float* right, int numSamples, const CombSettings& s) noexcept;

    bool following = false;   // combs 2 and 3: side feed and level matching
    float tailSeconds = 0.0f; // handed in before every sub-block; 0 = no tail limit

private:
    struct HilbertStage
    {
        float coef = 0.0f;
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };

    struct CombVoice
    {
        std::vector<float> line;
        int32_t writeIndex = 0;
        int32_t filledCount = 0;
        int32_t crushCounter = 0;
        float delay = 100.0f, delayTarget = 100.0f;
        float gain = 0.0f, gainTarget = 0.0f;
        float dampState = 0.0f, thinState = 0.0f;
        float driftPhase = 0.0f;
        float driftMult = 1.0f;
        float disperseIn = 0.0f, disperseOut = 0.0f;
        float crushHeld = 0.0f;
        float tiltMult = 1.0f;
        float tailGain = 1.0f, tailTarget = 1.0f;
        float panL = 1.0f, panR = 1.0f;
        float panTargetL = 1.0f, panTargetR = 1.0f;
        float panIncL = 0.0f, panIncR = 0.0f;
        float panEndL = 1.0f, panEndR = 1.0f;
        bool active = false;
        bool panRamping = false;
        std::array<HilbertStage, 8> hilbert {};
        float spiralPrev = 0.0f;

        void forgetRing() noexcept;
    };

    double sampleRate = 48000.0;
    int32_t mask = 0;

    std::array<CombVoice, combVoiceCount> voices;

    VoiceRandomTable table;
    int32_t lastGenome = 0;

    float coefSlow = 0.001f, coefFast = 0.01f, coefGain = 0.001f, coefEnvAttack = 0.01f, coefEnvRelease = 0.001f;
    float feedbackSmoothed = 0.0f, mixSmoothed = 0.0f, normGainSmoothed = 0.0f;
    float coefLevel = 0.0001f;
    float levelInPower = 0.0f, levelOutPower = 0.0f, levelTarget = 1.0f, levelGain = 1.0f;
    float coefMidSide = 0.001f;
    float midPower = 0.0f, sidePower = 0.0f, sideBlend = 0.0f;
    float coefTailFall = 0.0001f, coefTailRise = 0.01f;
    float couplingSmoothed = 0.0f, driveSmoothed = 0.0f, disperseSmoothed = 0.0f, bendSmoothed = 0.0f, duckSmoothed = 0.0f;
    float inputEnvelope = 0.0f;
    float phasorRe = 1.0f, phasorIm = 0.0f;
    float dcOutL = 0.0f, dcOutR = 0.0f, dcInL = 0.0f, dcInR = 0.0f;
    float outPowerL = 0.0f, outPowerR = 0.0f;
    float balanceTargetL = 1.0f, balanceTargetR = 1.0f, balanceGainL = 1.0f, balanceGainR = 1.0f;
    float coefOutPower = 0.0001f;
    float panRate = 0.001f;
    bool dirty = true;
};
