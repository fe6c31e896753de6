// The vectorised comb bank and disperser against plain one-voice-at-a-time
// models of the same rules: any reordering that changes more than rounding
// shows up here.

#include "engine/CombBank.h"
#include "engine/Disperser.h"
#include "engine/DspEngine.h"
#include "engine/SimdLevel.h"
#include "EngineReference.h"
#include "SignalAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // One comb-bank scenario: two setting edits, the bank's following flag and tail time, the
    // sample rate, and the input's shape. Entries in combCases fill these fields in declaration
    // order, so a short entry leaves the trailing fields at the defaults given here.
    struct Case
    {
        std::string name;
        // Applied once to a default CombSettings before the first block. It must be set, because
        // runBank calls it unconditionally.
        std::function<void (CombSettings&)> first;
        // When set, runBank applies it on top of the first settings from the first block whose
        // start offset reaches half the input. That is a block boundary, not exactly the midpoint.
        std::function<void (CombSettings&)> later; // applied from the middle on, when set
        // Copied into both banks' following member before either one runs, so the two models
        // always agree on it.
        bool following = false;
        // Written to the bank before every block, not once, so both models see the same value on
        // each call.
        float tailSeconds = 0.0f;
        // Drives both prepare and the input length. Half a second is 24000 samples at 48 kHz,
        // 22050 at 44.1 kHz and 48000 at 96 kHz.
        double rate = 48000.0;
        // Level handed to the noise source for the side signal. Left and right get mid plus and
        // minus this side, so 0.9 makes the channels far more different than the default 0.3.
        float sideShare = 0.3f;   // how different left and right are
        bool stopsHalfway = false; // input silent after the first quarter
    };

    // Block sizes that a host's odd buffers produce.
    constexpr int partition[] = { 64, 37, 1, 64, 64, 13, 64, 50 };

    // Two channel buffers of equal length. runBank processes them in place.
    struct Stereo
    {
        std::vector<float> left, right;
    };

    // Builds the same mid/side noise for both models from the fixed seed 99. Both banks then
    // receive copies of this one buffer, so neither the comparison nor its failures depend on the
    // run.
    Stereo makeInput (const Case& c, size_t length)
    {
        testsignal::Noise noise (99u);
        Stereo in { std::vector<float> (length), std::vector<float> (length) };
        for (size_t n = 0; n < length; ++n)
        {
            // Sound runs for 6000 samples out of every 9000, leaving gaps where the combs only
            // ring. With stopsHalfway and 24000 samples, sample 6000 still sounds and everything
            // from 6001 on is silent.
            const bool on = ! (c.stopsHalfway && n > length / 4) && (n % 9000) < 6000;
            // The noise is drawn only while the input sounds, mid first and then side, so the
            // sequence does not advance through the gaps.
            const float mid = on ? noise.next (0.5f) : 0.0f;
            const float side = on ? noise.next (c.sideShare) : 0.0f;
            in.left[n] = mid + side;
            in.right[n] = mid - side;
        }
        return in;
    }

    // Runs either bank through one identical driver, so any difference comes from the bank itself
    // and not from how it is fed.
    template <typename Bank>
    Stereo runBank (Bank& bank, const Case& c, const Stereo& input)
    {
        // Starts as a copy of the input because process works in place on the two channel
        // pointers.
        Stereo out = input;
        CombSettings s;
        c.first (s);
        size_t offset = 0;
        // Block sizes cycle through partition, whose eight entries add up to 357 samples. The loop
        // stops once offset reaches the end.
        for (size_t b = 0; offset < input.left.size(); ++b)
        {
            // The later edit is reapplied on every block past the half. It only assigns fixed
            // values, so repeating it leaves the same settings after the first time.
            if (c.later && offset >= input.left.size() / 2)
            {
                CombSettings t = s;
                c.later (t);
                s = t;
            }
            // Clamps the last block to what remains. For 24000 samples the last block is 8 samples
            // long, since 67 full cycles cover 23919 samples and a 64 and a 13 follow.
            const int n = (int) std::min<size_t> ((size_t) partition[b % std::size (partition)], input.left.size() - offset);
            bank.tailSeconds = c.tailSeconds;
            bank.process (out.left.data() + offset, out.right.data() + offset, n, s);
            offset += (size_t) n;
        }
        return out;
    }

    // Scenarios each aimed at one feature or transition of the comb bank. Most change only a few
    // fields, so a failure points at the code path for those fields.
    std::vector<Case> combCases()
    {
        // Leaves every setting at its default, for cases that need no change.
        auto nothing = [] (CombSettings&) {};
        // Entries beyond name use positional aggregate order: first, later, following,
        // tailSeconds, rate, sideShare, stopsHalfway. For example "tailLimit" runs with no later
        // edit, following off, a 1 s tail, 48 kHz, side 0.3, and input that stops after a quarter.
        return {
            { "defaults", nothing, {} },
            { "wideAndDrifting", [] (CombSettings& s) { s.density = 16; s.spread = 1.0f; s.stereo = 1.0f; s.drift = 1.0f; s.damping = 0.7f; s.genome = 777; }, {} },
            { "unisonNegativeFeedback", [] (CombSettings& s) { s.spread = 0.0f; s.feedback = -0.9f; s.density = 5; }, {} },
            { "echo", [] (CombSettings& s) { s.stretch = 4.5f; }, {} },
            { "diffuse", [] (CombSettings& s) { s.coupling = 0.7f; s.density = 9; }, {} },
            { "grit", [] (CombSettings& s) { s.drive = 0.8f; s.feedback = 0.97f; }, {} },
            { "gritTilt", [] (CombSettings& s) { s.drive = 0.6f; s.tilt = 1.0f; s.feedback = 0.95f; s.density = 12; }, {} },
            { "disperse", [] (CombSettings& s) { s.disperse = -0.6f; }, [] (CombSettings& s) { s.disperse = 0.8f; } },
            { "thin", [] (CombSettings& s) { s.loopHp = 0.6f; }, {} },
            { "bend", [] (CombSettings& s) { s.bend = 0.9f; }, [] (CombSettings& s) { s.bend = -1.0f; } },
            { "spiralUp", [] (CombSettings& s) { s.shift = 0.6f; }, {} },
            { "spiralDown", [] (CombSettings& s) { s.shift = -1.0f; s.density = 16; }, {} },
            { "rust", [] (CombSettings& s) { s.crush = 0.35f; s.feedback = 0.5f; }, {} },
            // Voices that join later hold on their own beat: some voices of a group take a new value, some hold.
            { "rustVoicesJoining", [] (CombSettings& s) { s.crush = 0.45f; s.feedback = 0.5f; s.density = 3; }, [] (CombSettings& s) { s.density = 14; } },
            { "bloom", [] (CombSettings& s) { s.duck = 0.8f; }, {} },
            { "tiltDown", [] (CombSettings& s) { s.tilt = -1.0f; s.density = 16; }, {} },
            { "densityDrops", [] (CombSettings& s) { s.density = 8; }, [] (CombSettings& s) { s.density = 5; } },
            { "densityRises", [] (CombSettings& s) { s.density = 3; }, [] (CombSettings& s) { s.density = 14; } },
            { "genomeAndStereoMove", [] (CombSettings& s) { s.stereo = 0.2f; }, [] (CombSettings& s) { s.genome = 4242; s.stereo = 0.9f; } },
            { "fastFreqChange", [] (CombSettings& s) { s.fastDelay = true; s.fastParams = true; }, [] (CombSettings& s) { s.freq = 293.0f; s.feedback = 0.6f; s.mix = 0.8f; } },
            { "voicingMutes", [] (CombSettings& s) { s.density = 16; for (size_t k = 10; k < 30; ++k) s.voicing[k] = 0.01f; for (size_t k = 30; k < 48; ++k) s.voicing[k] = 0.5f; }, {} },
            { "followingSideHeavy", [] (CombSettings& s) { s.density = 10; }, {}, true, 0.0f, 48000.0, 0.9f },
            { "tailLimit", [] (CombSettings& s) { s.feedback = 0.99f; s.drive = 0.3f; s.tilt = 0.5f; }, {}, false, 1.0f, 48000.0, 0.3f, true },
            // The limit's gains glide to new targets while everything else rests.
            { "tailLimitMoves", [] (CombSettings& s) { s.feedback = 0.99f; s.tilt = 0.5f; s.density = 16; },
              [] (CombSettings& s) { s.freq = 300.0f; s.tilt = -1.0f; }, false, 0.05f, 48000.0, 0.3f },
            { "rate44k", [] (CombSettings& s) { s.density = 16; s.shift = 0.3f; }, {}, false, 0.0f, 44100.0 },
            // Loops as short as the bank runs them (3 samples): each sample reads what the one before wrote.
            { "shortestLoops", [] (CombSettings& s) { s.freq = 12000.0f; s.spread = 0.5f; s.density = 16; s.feedback = 0.9f; s.bend = 1.0f; }, {} },
            { "rate96k", [] (CombSettings& s) { s.freq = 20.0f; s.stretch = 32.0f; s.bend = 1.0f; s.drift = 1.0f; }, {}, false, 0.0f, 96000.0 },
            { "everything", [] (CombSettings& s) { s.density = 16; s.stretch = 2.0f; s.coupling = 0.5f; s.drive = 0.5f; s.disperse = 0.5f; s.loopHp = 0.5f; s.bend = 0.5f; s.shift = 0.5f; s.duck = 0.5f; s.tilt = 0.5f; s.feedback = 0.95f; },
              [] (CombSettings& s) { s.feedback = -0.95f; s.density = 7; }, true },
        };
    }
}

