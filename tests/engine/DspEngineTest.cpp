#include "engine/DspEngine.h"
#include "MaximumLoad.h"
#include "SignalAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
    constexpr double sr = 48000.0;

    struct Stereo
    {
        std::vector<float> left, right;
    };

    Stereo noise (size_t length, float amplitude, uint32_t seed = 7u)
    {
        testsignal::Noise gen (seed);
        Stereo s { std::vector<float> (length), std::vector<float> (length) };
        for (size_t n = 0; n < length; ++n)
        {
            s.left[n] = gen.next (amplitude);
            s.right[n] = gen.next (amplitude);
        }
        return s;
    }

    Stereo sine (size_t length, float amplitude, double freq)
    {
        Stereo s { std::vector<float> (length), std::vector<float> (length) };
        for (size_t n = 0; n < length; ++n)
            s.left[n] = s.right[n] = amplitude * (float) std::sin (2.0 * 3.141592653589793 * freq * (double) n / sr);
        return s;
    }

    std::unique_ptr<DspEngine> preparedEngine (double rate = sr)
    {
        auto e = std::make_unique<DspEngine>();
        e->prepare (rate);
        return e;
    }

    // Runs `io` in place in sub-blocks of `block` samples; `settingsAt` may change
    // the parameters by the sample offset of each sub-block.
    void run (DspEngine& engine, Stereo& io, BlockParameters p,
              const std::function<void (size_t, BlockParameters&)>& settingsAt = {}, int block = 64)
    {
        for (size_t offset = 0; offset < io.left.size(); offset += (size_t) block)
        {
            const int n = (int) std::min<size_t> ((size_t) block, io.left.size() - offset);
            if (settingsAt)
                settingsAt (offset, p);
            engine.process (io.left.data() + offset, io.right.data() + offset, n, p);
        }
    }
}

TEST (DspEngine, ProcessBeforePreparePassesAudioThrough)
{
    DspEngine engine;
    auto io = noise (64, 0.5f);
    const auto before = io;
    engine.process (io.left.data(), io.right.data(), 64, BlockParameters {});
    EXPECT_EQ (io.left, before.left);
    EXPECT_EQ (io.right, before.right);
}

TEST (DspEngine, PassesAudioBitExactWhenCombsAreOffOrDry)
{
    struct Case { const char* name; std::array<bool, 3> on; float mix; };
    for (auto c : { Case { "all off", { false, false, false }, 0.5f },
                    Case { "comb 1 dry", { true, false, false }, 0.0f },
                    Case { "all dry", { true, true, true }, 0.0f } })
    {
        auto engine = preparedEngine();
        BlockParameters p;
        p.on = c.on;
        for (auto& s : p.combs)
            s.mix = c.mix;

        auto io = noise (24000, 0.9f);
        const auto input = io;
        run (*engine, io, p);
        EXPECT_EQ (io.left, input.left) << c.name;
        EXPECT_EQ (io.right, input.right) << c.name;
    }
}

TEST (DspEngine, SilenceInGivesZerosOut)
{
    for (const auto& p : { BlockParameters {}, maximumLoad() })
    {
        auto engine = preparedEngine();
        Stereo io { std::vector<float> (48000, 0.0f), std::vector<float> (48000, 0.0f) };
        run (*engine, io, p);
        EXPECT_EQ (testsignal::peak (io.left, 0, io.left.size()), 0.0f);
        EXPECT_EQ (testsignal::peak (io.right, 0, io.right.size()), 0.0f);
    }
}

TEST (DspEngine, SameInputSettingsAndPartitionGiveTheSameOutput)
{
    const auto input = noise (30000, 0.7f);
    auto partitioned = [&input]
    {
        auto engine = preparedEngine();
        auto io = input;
        auto p = maximumLoad();
        const int sizes[] = { 64, 17, 1, 64, 40, 63 };
        size_t offset = 0;
        for (int k = 0; offset < io.left.size(); ++k)
        {
            const int n = (int) std::min<size_t> ((size_t) sizes[k % 6], io.left.size() - offset);
            p.combs[0].freq = 110.0f + (float) (k % 50); // settings moving between sub-blocks
            engine->process (io.left.data() + offset, io.right.data() + offset, n, p);
            offset += (size_t) n;
        }
        return io;
    };

    const auto a = partitioned();
    const auto b = partitioned();
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
}

