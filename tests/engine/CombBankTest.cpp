#include "engine/CombBank.h"
#include "engine/CombBankRules.h"
#include "engine/LoopTuning.h"
#include "SignalAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace
{
    constexpr double sr = 48000.0;

    // One centred voice with a plain loop: no drift, no damping beyond the
    // 20 kHz ceiling, fully wet.
    CombSettings singleVoice (float freq, float feedback)
    {
        CombSettings s;
        s.freq = freq;
        s.feedback = feedback;
        s.damping = 0.0f;
        s.density = 1;
        s.drift = 0.0f;
        s.mix = 1.0f;
        return s;
    }

    // Runs `input` (mono, fed to both sides) through a prepared bank in 64-sample
    // sub-blocks; returns the left output.
    std::vector<float> run (CombBank& bank, const std::vector<float>& input, const CombSettings& s,
                            std::vector<float>* rightOut = nullptr)
    {
        std::vector<float> left (input), right (input);
        for (size_t offset = 0; offset < input.size(); offset += 64)
        {
            const int n = (int) std::min<size_t> (64, input.size() - offset);
            bank.process (left.data() + offset, right.data() + offset, n, s);
        }
        if (rightOut != nullptr)
            *rightOut = right;
        return left;
    }

    std::unique_ptr<CombBank> preparedBank (double rate = sr)
    {
        auto bank = std::make_unique<CombBank>();
        bank->prepare (rate);
        return bank;
    }

    // Undoes the output DC blocker so that echoes can be measured by their area.
    std::vector<float> undoDcBlocker (const std::vector<float>& y)
    {
        std::vector<float> x (y.size());
        double prevX = 0.0, prevY = 0.0;
        for (size_t n = 0; n < y.size(); ++n)
        {
            // y = 0.9995 prevY + x - prevX
            const double v = (double) y[n] - 0.9995 * prevY + prevX;
            x[n] = (float) v;
            prevX = v;
            prevY = y[n];
        }
        return x;
    }
}

TEST (CombBankRules, GenomeOneTableBeginsAsPublished)
{
    const auto t = makeVoiceRandomTable (1);
    EXPECT_NEAR (t.detune[0], -0.017349f, 1.0e-6f);
    EXPECT_NEAR (t.side[0], -0.863823f, 1.0e-6f);
    EXPECT_NEAR (t.driftRate[0], 0.186889f, 1.0e-6f);
    EXPECT_NEAR (t.driftPhase[0], 2.041126f, 1.0e-6f);
    EXPECT_NEAR (t.detune[1], 0.356774f, 1.0e-6f);
    EXPECT_NEAR (t.side[1], 0.863823f, 1.0e-6f);
    EXPECT_NEAR (t.driftRate[1], 0.052080f, 1.0e-6f);
    EXPECT_NEAR (t.driftPhase[1], 2.186444f, 1.0e-6f);
    EXPECT_NEAR (t.detune[2], -0.432069f, 1.0e-6f);
    EXPECT_NEAR (t.side[2], -0.933736f, 1.0e-6f);
}

TEST (CombBankRules, TablesStayInRangeAndRepeat)
{
    for (int genome : { 1, 2, 777, 99999 })
    {
        const auto t = makeVoiceRandomTable (genome);
        const auto again = makeVoiceRandomTable (genome);
        for (int i = 0; i < combVoiceCount; ++i)
        {
            EXPECT_GE (t.detune[(size_t) i], -0.5f);
            EXPECT_LE (t.detune[(size_t) i], 0.5f);
            EXPECT_LE (std::abs (t.side[(size_t) i]), 1.0f);
            EXPECT_GE (std::abs (t.side[(size_t) i]), 0.35f);
            EXPECT_EQ (t.side[(size_t) i], i % 2 == 0 ? t.side[(size_t) i] : -t.side[(size_t) i - 1]);
            EXPECT_GE (t.driftRate[(size_t) i], 0.05f);
            EXPECT_LE (t.driftRate[(size_t) i], 0.45f);
            EXPECT_EQ (t.detune[(size_t) i], again.detune[(size_t) i]);
        }
    }
}