// Runs each scenario through the vectorised bank and the reference bank and requires every sample
// of both channels to agree within 2e-4. The message reports where the largest gap was found.
TEST (EngineReference, CombBankMatchesThePlainModel)
{
    for (const auto& c : combCases())
    {
        SCOPED_TRACE (c.name);
        // Half a second at the case's rate, so each scenario covers the same time span at every
        // rate.
        const size_t length = (size_t) (0.5 * c.rate);
        const auto input = makeInput (c, length);

        // Each case gets fresh banks, so no state carries over from one scenario to the next.
        auto fast = std::make_unique<CombBank>();
        auto plain = std::make_unique<reference::CombBank>();
        fast->prepare (c.rate);
        plain->prepare (c.rate);
        fast->following = plain->following = c.following;

        // Each call copies the input, so the two runs share nothing but the starting data.
        const auto got = runBank (*fast, c, input);
        const auto want = runBank (*plain, c, input);

        double worst = 0.0;
        size_t worstAt = 0;
        for (size_t n = 0; n < length; ++n)
        {
            // Takes the larger of the left and right differences, computed in double so the
            // subtraction adds no rounding of its own.
            const double e = std::max (std::abs ((double) got.left[n] - want.left[n]), std::abs ((double) got.right[n] - want.right[n]));
            // The strict comparison keeps the first sample that reaches the worst value when later
            // ties occur.
            if (e > worst)
            {
                worst = e;
                worstAt = n;
            }
        }
        EXPECT_LT (worst, 2.0e-4) << "at sample " << worstAt;
    }
}

