#include "engine/Disperser.h"
#include "engine/DisperserStages.h"
#include "engine/SimdLevel.h"
#include "EngineReference.h"
#include "SignalAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    constexpr double sr = 48000.0;

    Disperser makeSettled (float amount, float freq, float spread, float zap = 0.0f)
    {
        Disperser d;
        d.prepare (sr);
        d.setParameters (amount, freq, spread, zap, false);
        d.reset(); // start at the amount, without the ramp
        return d;
    }

    std::vector<float> impulseResponse (Disperser& d, size_t length)
    {
        std::vector<float> out (length, 0.0f);
        for (size_t n = 0; n < length; ++n)
        {
            float l = n == 0 ? 1.0f : 0.0f, r = l;
            d.processSample (l, r);
            out[n] = l;
        }
        return out;
    }

    double groupDelaySeconds (const std::vector<float>& h, double f)
    {
        const double df = 1.0;
        const double p1 = std::arg (testsignal::dft (h, f - df, sr));
        const double p2 = std::arg (testsignal::dft (h, f + df, sr));
        double dp = p2 - p1;
        while (dp > 3.141592653589793) dp -= 2.0 * 3.141592653589793;
        while (dp < -3.141592653589793) dp += 2.0 * 3.141592653589793;
        return -dp / (2.0 * 3.141592653589793 * 2.0 * df);
    }
}

TEST (Disperser, MagnitudeIsFlatAtWholeStageCounts)
{
    // k/48 of the amount runs k full stages: an all-pass, scaled by the level compensation.
    for (int k : { 1, 12, 24, 48 })
    {
        const float amount = (float) k / 48.0f;
        auto d = makeSettled (amount, 1500.0f, 0.4f);
        const auto h = impulseResponse (d, 1 << 16);
        const double comp = std::pow (10.0, -4.2 * amount / 20.0);

        for (double f : { 50.0, 300.0, 1500.0, 4000.0, 12000.0 })
            EXPECT_NEAR (std::abs (testsignal::dft (h, f, sr)), comp, 2.0e-3 * comp)
                << "k " << k << " at " << f << " Hz";

        EXPECT_EQ (d.getStageCount(), k);
    }
}

TEST (Disperser, FullAmountRunsAllStagesWithLevelCompensation)
{
    auto d = makeSettled (1.0f, 1500.0f, 0.4f);
    float l = 0.0f, r = 0.0f;
    d.processSample (l, r);
    EXPECT_EQ (d.getStageCount(), 48);
    EXPECT_NEAR (d.getLevelCompensation(), 0.6166f, 1.0e-4f);
}

TEST (Disperser, FractionalAmountAddsOnePartialStage)
{
    struct Case { float amount; int stages; };
    for (auto c : { Case { 0.5f, 24 }, Case { 0.51f, 25 }, Case { 0.01f, 1 } })
    {
        auto d = makeSettled (c.amount, 1500.0f, 0.4f);
        float l = 0.0f, r = 0.0f;
        d.processSample (l, r);
        EXPECT_EQ (d.getStageCount(), c.stages) << c.amount;
    }
}

TEST (Disperser, GroupDelayPeaksAroundTheCentre)
{
    for (float centre : { 400.0f, 1500.0f, 5000.0f })
    {
        auto d = makeSettled (1.0f, centre, 0.0f); // narrow band, high Q
        const auto h = impulseResponse (d, 1 << 16);

        const double atCentre = groupDelaySeconds (h, centre);
        // 48 stages of Q 2.8 each delay their centre by 4Q / w.
        const double stagePeak = 4.0 * 2.8 / (2.0 * 3.141592653589793 * centre);
        EXPECT_GT (atCentre, 0.3 * 48.0 * stagePeak) << centre;
        EXPECT_LT (groupDelaySeconds (h, centre / 8.0), 0.25 * atCentre) << centre;
        EXPECT_LT (groupDelaySeconds (h, std::min (centre * 4.0, 20000.0)), 0.25 * atCentre) << centre;
    }
}

TEST (Disperser, BothChannelsRunTheSameChain)
{
    auto d = makeSettled (0.7f, 900.0f, 0.6f, 0.5f);
    testsignal::Noise noise;
    for (int n = 0; n < 4000; ++n)
    {
        const float x = noise.next (0.8f);
        float l = x, r = x;
        d.processSample (l, r);
        ASSERT_EQ (l, r);
    }
}