TEST (CombBankRules, VoiceFrequencyFollowsSpread)
{
    // spread 0.5 gives harmonics, up to the tiny jitter; spread 0 unison; spread 1 k^1.18
    for (int i = 0; i < combVoiceCount; ++i)
    {
        const float k = (float) (i + 1);
        EXPECT_NEAR (voiceFrequency (i, 100.0f, 0.5f, 0.0f, sr), 100.0f * k, 1.0e-3f * k);
        EXPECT_NEAR (voiceFrequency (i, 100.0f, 0.0f, 0.5f, sr), 100.15f, 1.0e-3f);
        EXPECT_NEAR (voiceFrequency (i, 100.0f, 1.0f, 0.0f, sr), 100.0f * std::pow (k, 1.18f), 1.0e-2f * k);
    }
    EXPECT_NEAR (voiceFrequency (0, 100.0f, 1.0f, 0.5f, sr), 145.0f, 1.0e-3f);
    EXPECT_EQ (voiceFrequency (15, 10000.0f, 0.5f, 0.0f, sr), (float) (0.45 * sr));
    EXPECT_EQ (voiceFrequency (0, 10.0f, 0.0f, 0.0f, sr), 20.0f);
}

TEST (CombBankRules, VoicingGainReadsTheCurve)
{
    auto curve = makeFlatVoicingCurve();
    EXPECT_EQ (voicingGain (curve, 1000.0f), 1.0f);

    curve.fill (0.02f);
    EXPECT_NEAR (voicingGain (curve, 1000.0f), std::pow (10.0f, -0.98f * 42.0f / 20.0f), 1.0e-6f);

    curve.fill (0.019f);
    EXPECT_EQ (voicingGain (curve, 1000.0f), 0.0f);

    // Halfway between band 10 (level 1) and band 11 (level 0): level 0.5, -21 dB.
    curve.fill (1.0f);
    curve[11] = 0.0f;
    const float f = 20.0f * std::pow (1000.0f, 10.5f / 47.0f);
    EXPECT_NEAR (voicingGain (curve, f), std::pow (10.0f, -21.0f / 20.0f), 1.0e-4f);

    curve[11] = std::nanf ("");
    EXPECT_EQ (voicingGain (curve, f), 0.0f);
}

TEST (CombBankRules, TiltAndLoopRules)
{
    EXPECT_EQ (tiltedFeedback (3, 0.8f, 1, 1.0f), 0.8f);
    EXPECT_EQ (tiltedFeedback (3, 0.8f, 8, 0.0f), 0.8f);
    EXPECT_NEAR (tiltedFeedback (0, 0.8f, 5, 1.0f), 0.8f * 1.2f, 1.0e-6f);   // 1.25 held to 1.2
    EXPECT_NEAR (tiltedFeedback (4, 0.8f, 5, 1.0f), 0.8f * 0.75f, 1.0e-6f);
    EXPECT_EQ (tiltedFeedback (0, 0.99f, 5, 1.0f), 0.995f);
    EXPECT_EQ (tiltedFeedback (0, -0.99f, 5, 1.0f), -0.995f);

    EXPECT_NEAR (loopDelaySamples (1.0f, 480.0f, sr), 100.0f, 1.0e-4f);
    EXPECT_NEAR (loopDelaySamples (0.5f, 480.0f, sr), 100.0f, 1.0e-4f);
    EXPECT_NEAR (loopDelaySamples (32.0f, 20.0f, sr), 76800.0f, 1.0e-2f);

    EXPECT_NEAR (dampingCutoffHz (0.0f, sr), 20000.0, 1.0e-9);
    EXPECT_NEAR (dampingCutoffHz (1.0f, sr), 400.0, 1.0e-9);
    EXPECT_NEAR (dampingCutoffHz (0.0f, 32000.0), 14400.0, 1.0e-9);
    EXPECT_NEAR (thinCutoffHz (1.0f), 2000.0, 1.0e-9);
    EXPECT_NEAR (driftRateHz (0.2f, 1.0f), 0.5f, 1.0e-6f);
}