// Once every voice sounds and has written its whole line, the bank reads its
// taps without the guards for silent voices and unwritten taps. At 24 kHz a
// line holds 65536 samples: the last 0.6 s run that way.
TEST (EngineReference, CombBankMatchesThePlainModelOnceEveryLineIsFull)
{
    // Sixteen voices at 24 kHz with several loop features on. 80000 samples run well past the
    // 65536 it takes to fill a line, so both the guarded and the unguarded tap reads are
    // exercised.
    const Case c { "fullLines", [] (CombSettings& s) { s.density = 16; s.spread = 0.7f; s.coupling = 0.4f; s.drive = 0.5f; s.shift = 0.3f; s.crush = 0.2f; s.feedback = 0.9f; },
                   {}, false, 0.0f, 24000.0 };
    // 80000 samples last about 3.33 s at 24 kHz, leaving about 14464 samples after every line is
    // full.
    const size_t length = 80000;
    const auto input = makeInput (c, length);

    auto fast = std::make_unique<CombBank>();
    auto plain = std::make_unique<reference::CombBank>();
    fast->prepare (c.rate);
    plain->prepare (c.rate);

    const auto got = runBank (*fast, c, input);
    const auto want = runBank (*plain, c, input);

    double worst = 0.0, lateLevel = 0.0;
    for (size_t n = 0; n < length; ++n)
    {
        worst = std::max (worst, std::max (std::abs ((double) got.left[n] - want.left[n]), std::abs ((double) got.right[n] - want.right[n])));
        // Only the left channel after sample 70000 is checked. A large value here shows the late
        // samples were not near-silent, which would have let the match pass trivially.
        if (n > 70000)
            lateLevel = std::max (lateLevel, std::abs ((double) got.left[n]));
    }
    EXPECT_LT (worst, 2.0e-4);
    EXPECT_GT (lateLevel, 0.01); // the comb still sounds at the end
}