TEST (Disperser, AmountRampsLinearlyOver30ms)
{
    Disperser d;
    d.prepare (sr);
    d.setParameters (0.0f, 1500.0f, 0.4f, 0.0f, false);
    EXPECT_FALSE (d.isRunning());

    d.setParameters (1.0f, 1500.0f, 0.4f, 0.0f, false);
    EXPECT_TRUE (d.isRunning());

    float l = 0.0f, r = 0.0f;
    for (int n = 0; n < 720; ++n)
        d.processSample (l, r);
    EXPECT_NEAR (d.getLevelCompensation(), std::pow (10.0f, -2.1f / 20.0f), 1.0e-4f);

    for (int n = 720; n < 1440; ++n)
        d.processSample (l, r);
    EXPECT_EQ (d.getLevelCompensation(), std::pow (10.0f, -4.2f / 20.0f));

    // Down to 0: the chain stops once the ramp has arrived.
    d.setParameters (0.0f, 1500.0f, 0.4f, 0.0f, false);
    for (int n = 0; n < 1439; ++n)
        d.processSample (l, r);
    EXPECT_TRUE (d.isRunning());
    d.processSample (l, r);
    EXPECT_FALSE (d.isRunning());
}

TEST (Disperser, ZapAndExtremesStayFiniteAndAllPass)
{
    // A loud signal pushes the band four octaves up; the stages stay below
    // 0.49 x the sample rate, so the chain stays stable.
    auto d = makeSettled (1.0f, 18500.0f, 1.0f, 1.0f);
    testsignal::Noise noise;
    double inEnergy = 0.0, outEnergy = 0.0;
    for (int n = 0; n < 48000; ++n)
    {
        const float x = noise.next (1.0f);
        float l = x, r = -x;
        d.processSample (l, r);
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r));
        inEnergy += (double) x * x;
        outEnergy += (double) l * l;
    }
    // Moving coefficients make it only roughly all-pass.
    EXPECT_NEAR (outEnergy / inEnergy, std::pow (10.0, -8.4 / 20.0), 0.2);
}

TEST (Disperser, AmountJumpsGlideWithoutSteps)
{
    // Amount jumps between 0 and 1 (every `hold` sub-blocks) under a 220 Hz
    // sine: the chain's output moves from sample to sample no more than three
    // times the sine does. (A chain that stopped at 0 restarts from the states
    // it left, which ring a little when the band sits on the tone itself, so
    // that case jumps once.)
    struct Case { float freq, spread; int hold; };
    for (auto c : { Case { 1500.0f, 0.4f, 75 }, Case { 5000.0f, 1.0f, 75 }, Case { 400.0f, 0.0f, 40 }, Case { 220.0f, 0.0f, 600 } })
    {
        Disperser d;
        d.prepare (sr);
        double dryStep = 0.0, wetStep = 0.0;
        float prevDry = 0.0f, prevWet = 0.0f;
        for (int block = 0; block < 600; ++block)
        {
            d.setParameters ((block / c.hold) % 2 == 0 ? 1.0f : 0.0f, c.freq, c.spread, 0.0f, false);
            for (int i = 0; i < 64; ++i)
            {
                const auto n = (double) (block * 64 + i);
                const auto x = (float) (0.5 * std::sin (2.0 * 3.141592653589793 * 220.0 * n / sr));
                float l = x, r = x;
                if (d.isRunning())
                    d.processSample (l, r);
                dryStep = std::max (dryStep, (double) std::abs (x - prevDry));
                wetStep = std::max (wetStep, (double) std::abs (l - prevWet));
                prevDry = x;
                prevWet = l;
            }
        }
        EXPECT_LT (wetStep, 3.0 * dryStep) << c.freq;
    }
}