TEST (DspEngine, MonoBusSeesTheLeftChannelTwice)
{
    const auto input = noise (9600, 0.5f);

    auto stereoEngine = preparedEngine();
    Stereo stereo { input.left, input.left };
    run (*stereoEngine, stereo, BlockParameters {});

    auto monoEngine = preparedEngine();
    auto mono = input.left;
    for (size_t offset = 0; offset < mono.size(); offset += 64)
        monoEngine->process (mono.data() + offset, nullptr, 64, BlockParameters {});

    EXPECT_EQ (mono, stereo.left);
}

TEST (DspEngine, SwitchedCombFadesInAndOutOver20ms)
{
    // Comb 2 alone (comb 1 off). Switched on at `at`, it starts cleared, like an
    // engine that had it on from the first sample of the same input; the output
    // is the input plus the fade gain times that comb's contribution.
    const size_t at = 64 * 40, length = at + 24000;
    const auto input = noise (length, 0.3f);

    BlockParameters on;
    on.on = { false, true, false };
    BlockParameters off;
    off.on = { false, false, false };

    auto reference = preparedEngine();
    Stereo ref { std::vector<float> (input.left.begin() + (long) at, input.left.end()),
                 std::vector<float> (input.right.begin() + (long) at, input.right.end()) };
    run (*reference, ref, on);

    const float c = (float) (1.0 - std::exp (-1.0 / (0.02 * sr)));

    // Fade in.
    {
        auto engine = preparedEngine();
        auto io = input;
        run (*engine, io, off, [&] (size_t offset, BlockParameters& p) { p = offset < at ? off : on; });

        EXPECT_EQ (std::vector<float> (io.left.begin(), io.left.begin() + (long) at),
                   std::vector<float> (input.left.begin(), input.left.begin() + (long) at));

        float g = 0.0f;
        for (size_t i = 0; i < length - at; ++i)
        {
            g += (1.0f - g) * c;
            if (std::abs (1.0f - g) < 0.0001f)
                g = 1.0f;
            const float dry = input.left[at + i];
            ASSERT_NEAR (io.left[at + i], dry + g * (ref.left[i] - dry), 1.0e-5f) << i;
        }
        // 63 % after 20 ms, complete after about 184 ms
        EXPECT_EQ (io.left[length - 1], ref.left[length - at - 1]);
    }

    // Fade out: from the reference's state back to the plain input.
    {
        auto engine = preparedEngine();
        Stereo io { ref.left, ref.right };
        Stereo in { std::vector<float> (input.left.begin() + (long) at, input.left.end()),
                    std::vector<float> (input.right.begin() + (long) at, input.right.end()) };
        io = in;
        const size_t switchOff = 64 * 100;
        run (*engine, io, on, [&] (size_t offset, BlockParameters& p) { p = offset < switchOff ? on : off; });

        float g = 1.0f;
        for (size_t i = switchOff; i < in.left.size(); ++i)
        {
            g += (0.0f - g) * c;
            if (std::abs (g) < 0.0001f)
                g = 0.0f;
            ASSERT_NEAR (io.left[i], in.left[i] + g * (ref.left[i] - in.left[i]), 1.0e-5f) << i;
        }
        EXPECT_EQ (io.left.back(), in.left.back());
    }
}

TEST (DspEngine, ClipperCurves)
{
    struct Case { int mode; float x; float y; };
    const Case cases[] = {
        { 0, 0.3f, 0.3f }, { 0, -5.0f, -5.0f }, { 7, 2.0f, 2.0f },
        { 1, 0.001f, 0.00141f }, { 1, 10.0f, 1.0f }, { 1, -10.0f, -1.0f },
        { 2, 0.1f, 0.2f - 0.14814815f * 0.008f }, { 2, 1.0f, 1.0f }, { 2, -3.0f, -1.0f },
        { 3, 0.1f, 0.28f }, { 3, 1.0f, 0.97f }, { 3, -1.0f, -0.97f }, { 3, 0.3f, 0.84f },
    };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (clipShape (c.mode, c.x), c.y, 2.0e-5f) << "mode " << c.mode << " x " << c.x;
    }

    // Odd and never above the peak.
    for (int mode = 1; mode <= 3; ++mode)
        for (float x = -4.0f; x <= 4.0f; x += 0.01f)
        {
            EXPECT_EQ (clipShape (mode, -x), -clipShape (mode, x));
            EXPECT_LE (std::abs (clipShape (mode, x)), 1.000001f);
        }
}