// Feeds the vectorised disperser and the reference sample by sample through parameter steps,
// including transitions between amounts, and requires agreement within 1e-5.
TEST (EngineReference, DisperserMatchesThePlainModel)
{
    struct Step
    {
        // One parameter set, held for an equal share of the 600 blocks.
        float amount, freq, spread, zap;
    };
    const std::vector<std::vector<Step>> cases {
        { { 1.0f, 1500.0f, 0.4f, 0.0f } },
        { { 0.51f, 300.0f, 0.0f, 0.0f }, { 0.9f, 300.0f, 0.0f, 0.0f } },
        { { 0.2f, 8000.0f, 1.0f, 1.0f }, { 0.0f, 8000.0f, 1.0f, 1.0f }, { 0.7f, 8000.0f, 1.0f, 1.0f } },
        { { 1.0f, 20000.0f, 0.7f, 0.6f } },
        { { 0.33f, 40.0f, 0.5f, 0.3f }, { 1.0f, 40.0f, 0.1f, 0.3f } },
    };

    // Every case starts fresh disperser objects and reseeds the noise with 7, so each case is
    // independent of the others.
    for (size_t k = 0; k < cases.size(); ++k)
    {
        SCOPED_TRACE (k);
        Disperser fast;
        reference::Disperser plain;
        fast.prepare (48000.0);
        plain.prepare (48000.0);
        testsignal::Noise noise (7u);

        double worst = 0.0;
        const auto& steps = cases[k];
        for (int block = 0; block < 600; ++block)
        {
            // Maps the block onto its step. With three steps, blocks 0 to 199 use the first, 200
            // to 399 the second and 400 to 599 the third.
            const auto& st = steps[(size_t) block * steps.size() / 600];
            // Parameters are set before every 64-sample block, not only when the step changes. The
            // vectorised version takes an extra false argument that the reference lacks.
            fast.setParameters (st.amount, st.freq, st.spread, st.zap, false);
            plain.setParameters (st.amount, st.freq, st.spread, st.zap);
            // Both models must agree on whether they are running. A block where the vectorised one
            // is idle is skipped without drawing noise.
            if (! fast.isRunning())
            {
                // An ASSERT failure returns from the whole test body, so the remaining cases are
                // not run.
                ASSERT_FALSE (plain.isRunning());
                continue;
            }
            for (int i = 0; i < 64; ++i)
            {
                // The level alternates between loud and quiet every 20 blocks, or 1280 samples.
                const float loud = (block % 40) < 20 ? 0.9f : 0.05f;
                float l = noise.next (loud), r = noise.next (loud);
                float pl = l, pr = r;
                fast.processSample (l, r);
                plain.processSample (pl, pr);
                worst = std::max ({ worst, std::abs ((double) l - pl), std::abs ((double) r - pr) });
            }
        }
        EXPECT_LT (worst, 1.0e-5);
    }
}

