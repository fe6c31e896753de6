#pragma once

// Stand-in until the real engine lands: passes audio through unchanged.
class DspEngine
{
public:
    void prepare (double newSampleRate) { sampleRate = newSampleRate; }
    void reset() {}
    double getSampleRate() const noexcept { return sampleRate; }

private:
    double sampleRate = 0.0;
};