TEST (DspEngine, ClipModeChangeCrossfadesOver20ms)
{
    auto engine = preparedEngine();
    BlockParameters p;
    p.on = { false, false, false };

    const size_t toHard = 2048, toMid = toHard + 320, length = toMid + 2048;
    Stereo io { std::vector<float> (length, 0.5f), std::vector<float> (length, -0.5f) };
    run (*engine, io, p, [&] (size_t offset, BlockParameters& q) { q.clip = offset < toHard ? 1 : (offset < toMid ? 3 : 2); });

    const float soft = clipShape (1, 0.5f), hard = clipShape (3, 0.5f), mid = clipShape (2, 0.5f);
    const float step = (float) (1.0 / (0.02 * sr));

    EXPECT_NEAR (io.left[toHard - 1], soft, 1.0e-6f);

    float fade = 0.0f;
    for (size_t i = toHard; i < toMid; ++i)
    {
        fade = std::min (fade + step, 1.0f);
        ASSERT_NEAR (io.left[i], soft + (hard - soft) * fade, 1.0e-6f) << i;
        ASSERT_NEAR (io.right[i], -io.left[i], 1.0e-6f);
    }

    // A change during a fade starts again from the mode that was fading in.
    fade = 0.0f;
    for (size_t i = toMid; i < length; ++i)
    {
        fade = std::min (fade + step, 1.0f);
        ASSERT_NEAR (io.left[i], hard + (mid - hard) * fade, 1.0e-6f) << i;
    }
    EXPECT_EQ (io.left[toMid + 960], mid);
}

TEST (DspEngine, ClipCrossfadeTreatsBothChannelsAlike)
{
    // The same signal on both sides must leave both sides equal, also on the
    // last sample of each mode crossfade.
    auto engine = preparedEngine();
    BlockParameters p;
    p.on = { false, false, false };

    auto io = noise (40 * 1024, 4.0f, 21u);
    io.right = io.left;
    run (*engine, io, p, [] (size_t offset, BlockParameters& q) { q.clip = (int) ((offset / 1024) * 7 % 4); });

    for (size_t i = 0; i < io.left.size(); ++i)
        ASSERT_EQ (io.left[i], io.right[i]) << i;
}

TEST (DspEngine, OutputLevelGlidesExceptOnTheFirstBlock)
{
    auto engine = preparedEngine();
    BlockParameters p;
    p.on = { false, false, false };
    p.output = -24.0f;

    Stereo io { std::vector<float> (9600, 1.0f), std::vector<float> (9600, 1.0f) };
    run (*engine, io, p, [] (size_t offset, BlockParameters& q) { q.output = offset < 1920 ? -24.0f : 0.0f; });

    const float g = std::pow (10.0f, -24.0f / 20.0f);
    EXPECT_NEAR (io.left[0], g, 1.0e-6f);
    EXPECT_NEAR (io.left[1919], g, 1.0e-6f);
    // 35 ms after the change: 63 % of the way.
    EXPECT_NEAR (io.left[1920 + 1679], g + (1.0f - g) * (1.0f - std::exp (-1.0f)), 2.0e-3f);
}

TEST (DspEngine, AutoGainSettles)
{
    struct Case { const char* name; float voicing; bool compareWithOff; double expected; };
    for (auto c : { Case { "matches the input level", 1.0f, false, 1.0 },
                    Case { "held at +12 dB", 0.02f, true, 4.0 } })
    {
        auto measure = [&c] (bool autogain)
        {
            auto engine = preparedEngine();
            BlockParameters p;
            p.autogain = autogain;
            p.combs[0].mix = 1.0f;
            p.combs[0].voicing.fill (c.voicing);
            auto io = sine ((size_t) (6.0 * sr), 0.05f, 220.0);
            const auto input = io;
            run (*engine, io, p);
            const size_t from = (size_t) (5.0 * sr);
            return testsignal::rms (io.left, from, io.left.size()) / testsignal::rms (input.left, from, input.left.size());
        };

        const double ratio = c.compareWithOff ? measure (true) / measure (false) : measure (true);
        EXPECT_NEAR (ratio, c.expected, 0.1 * c.expected) << c.name;
    }
}