// The stage kernel works a sub-block at a time: its wavefront fills and
// drains, groups of stages hand over to each other, and coefficient sets
// change inside a group's window. Every block size and instruction set must
// still follow the plain chain, through a ramp and while zap moves the band.
TEST (EngineReference, DisperserInBlocksMatchesThePlainModel)
{
    // The same three parameter sets drive every instruction set and block size.
    struct Step
    {
        float amount, freq, spread, zap;
    };
    // The first two steps share the band and zap and change only the amount. The third moves the
    // band and sets zap to 0.
    const std::vector<Step> steps { { 1.0f, 1200.0f, 0.4f, 1.0f }, { 0.45f, 1200.0f, 0.4f, 1.0f }, { 1.0f, 1500.0f, 0.4f, 0.0f } };

    for (auto level : { SimdLevel::sse2, SimdLevel::avx2, SimdLevel::avx512 })
    {
        // Instruction sets the machine lacks are skipped rather than failed.
        if (! isSimdLevelSupported (level))
            continue;
        for (int blockSize : { 64, 37, 16, 9, 3, 1 })
        {
            SCOPED_TRACE (testing::Message() << "level " << (int) level << ", blocks of " << blockSize);
            Disperser fast;
            reference::Disperser plain;
            // The instruction set is chosen before prepare, in the same order as every test in
            // this file.
            fast.setSimdLevel (level);
            fast.prepare (48000.0);
            plain.prepare (48000.0);
            testsignal::Noise noise (11u);

            double worst = 0.0;
            // Keeps the total near 24000 samples for every size: 64 gives 375 blocks, 37 gives 648
            // blocks (23976 samples) and 1 gives 24000 blocks.
            const int blocks = 24000 / blockSize;
            std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
            for (int block = 0; block < blocks; ++block)
            {
                // The step index scales with the block count, so each step covers about a third of
                // the run at any block size.
                const auto& st = steps[(size_t) block * steps.size() / (size_t) blocks];
                fast.setParameters (st.amount, st.freq, st.spread, st.zap, false);
                plain.setParameters (st.amount, st.freq, st.spread, st.zap);
                for (int i = 0; i < blockSize; ++i)
                {
                    // The level flips about every 1500 samples, rounded to block boundaries. With
                    // 37-sample blocks, block 41 starts at 1517 and is quiet.
                    const float loud = (block * blockSize / 1500) % 2 == 0 ? 0.9f : 0.05f;
                    left[(size_t) i] = noise.next (loud);
                    right[(size_t) i] = noise.next (loud);
                }
                // The reference copies are taken before process overwrites left and right in
                // place.
                std::vector<float> plainLeft = left, plainRight = right;
                fast.process (left.data(), right.data(), blockSize);
                for (int i = 0; i < blockSize; ++i)
                {
                    plain.processSample (plainLeft[(size_t) i], plainRight[(size_t) i]);
                    worst = std::max ({ worst, std::abs ((double) left[(size_t) i] - plainLeft[(size_t) i]),
                                        std::abs ((double) right[(size_t) i] - plainRight[(size_t) i]) });
                }
            }
            EXPECT_LT (worst, 1.0e-5);
        }
    }
}

