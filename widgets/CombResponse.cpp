#include "widgets/CombResponse.h"

#include "engine/CombBankRules.h"
#include "engine/LoopTuning.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

namespace qcui
{
namespace
{
// One-pole low-pass of the loop, b / (1 - (1 - b) z^-1), at z^-1 = e^(-jw).
std::complex<double> onePoleLowPass (double step, std::complex<double> zInv)
{
    return step / (1.0 - (1.0 - step) * zInv);
}

struct VoiceLoop
{
    looptuning::CubicTaps read {}; // the bank's read of the loop's delay
    double gain = 0.0;   // loop feedback
    double weight = 0.0; // power weight of the voice in the drawn sum
};
} // namespace

double responsePointFrequency (int index) noexcept
{
    return 20.0 * std::pow (1000.0, (double) index / (double) (responsePointCount - 1));
}

void computeCombResponse (const CombSettings& s, double sampleRate, double seconds, std::vector<float>& levels)
{
    levels.resize ((size_t) responsePointCount);

    const auto table = makeVoiceRandomTable (s.genome);
    const int voices = std::clamp ((int) s.density, 1, combVoiceCount);

    const double dampStep = loopFilterCoefficient (dampingCutoffHz (s.damping, sampleRate), sampleRate);
    const bool thin = s.loopHp > 0.001f;
    const double thinStep = loopFilterCoefficient (thinCutoffHz (s.loopHp), sampleRate);
    const bool disperse = std::abs (s.disperse) > 0.001f;
    const double dispersion = s.disperse;

    std::array<VoiceLoop, combVoiceCount> loops;
    const LoopTuner tuner (sampleRate, s.damping, s.loopHp);
    for (int i = 0; i < voices; ++i)
    {
        const auto v = (size_t) i;
        const float f = voiceFrequency (i, s.freq, s.spread, table.detune[v], sampleRate);

        // The drift oscillator's phase at display time, wrapped in double so a
        // clock that has run for days still turns smoothly.
        const double turned = std::fmod (twoPi * (double) driftRateHz (table.driftRate[v], s.drift) * seconds, twoPi);
        const float driftPhase = (float) (turned + (double) table.driftPhase[v]);

        const float gain = voicingGain (s.voicing, f);
        loops[v].gain = tiltedFeedback (i, s.feedback, s.density, s.tilt);
        const float tuningFeedback = gain > 0.0f ? (float) loops[v].gain : 0.0f;
        const double delay = (double) tuner.delay (s.stretch, f, tuningFeedback)
                             * (double) driftMultiplier (driftPhase, s.drift);
        loops[v].read = looptuning::cubicTaps (delay);
        loops[v].weight = (double) gain * (double) gain;
    }

    std::array<double, responsePointCount> weighted {};
    double peak = -1000.0;
    for (int j = 0; j < responsePointCount; ++j)
    {
        const double w = twoPi * responsePointFrequency (j) / sampleRate;
        const auto zInv = std::polar (1.0, -w);
        const auto turns = looptuning::tapTurns (std::conj (zInv));

        auto loopFilter = onePoleLowPass (dampStep, zInv);
        if (disperse)
            loopFilter *= (dispersion + zInv) / (1.0 + dispersion * zInv);
        if (thin)
            loopFilter *= 1.0 - onePoleLowPass (thinStep, zInv);

        double total = 0.0, sum = 0.0;
        for (int i = 0; i < voices; ++i)
        {
            const auto& loop = loops[(size_t) i];
            // The bank's cubic read, whose phase the tuning counts on.
            const auto around = loop.gain * loopFilter * looptuning::cubicReadValue (loop.read, w, turns);
            const double re = 1.0 - around.real(), im = around.imag();
            // |g m| stays below 1, so the denominator never reaches 0.
            const double power = 1.0 / std::max (re * re + im * im, 1e-30);
            total += loop.weight * power;
            sum += power;
        }

        weighted[(size_t) j] = 10.0 * std::log10 (std::max (total, 1e-10));
        peak = std::max (peak, 10.0 * std::log10 (std::max (sum, 1e-10)));
    }

    for (size_t j = 0; j < weighted.size(); ++j)
        levels[j] = (float) (weighted[j] - peak);
}
} // namespace qcui
