#include "engine/CombBank.h"
#include "engine/CombBankRules.h"
#include "tests/engine/SignalAnalysis.h"
#include "widgets/CombResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace
{
constexpr double sr = 48000.0;

CombSettings still()
{
    CombSettings s;
    s.drift = 0.0f;
    return s;
}

std::vector<float> responseOf (const CombSettings& s, double seconds = 0.0)
{
    std::vector<float> levels;
    qcui::computeCombResponse (s, sr, seconds, levels);
    return levels;
}

// Magnitude spectrum of the real comb bank's answer to an impulse, fully wet.
// The impulse comes after the lines have filled, so every echo is heard.
std::vector<double> engineSpectrum (CombSettings s, size_t fftSize)
{
    s.mix = 1.0f;
    CombBank bank;
    bank.prepare (sr);

    constexpr size_t preRoll = 8192, length = 65536;
    std::vector<float> left (preRoll + length, 0.0f), right;
    left[preRoll] = 0.01f;
    right = left;
    for (size_t offset = 0; offset < left.size(); offset += 64)
        bank.process (left.data() + offset, right.data() + offset, 64, s);

    std::vector<std::complex<double>> x (fftSize);
    for (size_t n = 0; n < length; ++n)
        x[n] = (double) left[preRoll + n];
    testsignal::fft (x);

    std::vector<double> magnitude (fftSize / 2);
    for (size_t k = 0; k < magnitude.size(); ++k)
        magnitude[k] = std::abs (x[k]);
    return magnitude;
}
} // namespace

TEST (CombResponse, FlatVoicingWithoutFeedbackIsAFlatZeroDecibelLine)
{
    struct Case { int density; float damping, disperse, loopHp, tilt; };
    const Case cases[] = {
        { 1, 0.3f, 0.0f, 0.0f, 0.0f },
        { 6, 0.9f, 0.5f, 0.0f, 0.0f },
        { 16, 0.0f, -0.7f, 0.6f, 1.0f },
    };

    for (const auto& c : cases)
    {
        auto s = still();
        s.feedback = 0.0f;
        s.density = c.density;
        s.damping = c.damping;
        s.disperse = c.disperse;
        s.loopHp = c.loopHp;
        s.tilt = c.tilt;

        const auto levels = responseOf (s);
        ASSERT_EQ (levels.size(), (size_t) qcui::responsePointCount);
        for (float level : levels)
            ASSERT_NEAR (level, 0.0f, 1e-4f) << "density " << c.density;
    }
}

// Without feedback every voice contributes |H|^2 = 1, so the curve shows just
// the voicing weights: voice 0 (100 Hz) sits at full level, voice 1 (200 Hz) on
// bands set to the level under test.
TEST (CombResponse, VoicingLevelsWeighTheSum)
{
    auto s = still();
    s.feedback = 0.0f;
    s.density = 2;
    s.freq = 100.0f;
    s.spread = 0.5f;
    const auto table = makeVoiceRandomTable (s.genome);
    const float f1 = voiceFrequency (1, s.freq, s.spread, table.detune[1], sr);
    const int band = (int) (47.0 * std::log (f1 / 20.0) / std::log (1000.0));
    ASSERT_EQ (band, 15);

    struct Case { float level; double voiceOneWeight; };
    const Case cases[] = {
        { 1.0f, 1.0 },
        { 0.5f, std::pow (10.0, -2.1) },                 // -21 dB in gain, squared
        { 0.02f, std::pow (10.0, -42.0 * 0.98 / 10.0) }, // the quietest level that still sounds
        { 0.0199f, 0.0 },                                // muted
        { 0.0f, 0.0 },
    };

    for (const auto& c : cases)
    {
        s.voicing = makeFlatVoicingCurve();
        s.voicing[(size_t) band] = s.voicing[(size_t) band + 1] = c.level;
        const double expected = 10.0 * std::log10 ((1.0 + c.voiceOneWeight) / 2.0);
        for (float level : responseOf (s))
            ASSERT_NEAR (level, expected, 1e-3) << "level " << c.level;
    }

    // Between two bands the level is read linearly before it becomes a gain.
    s.voicing = makeFlatVoicingCurve();
    const float pos = (float) (47.0 * std::log (f1 / 20.0) / std::log (1000.0));
    s.voicing[15] = 1.0f;
    s.voicing[16] = 0.0f;
    const double between = 1.0 - (pos - 15.0);
    const double expected = 10.0 * std::log10 ((1.0 + std::pow (10.0, -42.0 * (1.0 - between) / 10.0)) / 2.0);
    EXPECT_NEAR (responseOf (s)[0], expected, 1e-3);

    // Every band muted: every point lies at -100 dB below the unweighted peak.
    s.voicing.fill (0.01f);
    for (float level : responseOf (s))
        ASSERT_NEAR (level, -100.0 - 10.0 * std::log10 (2.0), 1e-3);
}