TEST (DspEngine, TailGateClosesAfterTheTailTimeAndReopens)
{
    BlockParameters p;
    p.tail = 1.0f;

    const size_t burst = 24000, silence = 48000 * 2, again = 2048;
    auto io = noise (burst + silence + again, 0.5f);
    std::fill (io.left.begin() + (long) burst, io.left.begin() + (long) (burst + silence), 0.0f);
    std::fill (io.right.begin() + (long) burst, io.right.begin() + (long) (burst + silence), 0.0f);
    const Stereo input = io;

    auto engine = preparedEngine();
    run (*engine, io, p);

    // Ring continues for the tail time, then falls to 0 within 50 ms (plus one sub-block).
    size_t lastSound = 0;
    for (size_t n = 0; n < burst + silence; ++n)
        if (io.left[n] != 0.0f)
            lastSound = n;
    EXPECT_GT (lastSound, burst + 48000 + 2300);
    EXPECT_LT (lastSound, burst + 48000 + 2400 + 128);
    EXPECT_GT (testsignal::peak (io.left, burst + 47000, burst + 48000), 0.0f);

    // Reopened at full gain on cleared combs: the same as a fresh engine.
    auto fresh = preparedEngine();
    Stereo restart { std::vector<float> (input.left.end() - (long) again, input.left.end()),
                     std::vector<float> (input.right.end() - (long) again, input.right.end()) };
    run (*fresh, restart, p);
    EXPECT_EQ (std::vector<float> (io.left.end() - (long) again, io.left.end()), restart.left);

    // With the gate closed, quiet input stays gated while the tail is set; tail OFF reopens it.
    for (float tail : { 1.0f, 0.0f })
    {
        auto e = preparedEngine();
        auto closing = noise (4800, 0.5f);
        closing.left.resize (4800 + 48000 * 2, 0.0f);
        closing.right.resize (4800 + 48000 * 2, 0.0f);
        run (*e, closing, p);

        Stereo quiet { std::vector<float> (4800, 0.0005f), std::vector<float> (4800, 0.0005f) };
        auto q = p;
        q.tail = tail;
        run (*e, quiet, q);
        if (tail > 0.0f)
            EXPECT_EQ (testsignal::peak (quiet.left, 0, 4800), 0.0f);
        else
            EXPECT_GT (testsignal::peak (quiet.left, 0, 4800), 1.0e-4f);
    }
}

TEST (DspEngine, TailGateRampsLinearlyBothWays)
{
    // Quiet input (below 0.001 counts as silence) through an engine with every
    // comb off shows the gate's gain directly.
    BlockParameters p;
    p.on = { false, false, false };
    p.tail = 1.0f;

    const float level = 0.0005f;
    const size_t rampStart = 48000 - 64, switchOff = rampStart + 64 * 19, length = switchOff + 4800;
    Stereo io { std::vector<float> (length, level), std::vector<float> (length, level) };

    auto engine = preparedEngine();
    run (*engine, io, p, [&] (size_t offset, BlockParameters& q) { q.tail = offset < switchOff ? 1.0f : 0.0f; });

    const float step = (float) (1.0 / (0.05 * sr));
    EXPECT_EQ (io.left[rampStart - 1], level);
    EXPECT_NEAR (io.left[rampStart] / level, 1.0f - step, 1.0e-5f);

    // Turning the tail off mid-way lets the gain climb back over 50 ms, without a jump.
    const float atSwitch = io.left[switchOff - 1] / level;
    EXPECT_NEAR (atSwitch, 1.0f - step * (float) (switchOff - rampStart), 1.0e-4f);
    EXPECT_NEAR (io.left[switchOff] / level, atSwitch + step, 1.0e-4f);
    EXPECT_NEAR (io.left[switchOff + 600] / level, atSwitch + 601.0f * step, 1.0e-3f);
    EXPECT_EQ (io.left[length - 1], level);
}