// The drift's own sine: close to sin over the turns a phase takes, the same
// bits for a vector of phases as for each alone, and a multiplier within one
// step of float from the one sin gives.
TEST (CombBank, DriftSineFollowsSin)
{
    typedef float Quad __attribute__ ((vector_size (16)));
    float worst = 0.0f;
    int multipliersApart = 0;
    for (int i = 0; i <= 400000; i += 4)
    {
        Quad phases;
        for (int lane = 0; lane < 4; ++lane)
            phases[lane] = (float) (i + lane) * (float) (4.0 * twoPi / 400000.0);
        const Quad sines = driftSine (phases);
        for (int lane = 0; lane < 4; ++lane)
        {
            const float phase = phases[lane];
            ASSERT_EQ (sines[lane], driftSine (phase)) << phase;
            worst = std::max (worst, std::abs (driftSine (phase) - (float) std::sin ((double) phase)));
            const float plain = 1.0f + std::sin (phase) * 0.025f * 1.0f * 1.0f;
            const float ours = driftMultiplier (phase, 1.0f);
            ASSERT_LE (std::abs (ours - plain), std::nextafter (1.0f, 2.0f) - 1.0f) << phase;
            multipliersApart += ours != plain ? 1 : 0;
        }
    }
    EXPECT_LT (worst, 1.0e-6f);
    EXPECT_LT (multipliersApart, 100001 / 4); // at full drift; mostly the same bits
    EXPECT_EQ (driftMultiplier (2.0f, 0.0f), 1.0f);
}

TEST (CombBank, ProcessBeforePrepareLeavesAudioAlone)
{
    CombBank bank;
    testsignal::Noise noise;
    std::vector<float> l (64), r (64);
    for (size_t i = 0; i < 64; ++i)
    {
        l[i] = noise.next();
        r[i] = noise.next();
    }
    const auto l0 = l, r0 = r;
    bank.process (l.data(), r.data(), 64, CombSettings {});
    EXPECT_EQ (l, l0);
    EXPECT_EQ (r, r0);
}

TEST (CombBank, SingleVoiceEchoesAtItsPeriodAndDecaysByTheFeedback)
{
    struct Case { float freq; float feedback; };
    for (auto c : { Case { 480.0f, 0.8f }, Case { 250.0f, 0.5f }, Case { 1000.0f, -0.7f } })
    {
        auto bank = preparedBank();
        const auto s = singleVoice (c.freq, c.feedback);
        const auto table = makeVoiceRandomTable (1);
        const float f0 = voiceFrequency (0, c.freq, s.spread, table.detune[0], sr);
        const double period = loopDelaySamples (1.0f, f0, sr);

        const size_t start = 2000;
        std::vector<float> input (start + 8000, 0.0f);
        input[start] = 0.001f;
        auto wet = undoDcBlocker (run (*bank, input, s));
        wet.erase (wet.begin(), wet.begin() + (long) start);

        // Area and centre of each echo, in windows of one period around k * period.
        std::vector<double> area, centre;
        for (int k = 1; k <= 6; ++k)
        {
            const auto begin = (size_t) std::lround ((k - 0.5) * period);
            const auto end = (size_t) std::lround ((k + 0.5) * period);
            double a = 0.0, m = 0.0;
            for (size_t n = begin; n < end; ++n)
            {
                a += wet[n];
                m += wet[n] * (double) n;
            }
            area.push_back (a);
            centre.push_back (m / a);
        }

        for (size_t k = 1; k < area.size(); ++k)
            EXPECT_NEAR (area[k] / area[k - 1], c.feedback, 0.01) << c.freq << " echo " << k;

        // The loop's delay is shortened by what its damping filter adds.
        for (size_t k = 0; k < centre.size(); ++k)
            EXPECT_NEAR (centre[k], (double) (k + 1) * period, 0.5 + 0.1 * (double) (k + 1)) << c.freq << " echo " << k;
    }
}

TEST (CombBank, PeaksSitAtHarmonicsOrHalfwayBetween)
{
    for (float feedback : { 0.9f, -0.9f })
    {
        auto bank = preparedBank();
        const auto s = singleVoice (300.0f, feedback);
        const auto table = makeVoiceRandomTable (1);
        const double f0 = voiceFrequency (0, s.freq, s.spread, table.detune[0], sr);

        const size_t start = 2000;
        std::vector<float> input (start + (1 << 15), 0.0f);
        input[start] = 0.001f;
        auto wet = run (*bank, input, s);
        wet.erase (wet.begin(), wet.begin() + (long) start);

        const double offsetPeak = feedback > 0.0f ? 0.0 : 0.5;
        for (int m = 1; m <= 6; ++m)
        {
            const double peakAt = std::abs (testsignal::dft (wet, (m + offsetPeak) * f0, sr));
            const double troughAt = std::abs (testsignal::dft (wet, (m + 0.5 - offsetPeak) * f0, sr));
            EXPECT_GT (peakAt, 8.0 * troughAt) << "feedback " << feedback << " m " << m;
        }
    }
}