// The lowest stages sit closest to the unit circle, where a state update
// that rounds differently moves their poles: an impulse's ring, seconds long
// at a low band, must decay with the plain chain's, window by window, on
// every instruction set.
TEST (EngineReference, DisperserRingAtALowBandFollowsThePlainModel)
{
    // A 4 s impulse response cut into sixteen 0.25 s windows.
    constexpr double rate = 48000.0;
    constexpr int length = 4 * 48000, window = 12000;
    for (float spread : { 0.0f, 1.0f })
    {
        // The reference ring is computed once for each spread and reused for every instruction
        // set.
        reference::Disperser plain;
        plain.prepare (rate);
        plain.setParameters (1.0f, 30.0f, spread, 0.0f);
        // Both chains are reset after their parameters are set, so each starts its ring from zero
        // state under identical settings.
        plain.reset();
        std::vector<float> want ((size_t) length, 0.0f);
        want[0] = 1.0f;
        for (auto& x : want)
        {
            // The right channel gets the same value as the left, matching the vectorised run where
            // both channels start at 1. Only the left result is kept.
            float r = x;
            plain.processSample (x, r);
        }

        for (auto level : { SimdLevel::sse2, SimdLevel::avx2, SimdLevel::avx512 })
        {
            if (! isSimdLevelSupported (level))
                continue;
            SCOPED_TRACE (testing::Message() << "spread " << spread << ", level " << (int) level);
            Disperser fast;
            fast.setSimdLevel (level);
            fast.prepare (rate);
            fast.setParameters (1.0f, 30.0f, spread, 0.0f, false);
            fast.reset();
            std::vector<float> left ((size_t) length, 0.0f), right ((size_t) length, 0.0f);
            left[0] = right[0] = 1.0f;
            fast.process (left.data(), right.data(), length);

            double worst = 0.0;
            for (int start = 0; start < length; start += window)
            {
                // Error and signal energies are summed per window, so a late quiet window is
                // judged against its own level, not against the loud start.
                double error = 0.0, power = 0.0;
                for (int n = start; n < start + window; ++n)
                {
                    const double d = (double) left[(size_t) n] - want[(size_t) n];
                    worst = std::max (worst, std::abs (d));
                    error += d * d;
                    power += (double) want[(size_t) n] * want[(size_t) n];
                }
                // While the ring stands above -60 dB, the difference stays
                // 75 dB below it (the state update's rounding gives -80 dB;
                // a low stage's pole moved by a rounded 1 - 2g a2 gives -70).
                if (power > 1.0e-6)
                {
                    // 3e-8 of the power is about 75 dB down, since 10·log10(3e-8) ≈ -75.2.
                    EXPECT_LT (error, 3.0e-8 * power) << "window at " << start;
                }
            }
            EXPECT_LT (worst, 1.0e-5);
        }
    }
}

// Noise far below the stages' guard: every new state is set to 0, so each
// stage passes only its direct path, as in the plain chain. A chain that
// skipped the guard would keep states of the input's size and sound
// hundreds of times louder.
TEST (EngineReference, DisperserGuardFlushesStatesBelowItsFloor)
{
    // Compares full-block processing against the reference for near-zero stereo noise, with right
    // the negation of left, using relative RMS error.
    for (auto level : { SimdLevel::sse2, SimdLevel::avx2, SimdLevel::avx512 })
    {
        if (! isSimdLevelSupported (level))
            continue;
        SCOPED_TRACE (testing::Message() << "level " << (int) level);
        Disperser fast;
        reference::Disperser plain;
        fast.setSimdLevel (level);
        fast.prepare (48000.0);
        plain.prepare (48000.0);
        fast.setParameters (1.0f, 1500.0f, 0.4f, 0.0f, false);
        plain.setParameters (1.0f, 1500.0f, 0.4f, 0.0f);
        fast.reset();
        plain.reset();

        testsignal::Noise noise (5u);
        std::vector<float> left (24000), right (24000);
        for (size_t n = 0; n < left.size(); ++n)
        {
            // Input drawn at level 1e-17. Squared, these values are near the bottom of float's
            // normal range, so the energy sums use double.
            left[n] = noise.next (1.0e-17f);
            right[n] = -left[n];
        }
        std::vector<float> wantLeft = left, wantRight = right;
        fast.process (left.data(), right.data(), (int) left.size());

        double error = 0.0, power = 0.0;
        for (size_t n = 0; n < left.size(); ++n)
        {
            plain.processSample (wantLeft[n], wantRight[n]);
            const double d = (double) left[n] - wantLeft[n];
            error += d * d;
            power += (double) wantLeft[n] * wantLeft[n];
        }
        // Guarantees a nonzero reference energy before dividing by it. If it fails, the test
        // stops.
        ASSERT_GT (power, 0.0);
        EXPECT_LT (std::sqrt (error / power), 1.0e-5);
    }
}