TEST (DspEngine, MovingTheDisperserFromPreToPostCrossfades)
{
    // With a dry comb the two chains meet back to back: once the 30 ms ramps are
    // done only the POST chain runs, as in an engine that had it there all along.
    BlockParameters pre;
    pre.combs[0].mix = 0.0f;
    pre.dispersers[0].amount = 1.0f;
    auto post = pre;
    post.dispersers[0].post = true;

    const size_t at = 9600, length = 48000;
    const auto input = sine (length, 0.5f, 300.0);

    auto moved = preparedEngine();
    auto io = input;
    run (*moved, io, pre, [&] (size_t offset, BlockParameters& q) { q = offset < at ? pre : post; });

    auto reference = preparedEngine();
    auto ref = input;
    run (*reference, ref, post);

    // While the ramps run the PRE chain still shapes the sound.
    float midwayDifference = 0.0f;
    for (size_t n = at + 480; n < at + 960; ++n)
        midwayDifference = std::max (midwayDifference, std::abs (io.left[n] - ref.left[n]));
    EXPECT_GT (midwayDifference, 0.01f);

    for (size_t n = length - 4800; n < length; ++n)
        ASSERT_NEAR (io.left[n], ref.left[n], 1.0e-4f) << n;
}

TEST (DspEngine, RandomCornerSettingsStayFiniteAndBounded)
{
    testsignal::Noise rng (2024u);
    auto pick = [&rng] (std::initializer_list<float> values)
    {
        return *(values.begin() + (long) (rng.nextInt() % values.size()));
    };

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto engine = preparedEngine (rate);

        for (int round = 0; round < 100; ++round)
        {
            BlockParameters p;
            for (size_t c = 0; c < 3; ++c)
            {
                auto& s = p.combs[c];
                s.freq = pick ({ 20.0f, 55.0f, 440.0f, 5000.0f, 20000.0f });
                s.feedback = pick ({ -0.99f, -0.5f, 0.0f, 0.85f, 0.99f });
                s.damping = pick ({ 0.0f, 0.3f, 1.0f });
                s.density = (int32_t) pick ({ 1.0f, 2.0f, 5.0f, 16.0f });
                s.spread = pick ({ 0.0f, 0.5f, 1.0f });
                s.stereo = pick ({ 0.0f, 1.0f });
                s.drift = pick ({ 0.0f, 1.0f });
                s.mix = pick ({ 0.0f, 0.5f, 1.0f });
                s.genome = (int32_t) (1 + rng.nextInt() % 99999);
                s.stretch = pick ({ 1.0f, 32.0f });
                s.coupling = pick ({ 0.0f, 0.7f });
                s.drive = pick ({ 0.0f, 1.0f });
                s.disperse = pick ({ -0.9f, 0.0f, 0.9f });
                s.loopHp = pick ({ 0.0f, 1.0f });
                s.bend = pick ({ -1.0f, 0.0f, 1.0f });
                s.shift = pick ({ -1.0f, 0.0f, 1.0f });
                s.crush = pick ({ 0.0f, 1.0f });
                s.duck = pick ({ 0.0f, 1.0f });
                s.tilt = pick ({ -1.0f, 0.0f, 1.0f });
                s.fastParams = rng.nextInt() % 2 == 0;
                s.fastDelay = rng.nextInt() % 2 == 0;
                for (auto& v : s.voicing)
                    v = pick ({ 0.0f, 0.5f, 1.0f, 1.0f });
                p.on[c] = rng.nextInt() % 3 != 0;
                p.dispersers[c] = { pick ({ 0.0f, 0.5f, 1.0f }), pick ({ 70.0f, 18500.0f }),
                                    pick ({ 0.0f, 1.0f }), pick ({ 0.0f, 1.0f }), rng.nextInt() % 2 == 0 };
            }
            p.output = pick ({ -24.0f, 0.0f, 12.0f });
            p.clip = (int32_t) pick ({ 0.0f, 1.0f, 2.0f, 3.0f });
            p.autogain = rng.nextInt() % 2 == 0;
            p.tail = pick ({ 0.0f, 1.0f, 4.0f });

            auto io = noise (2048, 4.0f, (uint32_t) round);
            run (*engine, io, p);

            // Each comb adds at most its saturated wet of +-2; output level and auto
            // gain raise that by up to 16 times. Any clipper holds it to +-1 once
            // its 20 ms crossfade from the previous mode is over.
            const auto fadeEnd = (size_t) (0.02 * rate) + 1;
            for (size_t n = 0; n < io.left.size(); ++n)
            {
                const float bound = (p.clip == 0 || n < fadeEnd) ? 1000.0f : 1.000001f;
                ASSERT_TRUE (std::isfinite (io.left[n]) && std::isfinite (io.right[n])) << rate << " round " << round;
                ASSERT_LE (std::abs (io.left[n]), bound) << rate << " round " << round;
                ASSERT_LE (std::abs (io.right[n]), bound) << rate << " round " << round;
            }

            if (round % 10 == 9)
                engine->clear();
        }
    }
}