TEST (CombBank, VoicingBandBelowThresholdMutesItsVoice)
{
    auto s = singleVoice (480.0f, 0.8f);
    std::vector<float> input (4096);
    testsignal::Noise noise;
    for (auto& x : input)
        x = noise.next (0.5f);

    struct Case { float level; bool silent; };
    for (auto c : { Case { 0.01f, true }, Case { 0.019f, true }, Case { 0.02f, false }, Case { 1.0f, false } })
    {
        auto bank = preparedBank();
        s.voicing.fill (1.0f);
        for (size_t b = 15; b <= 25; ++b) // 480 Hz reads around band 21
            s.voicing[b] = c.level;

        const auto wet = run (*bank, input, s);
        if (c.silent)
            EXPECT_EQ (testsignal::peak (wet, 0, wet.size()), 0.0f) << c.level;
        else
            EXPECT_GT (testsignal::peak (wet, 0, wet.size()), 1.0e-4f) << c.level;
    }
}

TEST (CombBank, SilenceInGivesSilenceOut)
{
    auto bank = preparedBank();
    CombSettings s;
    s.density = 16;
    s.coupling = 0.7f; s.drive = 1.0f; s.disperse = 0.9f; s.loopHp = 0.5f; s.bend = 1.0f;
    s.shift = 1.0f; s.crush = 1.0f; s.duck = 1.0f; s.tilt = 1.0f; s.stretch = 4.0f;
    bank->following = true;
    const auto out = run (*bank, std::vector<float> (20000, 0.0f), s);
    EXPECT_EQ (testsignal::peak (out, 0, out.size()), 0.0f);
}

TEST (CombBank, GritWithTiltStillLetsTheRingDie)
{
    // Tilt lifts the low voices' loop gain by up to 1.2; the Grit guard must
    // hold the tilted loop gain below 1 so the comb falls silent.
    auto bank = preparedBank();
    CombSettings s;
    s.drive = 1.0f;
    s.tilt = 1.0f;
    s.mix = 1.0f;

    std::vector<float> input ((size_t) (12.0 * sr), 0.0f);
    testsignal::Noise noise;
    for (size_t n = 0; n < 4800; ++n)
        input[n] = noise.next (0.8f);

    const auto out = run (*bank, input, s);
    EXPECT_GT (testsignal::peak (out, 4800, 9600), 0.05f);
    EXPECT_LT (testsignal::peak (out, out.size() - 4800, out.size()), 1.0e-3f);
}

TEST (CombBank, PositiveSpiralShiftsTheRingUp)
{
    // A 1 kHz burst rings in a long loop; each pass moves it by the shift.
    for (float shift : { 1.0f, -1.0f })
    {
        auto bank = preparedBank();
        auto s = singleVoice (50.0f, 0.9f);
        s.shift = shift;

        std::vector<float> input ((size_t) (0.6 * sr), 0.0f);
        for (size_t n = 0; n < 4800; ++n)
            input[n] = 0.1f * (float) std::sin (2.0 * 3.141592653589793 * 1000.0 * (double) n / sr);

        auto wet = run (*bank, input, s);
        wet.erase (wet.begin(), wet.begin() + 9600);

        double above = 0.0, below = 0.0;
        for (int k = 2; k <= 8; ++k)
        {
            above += std::norm (testsignal::dft (wet, 1000.0 + 30.0 * k, sr));
            below += std::norm (testsignal::dft (wet, 1000.0 - 30.0 * k, sr));
        }

        if (shift > 0.0f)
            EXPECT_GT (above, 20.0 * below);
        else
            EXPECT_GT (below, 20.0 * above);
    }
}