// The drawn peaks sit where the comb bank, fed an impulse, rings: for each of
// the strongest peaks of the drawn curve, the bank's strongest spectral line
// nearby lies within one drawn point of it.
TEST (CombResponse, PeaksSitWhereTheCombBankRings)
{
    struct Case { const char* name; float freq, feedback, damping, spread, stretch, disperse, loopHp, tilt; int density, genome; };
    const Case cases[] = {
        { "one voice", 220.0f, 0.9f, 0.3f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 1, 1 },
        { "inharmonic trio", 150.0f, 0.93f, 0.5f, 0.8f, 1.0f, 0.0f, 0.0f, 0.0f, 3, 7 },
        { "negative feedback, disperse and thin", 300.0f, -0.85f, 0.2f, 0.5f, 1.0f, 0.4f, 0.3f, 0.0f, 2, 3 },
        { "echo and tilt", 90.0f, 0.9f, 0.4f, 0.3f, 2.5f, 0.0f, 0.0f, 0.7f, 4, 11 },
    };

    constexpr size_t fftSize = 1u << 18;
    const double binHz = sr / (double) fftSize;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto s = still();
        s.freq = c.freq;
        s.feedback = c.feedback;
        s.damping = c.damping;
        s.spread = c.spread;
        s.stretch = c.stretch;
        s.disperse = c.disperse;
        s.loopHp = c.loopHp;
        s.tilt = c.tilt;
        s.density = c.density;
        s.genome = c.genome;

        const auto drawn = responseOf (s);
        const auto spectrum = engineSpectrum (s, fftSize);

        // Resolved peaks of the drawn curve: local maxima standing at least 3 dB
        // above the curve three points to either side.
        std::vector<int> peaks;
        for (int j = 3; j + 3 < qcui::responsePointCount; ++j)
        {
            const auto at = [&] (int i) { return drawn[(size_t) i]; };
            if (at (j) > at (j - 1) && at (j) >= at (j + 1) && at (j) > at (j - 2) && at (j) > at (j + 2)
                && at (j) - std::max (at (j - 3), at (j + 3)) >= 3.0f && at (j) > -20.0f)
                peaks.push_back (j);
        }
        std::sort (peaks.begin(), peaks.end(), [&] (int a, int b) { return drawn[(size_t) a] > drawn[(size_t) b]; });
        if (peaks.size() > 8)
            peaks.resize (8);
        ASSERT_GE (peaks.size(), 3u);

        for (int j : peaks)
        {
            const double below = qcui::responsePointFrequency (j - 1), above = qcui::responsePointFrequency (j + 1);
            const double wideBelow = qcui::responsePointFrequency (j - 2), wideAbove = qcui::responsePointFrequency (j + 2);
            size_t best = 0;
            for (auto k = (size_t) std::ceil (wideBelow / binHz); (double) k * binHz <= wideAbove; ++k)
                if (best == 0 || spectrum[k] > spectrum[best])
                    best = k;

            const double ringsAt = (double) best * binHz;
            EXPECT_GE (ringsAt, below) << "drawn peak at " << qcui::responsePointFrequency (j) << " Hz";
            EXPECT_LE (ringsAt, above) << "drawn peak at " << qcui::responsePointFrequency (j) << " Hz";
        }
    }
}

// With drift the loops breathe: the same settings at two display times differ,
// and at one time the result is the same on every call.
TEST (CombResponse, DriftMovesTheCurveWithDisplayTime)
{
    CombSettings s;
    s.drift = 1.0f;
    s.feedback = 0.95f;
    const auto a = responseOf (s, 1000.0);
    EXPECT_EQ (a, responseOf (s, 1000.0));
    EXPECT_NE (a, responseOf (s, 1000.4));
}
