#pragma once

#include <array>
#include <cstdint>

// A chain of up to 48 second-order all-pass stages per channel spread over a
// band of octaves: leaves the magnitude alone and smears the signal in time.
class Disperser
{
public:
    static constexpr int maxStages = 48;

    Disperser() = default;

    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;
    void setParameters (float newAmount, float newFreq, float newSpread, float newZap, bool newPost) noexcept;
    bool isRunning() const noexcept { return current > 0.0f || target > 0.0f; }
    void processSample (float& left, float& right) noexcept;

    int getStageCount() const noexcept { return stageCount; }
    float getLevelCompensation() const noexcept { return levelComp; }

private:
    struct SvfStage
    {
        float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
        float k = 1.0f;
        float ic1 = 0.0f, ic2 = 0.0f;
    };

    void updateCoefficients() noexcept;

    double sampleRate = 48000.0;

    float amount = 0.0f;
    float freq = 1500.0f;
    float spread = 0.4f;
    float zap = 0.0f;
    bool post = false;

    std::array<SvfStage, 2 * maxStages> stages {};
    std::array<float, maxStages> weight {};

    float envelope = 0.0f;
    float attack = 0.0f, release = 0.0f;

    float current = 0.0f, target = 0.0f, step = 0.0f;
    float levelComp = 1.0f;

    float cachedStages = -1.0f, cachedOctaves = 0.0f, cachedQ = 0.0f, cachedCentre = 0.0f;

    int32_t rampLen = 64;
    int32_t rampRemaining = 0;
    int32_t updateCountdown = 0;
    int32_t stageCount = 0;
};