TEST (CombBank, TailLimitShortensTheRing)
{
    // Feedback 0.99 on a 10 ms loop rings for seconds; a 1 s tail cuts the loop
    // gain so that the ring falls 60 dB within about a second.
    auto ringAfter = [] (float tailSeconds)
    {
        auto bank = preparedBank();
        auto s = singleVoice (100.0f, 0.99f);
        s.damping = 0.0f;
        std::vector<float> input ((size_t) (1.6 * sr), 0.0f);
        for (size_t n = 2000; n < 2480; ++n)
            input[n] = 0.1f * (float) std::sin (2.0 * 3.141592653589793 * 300.0 * (double) n / sr);
        bank->tailSeconds = tailSeconds;
        const auto out = run (*bank, input, s);
        return std::make_pair (testsignal::rms (out, 4800, 9600), testsignal::rms (out, (size_t) (1.4 * sr), (size_t) (1.6 * sr)));
    };

    const auto [startFree, endFree] = ringAfter (0.0f);
    const auto [startTail, endTail] = ringAfter (1.0f);
    EXPECT_GT (endFree, 0.2 * startFree);
    EXPECT_LT (endTail, 5.0e-3 * startTail);
}

TEST (CombBank, ExactPassThroughAtMixZero)
{
    auto bank = preparedBank();
    CombSettings s;
    s.mix = 0.0f;
    std::vector<float> input (3000);
    testsignal::Noise noise;
    for (auto& x : input)
        x = noise.next();
    std::vector<float> right;
    const auto left = run (*bank, input, s, &right);
    EXPECT_EQ (left, input);
    EXPECT_EQ (right, input);
}

TEST (CombBank, LongLinesKeepFractionalDelays)
{
    // Past 65536 written samples a single float read position loses the fraction;
    // the echo of a fractional delay must look the same late as early.
    auto bank = preparedBank();
    auto s = singleVoice (443.7f, 0.0f);
    s.feedback = 0.5f;

    const size_t early = 1000, late = 120000;
    std::vector<float> input (late + 2000, 0.0f);
    input[early] = 0.01f;
    input[late] = 0.01f;
    const auto out = run (*bank, input, s);

    for (size_t n = 0; n < 1000; ++n)
        ASSERT_NEAR (out[late + n], out[early + n], 2.0e-7f) << n;
}

namespace
{
    // Area and centre of each of the first `count` echoes of an impulse at
    // `start`, in windows of one period around k periods after it.
    struct Echo
    {
        double area, centre;
    };

    std::vector<Echo> echoes (const std::vector<float>& wet, size_t start, double period, int count)
    {
        std::vector<Echo> result;
        for (int k = 1; k <= count; ++k)
        {
            const auto begin = start + (size_t) std::lround ((k - 0.5) * period);
            const auto end = start + (size_t) std::lround ((k + 0.5) * period);
            double a = 0.0, m = 0.0;
            for (size_t n = begin; n < end; ++n)
            {
                a += wet[n];
                m += wet[n] * (double) (n - start);
            }
            result.push_back ({ a, m / a });
        }
        return result;
    }
}