#if defined(__linux__)
#include <fstream>
#endif

TEST (DspEngine, MemoryFollowsTheSampleRate)
{
#if defined(__linux__)
    // What the process holds in memory, as the system counts it.
    auto residentBytes = []
    {
        std::ifstream statm ("/proc/self/statm");
        double total = 0.0, resident = 0.0;
        statm >> total >> resident;
        return resident * 4096.0;
    };

    auto bytesHeldAfter = [&] (std::initializer_list<double> rates)
    {
        const double before = residentBytes();
        auto engine = std::make_unique<DspEngine>();
        for (const double rate : rates)
            engine->prepare (rate);
        return residentBytes() - before;
    };

    const double fresh48 = bytesHeldAfter ({ 48000.0 });
    const double fresh192 = bytesHeldAfter ({ 192000.0 });
    EXPECT_GT (fresh48, 20.0e6); // the lines are what the engine holds
    EXPECT_GT (fresh192, 3.0 * fresh48);
    EXPECT_LE (bytesHeldAfter ({ 192000.0, 48000.0 }), 1.1 * fresh48);
    EXPECT_LE (bytesHeldAfter ({ 48000.0, 96000.0, 44100.0, 192000.0 }), 1.1 * fresh192);
#else
    GTEST_SKIP() << "reads the resident size from /proc";
#endif
}

#if defined(__linux__)
#include <sys/resource.h>
#include <thread>

namespace
{
    long pageFaultsOfThisThread()
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return usage.ru_minflt + usage.ru_majflt;
    }

    // The audio thread's stack is the host's: in place before the count starts.
    __attribute__ ((noinline)) void writeStack()
    {
        volatile char pad[256 * 1024];
        for (size_t at = 0; at < sizeof (pad); at += 4096)
            pad[at] = 0;
    }

    // Page faults a thread of its own takes while it runs `seconds` of stereo
    // noise through `engine` in 64-sample blocks, as a host's audio thread.
    long pageFaultsOfAudioThread (DspEngine& engine, double rate, double seconds, const BlockParameters& p)
    {
        const auto input = noise (64, 0.25f);
        long faults = -1;
        std::thread audio ([&]
        {
            writeStack();
            float left[64], right[64];
            const long before = pageFaultsOfThisThread();
            for (int b = 0; b < (int) (seconds * rate / 64.0); ++b)
            {
                std::copy (input.left.begin(), input.left.end(), left);
                std::copy (input.right.begin(), input.right.end(), right);
                engine.process (left, right, 64, p);
            }
            faults = pageFaultsOfThisThread() - before;
        });
        audio.join();
        return faults;
    }
}
#endif

// Every page the blocks touch is written in prepare, on the preparing thread: in
// the first three seconds the voices write through their whole lines, and the
// audio thread waits for no page. A fresh engine, a re-prepare at the same rate
// that keeps its lines, and a rate change that maps new ones.
TEST (DspEngine, AudioThreadTakesNoPageFaultAfterPrepare)
{
#if defined(__linux__)
    const BlockParameters p = maximumLoad();

    // The program's code and constant tables come in with its first run, once
    // per process; only what prepare provides is counted below.
    pageFaultsOfAudioThread (*preparedEngine (48000.0), 48000.0, 3.0, p);

    struct Case
    {
        const char* what;
        std::vector<double> rates; // prepared in turn, three seconds played after each but the last
    };
    const Case cases[] {
        { "fresh at 48 kHz", { 48000.0 } },
        { "fresh at 192 kHz", { 192000.0 } },
        { "48 kHz again", { 48000.0, 48000.0 } },
        { "192 kHz, then 48 kHz", { 192000.0, 48000.0 } },
    };
    for (const auto& c : cases)
    {
        auto engine = std::make_unique<DspEngine>();
        for (size_t i = 0; i + 1 < c.rates.size(); ++i)
        {
            engine->prepare (c.rates[i]);
            pageFaultsOfAudioThread (*engine, c.rates[i], 3.0, p);
        }
        const double rate = c.rates.back();
        engine->prepare (rate);
        EXPECT_EQ (pageFaultsOfAudioThread (*engine, rate, 3.0, p), 0) << c.what;
    }
#else
    GTEST_SKIP() << "counts the thread's page faults through getrusage";
#endif
}
