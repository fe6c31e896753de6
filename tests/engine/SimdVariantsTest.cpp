// Each vector instruction set the processor has runs the whole engine on the
// same input and settings; the outputs must agree bit for bit.

#include "engine/DspEngine.h"
#include "engine/SimdLevel.h"
#include "MaximumLoad.h"
#include "SignalAnalysis.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // Both output channels of one run. The engine writes its result over the input buffers, so
    // these hold the processed signal once runEngine returns.
    struct Run
    {
        std::vector<float> left, right;
    };

    // Builds 0.75 s of stereo noise from a fixed seed and feeds it through a fresh engine in
    // blocks of irregular size. The noise and the block sizes depend only on the rate, so every
    // level sees identical input and block boundaries. `at` receives each block's start sample and
    // fills that block's parameters.
    Run runEngine (SimdLevel level, double rate, const std::function<void (size_t, BlockParameters&)>& at)
    {
        const size_t length = (size_t) (0.75 * rate);
        Run io { std::vector<float> (length), std::vector<float> (length) };
        testsignal::Noise noise (31u);
        for (size_t n = 0; n < length; ++n)
        {
            // Every third 4000-sample stretch is silent: samples 8000 to 11999 are zero, then
            // 20000 to 23999, and so on.
            const float loud = (n / 4000) % 3 == 2 ? 0.0f : 0.6f; // bursts, so envelopes and zap move
            io.left[n] = noise.next (loud);
            io.right[n] = noise.next (loud);
        }

        auto engine = std::make_unique<DspEngine>();
        engine->prepare (rate, level);
        // Lengths such as 1, 7 and 29 put block edges at uneven positions, and the cycle of seven
        // repeats until the input runs out.
        const int sizes[] = { 64, 29, 1, 64, 50, 7, 64 };
        size_t offset = 0;
        for (int k = 0; offset < length; ++k)
        {
            // Only the final block is cut short. At 48 kHz the length is 36000, and the last block
            // takes whatever remains.
            const int n = (int) std::min<size_t> ((size_t) sizes[k % 7], length - offset);
            BlockParameters p;
            // Each block starts from default parameters, so a case's callback sets only what
            // differs.
            at (offset, p);
            engine->process (io.left.data() + offset, io.right.data() + offset, n, p);
            offset += (size_t) n;
        }
        return io;
    }

    bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
    {
        // memcmp compares raw bit patterns, so 0.0 against -0.0 or two different NaN bit patterns
        // count as a mismatch, where == would judge them differently.
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    }
}

TEST (SimdVariants, EveryInstructionSetGivesTheSameBits)
{
    struct Case
    {
        std::string name;
        double rate;
        std::function<void (size_t, BlockParameters&)> at;
    };

    const std::vector<Case> cases {
        { "default", 48000.0, [] (size_t, BlockParameters&) {} },
        { "everything", 48000.0, [] (size_t, BlockParameters& p) { p = maximumLoad(); } },
        { "movingDensityAndDispersers", 44100.0, [] (size_t o, BlockParameters& p) {
              p.on = { true, true, o > 9000 };
              // Density climbs by one every 3000 samples and wraps after 16. At o = 7000 it is 1 +
              // 2 = 3.
              p.combs[0].density = 1 + (int) (o / 3000) % 16;
              p.combs[1].density = 6;
              p.combs[1].spread = 0.9f;
              p.combs[1].feedback = -0.9f;
              p.dispersers[0] = { (o / 5000) % 2 == 0 ? 0.8f : 0.1f, 300.0f, 0.0f, 0.5f, false };
              p.dispersers[1] = { 0.55f, 5000.0f, 1.0f, 1.0f, o > 20000 };
              p.dispersers[2] = { (o / 7000) % 2 == 0 ? 1.0f : 0.0f, 900.0f, 0.4f, 0.0f, true }; } },
        { "rate96k", 96000.0, [] (size_t o, BlockParameters& p) {
              p.on = { true, false, true };
              p.combs[0].density = 11;
              p.combs[0].shift = -0.6f;
              p.combs[2].crush = 0.5f;
              p.combs[2].coupling = 0.8f;
              p.dispersers[2] = { o > 30000 ? 0.0f : 0.7f, 12000.0f, 0.6f, 0.8f, false }; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // SSE2 is the reference and runs on every machine.
        const auto base = runEngine (SimdLevel::sse2, c.rate, c.at);
        // Guards against an engine that outputs near silence, since matching bits of silence would
        // prove little.
        ASSERT_GT (testsignal::peak (base.left, 0, base.left.size()), 0.01f);

        for (auto level : { SimdLevel::avx2, SimdLevel::avx512 })
        {
            // Unsupported levels are skipped, so a processor with none of them checks only the
            // reference's level.
            if (! isSimdLevelSupported (level))
                continue;
            const auto wide = runEngine (level, c.rate, c.at);
            EXPECT_TRUE (sameBits (wide.left, base.left)) << "level " << (int) level;
            EXPECT_TRUE (sameBits (wide.right, base.right)) << "level " << (int) level;
        }
    }
}