TEST (CombBank, HitRightAfterPrepareOrClearRingsLikeALaterOne)
{
    // An impulse on the very first sample comes round the loop like one a
    // second later; after a clear the same holds, and nothing of what the
    // lines held before it is heard.
    struct Case { float freq; float feedback; int density; };
    for (auto c : { Case { 480.0f, 0.8f, 1 }, Case { 97.0f, 0.95f, 1 }, Case { 3100.0f, -0.7f, 1 }, Case { 220.0f, 0.9f, 16 } })
    {
        auto s = singleVoice (c.freq, c.feedback);
        s.density = c.density;
        const auto table = makeVoiceRandomTable (1);
        const double period = resonantLoopDelaySamples (1.0f, voiceFrequency (0, c.freq, s.spread, table.detune[0], sr), sr, s.damping, s.loopHp, c.feedback);
        const size_t later = (size_t) sr, length = 24000;

        std::vector<float> first (length, 0.0f), second (later + length, 0.0f);
        first[0] = 0.01f;
        second[later] = 0.01f;

        auto fresh = preparedBank();
        const auto wetFirst = undoDcBlocker (run (*fresh, first, s));
        auto settled = preparedBank();
        const auto wetSecond = undoDcBlocker (run (*settled, second, s));

        const auto a = echoes (wetFirst, 0, period, 5);
        const auto b = echoes (wetSecond, later, period, 5);
        for (size_t k = 0; k < a.size(); ++k)
        {
            EXPECT_GT (std::abs (a[k].area), 1.0e-6) << c.freq << " echo " << k + 1;
            EXPECT_NEAR (20.0 * std::log10 (std::abs (a[k].area / b[k].area)), 0.0, 0.1) << c.freq << " echo " << k + 1;
            EXPECT_NEAR (a[k].centre, b[k].centre, 0.01) << c.freq << " echo " << k + 1;
        }

        // A bank full of a loud ring, cleared, then hit: exactly what a fresh bank gives.
        auto used = preparedBank();
        std::vector<float> noiseIn (later);
        testsignal::Noise noise;
        for (auto& x : noiseIn)
            x = noise.next (0.8f);
        run (*used, noiseIn, s);
        used->clear();
        EXPECT_EQ (run (*used, first, s), run (*preparedBank(), first, s)) << c.freq;

        // The same after a reset, or a new prepare at the same rate (the output
        // stage cleared too), which leave the old samples in the lines.
        run (*used, noiseIn, s);
        used->reset();
        EXPECT_EQ (run (*used, first, s), run (*preparedBank(), first, s)) << c.freq;
        run (*used, noiseIn, s);
        used->prepare (sr);
        used->clear();
        EXPECT_EQ (run (*used, first, s), run (*preparedBank(), first, s)) << c.freq;
    }
}

namespace
{
    // A single voice's ring after a small impulse, until it has fallen 140 dB
    // below its loudest over a whole loop (or `longest` samples).
    std::vector<float> ring (double rate, const CombSettings& s, size_t longest)
    {
        auto bank = preparedBank (rate);
        const auto loopBlocks = (size_t) std::ceil (rate / (double) s.freq / 64.0) + 2;
        std::vector<float> out, blockPeaks;
        std::vector<float> l (64, 0.0f), r (64, 0.0f);
        l[0] = r[0] = 1.0e-3f;
        float loudest = 0.0f;
        while (out.size() < longest)
        {
            bank->process (l.data(), r.data(), 64, s);
            out.insert (out.end(), l.begin(), l.end());
            blockPeaks.push_back (testsignal::peak (l, 0, 64));
            loudest = std::max (loudest, blockPeaks.back());
            std::fill (l.begin(), l.end(), 0.0f);
            std::fill (r.begin(), r.end(), 0.0f);
            if (blockPeaks.size() > loopBlocks
                && *std::max_element (blockPeaks.end() - (long) loopBlocks, blockPeaks.end()) < 1.0e-7f * loudest)
                break;
        }
        return out;
    }

    // Cents from `expected` to the peak of the ring's spectrum (NaN: no peak within 100 cents).
    double ringErrorCents (double rate, const CombSettings& s, size_t longest = (size_t) 1 << 21)
    {
        const auto table = makeVoiceRandomTable (s.genome);
        const double f0 = voiceFrequency (0, s.freq, s.spread, table.detune[0], rate) * (s.feedback < 0.0f ? 0.5 : 1.0);
        const auto wet = ring (rate, s, longest);
        return 1200.0 * std::log2 (testsignal::spectralPeak (wet, f0, rate) / f0);
    }
}

