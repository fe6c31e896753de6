#pragma once

#include <array>
#include <cstdint>

// A chain of up to 48 second-order all-pass stages per channel spread over a
// band of octaves: leaves the magnitude alone and smears the signal in time.
// Both channels share the coefficients and run side by side in vector lanes.
class Disperser
{
public:
    static constexpr int maxStages = 48;
    static constexpr int warmStages = 8; // stages run unheard above the last one

    Disperser();

    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;
    void setParameters (float newAmount, float newFreq, float newSpread, float newZap, bool newPost) noexcept;
    bool isRunning() const noexcept { return current > 0.0f || target > 0.0f; }
    void processSample (float& left, float& right) noexcept;

    int getStageCount() const noexcept { return stageCount; }
    float getLevelCompensation() const noexcept { return levelComp; }

private:
    // Lane 0 left, lane 1 right; lanes 2 and 3 ride along unused.
    typedef float Lanes __attribute__ ((vector_size (16)));

    void updateCoefficients() noexcept;
    void computeStages (int from, int to) noexcept;

    double sampleRate = 48000.0;

    float amount = 0.0f;
    float freq = 1500.0f;
    float spread = 0.4f;
    float zap = 0.0f;
    bool post = false;

    // State-variable stages: integrator states per channel, coefficients shared
    // by both channels and stored ready-spread over the lanes. With
    // inGain = 1 - 2k a2 and twoK = 2k a stage's output waits on its input
    // through one multiply and one subtraction; twoG = 2g updates the second
    // integrator from the band-pass output alone (a2 ic1 + a3 (x - ic2) = g bp).
    std::array<Lanes, maxStages> ic1 {}, ic2 {};
    std::array<Lanes, maxStages> a1 {}, a2 {}, inGain {}, twoK {}, twoG {};

    // Octave position of each stage within the band, for the last band width.
    std::array<float, maxStages> bandRatio {};
    float bandRatioOctaves = -1.0f;

    float envelope = 0.0f;
    float attack = 0.0f, release = 0.0f;

    float current = 0.0f, target = 0.0f, step = 0.0f;
    float levelComp = 1.0f;

    // Band of the last coefficient update; stages below readyStages hold its coefficients.
    float cachedOctaves = 0.0f, cachedQ = 0.0f, cachedCentre = 0.0f;
    int32_t readyStages = 0;

    int32_t rampLen = 64;
    int32_t rampRemaining = 0;
    int32_t updateCountdown = 0;
    int32_t stageCount = 0;
};