TEST (Disperser, JoiningStagesFollowASettledChain)
{
    // Noise through a chain held at amount 0.1 for half a second, then ramped
    // to 1 over 30 ms: the stages that join bring no ring of their own, low in
    // the range as at 1.5 kHz. Measured against a chain whose every stage has
    // always run, over the ramp and the 50 ms after it.
    struct Case { float freq, spread; };
    for (auto c : { Case { 70.0f, 0.0f }, Case { 120.0f, 0.0f }, Case { 200.0f, 0.0f }, Case { 70.0f, 0.4f },
                    Case { 200.0f, 1.0f }, Case { 1500.0f, 0.0f }, Case { 1500.0f, 0.4f }, Case { 6000.0f, 1.0f } })
    {
        Disperser chain;
        reference::Disperser settled;
        chain.prepare (sr);
        settled.prepare (sr);
        settled.allStagesWarm = true;
        testsignal::Noise noise (3u);

        const int rampBlock = (int) (0.5 * sr) / 64, endBlock = rampBlock + (int) (0.08 * sr) / 64;
        double error = 0.0, power = 0.0;
        for (int block = 0; block < endBlock; ++block)
        {
            const float amount = block < rampBlock ? 0.1f : 1.0f;
            chain.setParameters (amount, c.freq, c.spread, 0.0f, false);
            settled.setParameters (amount, c.freq, c.spread, 0.0f);
            for (int i = 0; i < 64; ++i)
            {
                float l = noise.next (0.5f), r = noise.next (0.5f);
                float sl = l, sr2 = r;
                chain.processSample (l, r);
                settled.processSample (sl, sr2);
                if (block >= rampBlock)
                {
                    error += (double) (l - sl) * (l - sl) + (double) (r - sr2) * (r - sr2);
                    power += (double) sl * sl + (double) sr2 * sr2;
                }
            }
        }
        const double db = 10.0 * std::log10 (error / power);
        EXPECT_LT (db, -90.0) << c.freq << " Hz, spread " << c.spread;
    }
}

TEST (Disperser, TangentsRoundLikeTheLibrary)
{
    // The stages' tangents skip the library call; on every instruction set
    // they round to the same float as std::tan, from 5 Hz to 0.49 x the rate.
    for (auto level : { SimdLevel::sse2, SimdLevel::avx2, SimdLevel::avx512 })
    {
        if (! isSimdLevelSupported (level))
            continue;
        const auto tangents = disperserKernels (level).tangents;
        for (double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        {
            constexpr int count = 1 << 14;
            std::vector<double> x (count), got (count);
            testsignal::Noise noise ((uint32_t) rate);
            const double lowest = 3.141592653589793 * 5.0 / rate, highest = 3.141592653589793 * 0.49;
            for (int i = 0; i < count; ++i)
                x[(size_t) i] = lowest + (highest - lowest) * (i < 64 ? (double) i / 63.0 : (double) noise.uniform (0.0f, 1.0f));
            tangents (x.data(), got.data(), count);
            for (int i = 0; i < count; ++i)
                ASSERT_EQ ((float) got[(size_t) i], (float) std::tan (x[(size_t) i])) << "argument " << x[(size_t) i] << " level " << (int) level;
        }
    }
}

TEST (Disperser, TheHostsBlockSizesLeaveTheOutputAlone)
{
    // Loud and quiet bursts move the envelope and so the zapped band; the
    // amount jumps now and then and glides. However the host splits its
    // blocks (whole 64s, single samples, odd sizes), the same bits come out.
    struct Case { float freq, spread, zap; };
    for (auto c : { Case { 1500.0f, 0.4f, 1.0f }, Case { 300.0f, 0.0f, 0.5f }, Case { 8000.0f, 1.0f, 0.0f } })
    {
        std::vector<std::vector<float>> outputs;
        for (const std::vector<int>& sizes : { std::vector<int> { 64 }, std::vector<int> { 1 }, std::vector<int> { 29, 64, 7, 16, 50, 3 } })
        {
            Disperser d;
            d.prepare (sr);
            testsignal::Noise noise (5u);
            std::vector<float> left (48000), right (48000);
            for (size_t n = 0; n < left.size(); ++n)
            {
                const float loud = (n / 3000) % 3 == 2 ? 0.02f : 0.6f;
                left[n] = noise.next (loud);
                right[n] = noise.next (loud);
            }
            constexpr size_t hold = 4800; // one setting for each stretch
            for (size_t start = 0, k = 0; start < left.size(); start += hold)
            {
                d.setParameters ((start / hold) % 3 == 1 ? 0.35f : 1.0f, c.freq, c.spread, c.zap, false);
                for (size_t offset = start; offset < start + hold; ++k)
                {
                    const auto n = std::min ((size_t) sizes[k % sizes.size()], start + hold - offset);
                    d.process (left.data() + offset, right.data() + offset, (int) n);
                    offset += n;
                }
            }
            left.insert (left.end(), right.begin(), right.end());
            outputs.push_back (left);
        }
        for (size_t s = 1; s < outputs.size(); ++s)
            EXPECT_EQ (0, std::memcmp (outputs[s].data(), outputs[0].data(), outputs[0].size() * sizeof (float)))
                << c.freq << " Hz, split " << s;
    }
}