TEST (CombBank, FirstResonanceRingsOnTheSetPitch)
{
    // One voice hit by a small impulse: the peak of its ring's spectrum, as
    // heard at the output, lies within a cent of the frequency set (half of
    // it for negative feedback), lossy loops and both feedback signs alike;
    // also with Thin where the first resonance is the loudest.
    struct Case { double rate; float feedback, damping, thin, freq; };
    const Case cases[] = {
        { 48000.0, 0.9f, 0.0f, 0.0f, 8000.0f },   { 44100.0, 0.9f, 0.0f, 0.0f, 8000.0f },
        { 48000.0, 0.9f, 0.3f, 0.0f, 4000.0f },   { 48000.0, 0.9f, 0.3f, 0.0f, 8000.0f },
        { 48000.0, 0.9f, 0.6f, 0.0f, 2000.0f },   { 48000.0, 0.9f, 0.6f, 0.0f, 4000.0f },
        { 48000.0, 0.9f, 0.9f, 0.0f, 440.0f },    { 48000.0, 0.9f, 0.9f, 0.0f, 1000.0f },
        { 48000.0, -0.9f, 0.3f, 0.0f, 2000.0f },  { 48000.0, -0.9f, 0.3f, 0.0f, 4000.0f },
        { 48000.0, -0.9f, 0.6f, 0.0f, 1000.0f },  { 48000.0, -0.9f, 0.6f, 0.0f, 2000.0f },
        { 48000.0, -0.9f, 0.9f, 0.0f, 440.0f },   { 48000.0, -0.9f, 0.9f, 0.0f, 1000.0f },
        { 96000.0, 0.85f, 0.3f, 0.0f, 5000.0f },  { 44100.0, 0.5f, 0.0f, 0.0f, 20.0f },
        { 44100.0, -0.5f, 0.6f, 0.0f, 20.0f },    { 192000.0, 0.5f, 0.0f, 0.0f, 20.0f },
        { 192000.0, -0.5f, 0.3f, 0.0f, 20.0f },   { 192000.0, 0.99f, 0.6f, 0.5f, 8000.0f },
        { 192000.0, -0.99f, 0.3f, 0.0f, 2000.0f },{ 96000.0, 0.99f, 0.6f, 0.0f, 100.0f },
        { 96000.0, -0.9f, 0.6f, 0.0f, 440.0f },   { 44100.0, 0.99f, 0.9f, 0.5f, 2000.0f },
        { 44100.0, -0.99f, 0.9f, 0.0f, 1000.0f }, { 48000.0, 0.5f, 0.6f, 0.5f, 8000.0f },
        { 48000.0, -0.5f, 0.9f, 0.0f, 440.0f },   { 48000.0, 0.99f, 0.3f, 0.0f, 20.0f },
    };
    for (const auto& c : cases)
    {
        auto s = singleVoice (c.freq, c.feedback);
        s.damping = c.damping;
        s.loopHp = c.thin;
        EXPECT_NEAR (ringErrorCents (c.rate, s), 0.0, 1.0)
            << c.rate << " Hz rate, feedback " << c.feedback << ", damping " << c.damping << ", thin " << c.thin << ", " << c.freq << " Hz";
    }
}

TEST (CombBank, KeytrackedNotesRingInTune)
{
    // MIDI notes 24 to 108 on the default 110 Hz knob (note 45) with the
    // default feedback, over the usual dampings.
    for (float damping : { 0.0f, 0.3f, 0.6f })
        for (int note = 24; note <= 108; note += 7)
        {
            auto s = singleVoice (110.0f * std::exp2 ((float) (note - 45) / 12.0f), 0.85f);
            s.damping = damping;
            EXPECT_NEAR (ringErrorCents (48000.0, s), 0.0, 1.0) << "note " << note << ", damping " << damping;
        }
}

namespace
{
    // The voice's resonance series: member n at first x (1 + step n) Hz, k f0
    // for positive feedback, the odd multiples of f0 / 2 for negative.
    struct Series
    {
        double first, step;

        double member (double hz) const { return std::max (std::round ((hz / first - 1.0) / step), 0.0); }
        double hz (double member) const { return first * (1.0 + step * member); }
    };
}