// Runs the whole engine, combs plus dispersers plus the output stage, against the reference
// engine, with parameters that change by block offset.
TEST (EngineReference, DspEngineMatchesThePlainModel)
{
    constexpr double rate = 48000.0;
    struct EngineCase
    {
        std::string name;
        // Called at every block with the block's start offset and a fresh default BlockParameters,
        // so each block's settings depend only on the offset.
        std::function<void (size_t, BlockParameters&)> at; // settings by sample offset
        // When set, both engines get a null right pointer. The right buffers then stay equal
        // copies of the input and add no error.
        bool mono = false;
    };

    const std::vector<EngineCase> cases {
        { "defaults", [] (size_t, BlockParameters&) {} },
        { "switchingCombs", [] (size_t o, BlockParameters& p) {
              // The three flags switch on and off at different offsets. At 10000 all three are on,
              // and at 25000 only the second is.
              p.on = { o < 12000 || o > 30000, o > 4000, o > 8000 && o < 20000 };
              p.combs[1].freq = 233.0f;
              p.combs[2].spread = 0.9f; } },
        { "dispersersMove", [] (size_t o, BlockParameters& p) {
              p.on = { true, true, false };
              for (auto& d : p.dispersers)
              {
                  d.amount = 0.7f;
                  d.zap = 0.5f;
                  // Every disperser switches its post flag at offset 10000.
                  d.post = o > 10000;
              }
              p.dispersers[1].amount = o < 20000 ? 1.0f : 0.0f; } },
        { "outputStage", [] (size_t o, BlockParameters& p) {
              p.on = { true, false, true };
              // Output steps from +6 down to -24 at 15000, with autogain on from 5000.
              p.output = o < 15000 ? 6.0f : -24.0f;
              p.autogain = o > 5000;
              // Cycles through values 0 to 3, changing every 7000 samples and starting over at
              // 28000.
              p.clip = (int) (o / 7000) % 4; } },
        { "tailGate", [] (size_t, BlockParameters& p) {
              p.tail = 0.25f;
              p.combs[0].feedback = 0.98f; } },
        { "tailOffWhileClosing", [] (size_t o, BlockParameters& p) {
              // The tail drops to 0 at offset 33000, during the silence before the second burst.
              p.tail = o < 33000 ? 0.25f : 0.0f;
              p.clip = 2; } },
        { "mono", [] (size_t o, BlockParameters& p) {
              p.on = { true, true, true };
              p.dispersers[0].amount = 0.4f;
              // Assigned positionally in BlockParameters' disperser field order.
              p.dispersers[2] = { 0.6f, 400.0f, 0.8f, 1.0f, true };
              p.clip = o > 9000 ? 3 : 1; }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const size_t length = 48000;
        testsignal::Noise noise (5u);
        std::vector<float> inL (length), inR (length);
        for (size_t n = 0; n < length; ++n)
        {
            // Bursts with long gaps, so the tail time and the gate come into play.
            const bool on = n < 6000 || (n > 40000 && n < 42000);
            inL[n] = on ? noise.next (0.7f) : 0.0f;
            inR[n] = on ? noise.next (0.7f) : 0.0f;
        }

        // Fresh engines for each case, prepared at 48 kHz.
        auto fast = std::make_unique<DspEngine>();
        auto plain = std::make_unique<reference::DspEngine>();
        fast->prepare (rate);
        plain->prepare (rate);

        std::vector<float> gotL = inL, gotR = inR, wantL = inL, wantR = inR;
        size_t offset = 0;
        // The same block cycle as the comb test, with parameters built once per block and handed
        // to both engines.
        for (size_t b = 0; offset < length; ++b)
        {
            const int n = (int) std::min<size_t> ((size_t) partition[b % std::size (partition)], length - offset);
            BlockParameters p;
            c.at (offset, p);
            fast->process (gotL.data() + offset, c.mono ? nullptr : gotR.data() + offset, n, p);
            // The reference gets the same pointers and the same BlockParameters as the vectorised
            // engine, so only the engines differ.
            plain->process (wantL.data() + offset, c.mono ? nullptr : wantR.data() + offset, n, p);
            offset += (size_t) n;
        }

        double worst = 0.0;
        // The worst absolute difference over both channels across the whole second.
        for (size_t n = 0; n < length; ++n)
            worst = std::max ({ worst, std::abs ((double) gotL[n] - wantL[n]), std::abs ((double) gotR[n] - wantR[n]) });
        // The disperser's stages round a little differently; three resonating
        // combs in series magnify that to about 1e-4.
        EXPECT_LT (worst, 1.0e-3);
    }
}