TEST (CombBank, ThinnedRingStandsOnThePitchSeries)
{
    // What a listener hears: one voice hit by an impulse, the standing peaks
    // of the spectrum of 4 s of its ring. Thin thins the low resonances away
    // and turns their phase; the loudest peak still lies within 5 cents of
    // its place in the series, every peak within 3 dB of it within 25 cents,
    // each on a member of its own. Rows with damping: a narrower band; 20 Hz
    // with negative feedback: the first resonance (10 Hz) swallowed whole.
    struct Case { double rate; float freq, feedback, thin, damping; };
    std::vector<Case> cases;
    for (auto [rate, freq] : { std::pair { 48000.0, 110.0f }, { 44100.0, 55.0f }, { 96000.0, 82.4f } })
        for (float thin : { 0.3f, 0.6f, 0.9f })
            for (float feedback : { 0.9f, -0.9f })
                cases.push_back ({ rate, freq, feedback, thin, 0.0f });
    cases.push_back ({ 96000.0, 100.0f, 0.99f, 0.5f, 0.6f });
    cases.push_back ({ 48000.0, 20.0f, 0.99f, 0.5f, 0.3f });
    cases.push_back ({ 48000.0, 20.0f, -0.9f, 0.5f, 0.0f });
    cases.push_back ({ 96000.0, 20.0f, -0.9f, 0.5f, 0.0f });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.rate << " Hz rate, " << c.freq << " Hz, feedback " << c.feedback
                                           << ", thin " << c.thin << ", damping " << c.damping);
        auto s = singleVoice (c.freq, c.feedback);
        s.loopHp = c.thin;
        s.damping = c.damping;
        auto bank = preparedBank (c.rate);
        std::vector<float> impulse ((size_t) (4.0 * c.rate), 0.0f);
        impulse[0] = 1.0e-3f;
        const auto wet = run (*bank, impulse, s);

        const auto table = makeVoiceRandomTable (s.genome);
        const double f0 = voiceFrequency (0, s.freq, s.spread, table.detune[0], c.rate);
        const Series series = c.feedback < 0.0f ? Series { 0.5 * f0, 2.0 } : Series { f0, 1.0 };
        const auto peaks = testsignal::standingPeaks (wet, c.rate, f0, 0.45 * c.rate);
        ASSERT_FALSE (peaks.empty());
        auto cents = [&] (double hz) { return 1200.0 * std::log2 (hz / series.hz (series.member (hz))); };

        const auto loudest = *std::max_element (peaks.begin(), peaks.end(), [] (auto& a, auto& b) { return a.db < b.db; });
        EXPECT_NEAR (cents (loudest.hz), 0.0, 5.0) << "loudest peak at " << loudest.hz << " Hz";

        std::vector<double> members;
        for (const auto& p : peaks)
            if (p.db >= loudest.db - 3.0)
            {
                EXPECT_NEAR (cents (p.hz), 0.0, 25.0) << "peak at " << p.hz << " Hz, " << p.db - loudest.db << " dB";
                members.push_back (series.member (p.hz));
            }
        EXPECT_GE (members.size(), 5u);
        EXPECT_EQ (std::adjacent_find (members.begin(), members.end()), members.end());
    }
}

TEST (CombBank, FeedbackThroughZeroKeepsTheLoopWithThin)
{
    // Feedback swept from -0.95 to 0.95 with Thin on: the loop the voice reads
    // stays within 8 cents of its length at feedback 0, so that automation
    // through zero glides and never jumps by a fraction of the period.
    for (float freq : { 55.0f, 110.0f, 440.0f })
        for (float thin : { 0.3f, 0.8f })
        {
            const double still = resonantLoopDelaySamples (1.0f, freq, sr, 0.0f, thin, 0.0f);
            for (int step = -95; step <= 95; ++step)
            {
                const float feedback = 0.01f * (float) step;
                const double delay = resonantLoopDelaySamples (1.0f, freq, sr, 0.0f, thin, feedback);
                ASSERT_NEAR (1200.0 * std::log2 (delay / still), 0.0, 8.0) << freq << " Hz, thin " << thin << ", feedback " << feedback;
            }
        }
}

TEST (SignalAnalysis, SpectralPeakFindsAKnownTone)
{
    // A Hann-windowed tone between two bins; and a plain ramp, which has no peak.
    const double rate = 48000.0, f = 1234.567;
    std::vector<float> tone (48000);
    for (size_t n = 0; n < tone.size(); ++n)
    {
        const double window = 0.5 - 0.5 * std::cos (twoPi * (double) n / (double) tone.size());
        tone[n] = (float) (window * std::sin (twoPi * f * (double) n / rate));
    }
    EXPECT_NEAR (1200.0 * std::log2 (testsignal::spectralPeak (tone, f * 1.01, rate) / f), 0.0, 0.02);

    std::vector<float> fall (4800);
    for (size_t n = 0; n < fall.size(); ++n)
        fall[n] = (float) std::pow (0.9, (double) n);
    EXPECT_TRUE (std::isnan (testsignal::spectralPeak (fall, 1000.0, rate)));
}
