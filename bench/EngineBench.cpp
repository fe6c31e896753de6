// Cost of the sound engine as the share of one core that real time needs:
// stereo audio at 48 kHz in 64-sample sub-blocks.

#include "engine/Disperser.h"
#include "engine/DspEngine.h"
#include "engine/SimdLevel.h"
#include "tests/engine/MaximumLoad.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int subBlock = 64;
    constexpr int blocksPerIteration = 750; // one second of audio

    double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    // Runs `work` once per benchmark iteration; the thread's CPU time over all of them.
    template <typename Work>
    double threadCpuSecondsOfEachIteration (benchmark::State& state, Work& work)
    {
        double cpuSeconds = 0.0;
        for (auto _ : state)
        {
            const double start = threadCpuSeconds();
            work();
            cpuSeconds += threadCpuSeconds() - start;
        }
        return cpuSeconds;
    }

    // Argument -1: the instruction set prepare picks; 0, 1, 2: SSE2, AVX2, AVX-512.
    // `modulated`: every sub-block moves each comb's frequency and feedback a
    // little, as an LFO does, so the voices' tuning is worked out anew each time.
    // `block`: the samples the host hands over at a time.
    void runEngine (benchmark::State& state, BlockParameters params, bool modulated = false, int block = subBlock)
    {
        auto engine = std::make_unique<DspEngine>();
        const auto choice = state.range (0);
        if (choice >= 0 && ! isSimdLevelSupported ((SimdLevel) choice))
        {
            state.SkipWithError ("instruction set not available");
            return;
        }
        engine->prepare (sampleRate, choice < 0 ? widestSimdLevel() : (SimdLevel) choice);

        std::vector<float> noise ((size_t) (blocksPerIteration * subBlock));
        uint32_t seed = 1;
        for (auto& x : noise)
        {
            seed = seed * 1664525u + 1013904223u;
            x = 0.25f * ((float) (seed >> 8) / 8388608.0f - 1.0f);
        }

        float left[subBlock], right[subBlock];
        auto oneSecond = [&]
        {
            for (int b = 0; b < blocksPerIteration * subBlock / block; ++b)
            {
                const float* in = noise.data() + b * block;
                for (int i = 0; i < block; ++i)
                {
                    left[i] = in[i];
                    right[i] = -in[i];
                }
                if (modulated)
                    for (auto& comb : params.combs)
                    {
                        comb.freq = 220.0f * (1.0f + 0.001f * (float) (b % 50));
                        comb.feedback = 0.8f + 0.002f * (float) (b % 50);
                    }
                engine->process (left, right, block, params);
            }
            benchmark::DoNotOptimize (left);
            benchmark::DoNotOptimize (right);
        };

        // Lines written through once (2.7 s at this rate), smoothing settled.
        for (int s = 0; s < 3; ++s)
            oneSecond();

        const double cpuSeconds = threadCpuSecondsOfEachIteration (state, oneSecond);

        // CPU time per second of audio, in percent of one core.
        const double audioSeconds = (double) state.iterations() * blocksPerIteration * subBlock / sampleRate;
        state.counters["core_percent"] = 100.0 * cpuSeconds / audioSeconds;
    }

    // What a host waits for when it opens a session: a new engine, its prepare
    // at the session's rate and its first sub-block at maximum load. Argument:
    // the sample rate.
    void prepareAndFirstBlock (benchmark::State& state)
    {
#if defined(__GLIBC__)
        // A fixed threshold: large blocks come fresh from the system every time,
        // as in a host opening its first instance, not from memory freed by the
        // last iteration.
        mallopt (M_MMAP_THRESHOLD, 256 * 1024);
#endif
        const auto rate = (double) state.range (0);
        const BlockParameters params = maximumLoad();
        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            auto engine = std::make_unique<DspEngine>();
            engine->prepare (rate, widestSimdLevel());
            float left[subBlock] {}, right[subBlock] {};
            left[0] = right[0] = 0.5f;
            engine->process (left, right, subBlock, params);
            benchmark::DoNotOptimize (left);
            const auto end = std::chrono::steady_clock::now();
            state.SetIterationTime (std::chrono::duration<double> (end - start).count());
            engine.reset(); // freeing is not part of opening
        }
    }

    // How the blocks of one stretch of audio kept to their real-time budget.
    struct BudgetSpan
    {
        double worst = 0.0;      // slowest block / budget
        int over = 0;            // blocks over budget
        double firstBlock = 0.0; // the first block / budget
    };

    // Each count's median over the runs, and its largest (`_max`).
    void reportSpans (benchmark::State& state, const std::vector<BudgetSpan>& runs, const std::string& prefix)
    {
        auto counter = [&] (auto field, const std::string& name)
        {
            std::vector<double> values;
            for (const auto& run : runs)
                values.push_back ((double) (run.*field));
            std::sort (values.begin(), values.end());
            state.counters[prefix + name] = values[values.size() / 2];
            state.counters[prefix + name + "_max"] = values.back();
        };
        if (runs.empty())
            return;
        counter (&BudgetSpan::worst, "worst_x_budget");
        counter (&BudgetSpan::over, "blocks_over");
        counter (&BudgetSpan::firstBlock, "first_block_x_budget");
    }

    // Three seconds of maximum load on stereo noise in 64-sample blocks, each
    // block timed against its budget, the first one from `start`; `firstDone`
    // (when given) receives the end of the first block.
    BudgetSpan threeSecondsAgainstBudget (DspEngine& engine, double rate, std::chrono::steady_clock::time_point start,
                                          std::chrono::steady_clock::time_point* firstDone = nullptr)
    {
        static const BlockParameters params = maximumLoad();
        float noise[subBlock];
        uint32_t seed = 1;
        for (auto& x : noise)
        {
            seed = seed * 1664525u + 1013904223u;
            x = 0.25f * ((float) (seed >> 8) / 8388608.0f - 1.0f);
        }

        const double budget = subBlock / rate;
        BudgetSpan span;
        float left[subBlock], right[subBlock];
        for (int b = 0; b < 3 * (int) rate / subBlock; ++b)
        {
            std::copy (noise, noise + subBlock, left);
            std::copy (noise, noise + subBlock, right);
            engine.process (left, right, subBlock, params);
            const auto end = std::chrono::steady_clock::now();
            if (b == 0 && firstDone != nullptr)
                *firstDone = end;
            const double ratio = std::chrono::duration<double> (end - start).count() / budget;
            if (b == 0)
                span.firstBlock = ratio;
            span.worst = std::max (span.worst, ratio);
            span.over += ratio > 1.0 ? 1 : 0;
            start = end;
        }
        benchmark::DoNotOptimize (left);
        return span;
    }

    // The first three seconds after a host opens a session, at maximum load: a
    // new engine, its prepare, then 64-sample blocks timed one by one against
    // their real-time budget, while the voices write every page of their lines
    // for the first time. Argument: the sample rate. Each run takes a fresh
    // engine; the one before is freed a few seconds earlier, so its pages have
    // gone back to the system (on a virtual machine, to its host) as for a
    // host's first instance.
    // Counters: per run the slowest block over its budget, the blocks over
    // budget and the first block (which works out every voice's tuning) over
    // its budget, each the median and the largest of the runs; the median wall
    // time of the new engine, its prepare and its first block; the CPU time of
    // the three seconds as a share of one core. The same counts for the next
    // three seconds of the same engine, whose pages are all in place by then,
    // show what the machine's own scatter adds (`steady_`).
    void firstSecondsAfterPrepare (benchmark::State& state)
    {
        using Clock = std::chrono::steady_clock;
        const auto rate = (double) state.range (0);
        std::vector<BudgetSpan> firstRuns, steadyRuns;
        std::vector<double> openings;
        double cpuSeconds = 0.0;
        for (auto _ : state)
        {
            state.PauseTiming();
            std::this_thread::sleep_for (std::chrono::seconds (3));
            state.ResumeTiming();

            const auto opened = Clock::now();
            const double cpuStart = threadCpuSeconds();
            auto engine = std::make_unique<DspEngine>();
            engine->prepare (rate, widestSimdLevel());
            Clock::time_point firstDone;
            firstRuns.push_back (threeSecondsAgainstBudget (*engine, rate, Clock::now(), &firstDone));
            cpuSeconds += threadCpuSeconds() - cpuStart;
            openings.push_back (std::chrono::duration<double> (firstDone - opened).count());

            state.PauseTiming();
            steadyRuns.push_back (threeSecondsAgainstBudget (*engine, rate, Clock::now()));
            state.ResumeTiming();
        }

        reportSpans (state, firstRuns, "");
        reportSpans (state, steadyRuns, "steady_");
        std::sort (openings.begin(), openings.end());
        state.counters["prepare_ms"] = openings.empty() ? 0.0 : 1000.0 * openings[openings.size() / 2];
        state.counters["core_percent"] = 100.0 * cpuSeconds / (3.0 * (double) state.iterations());
    }

    // One disperser chain at full amount with zap (its band moves every 16
    // samples), in sub-blocks of `block` samples. Arguments: instruction set
    // as above, block size.
    void disperserAlone (benchmark::State& state)
    {
        const auto choice = state.range (0);
        const auto block = (int) state.range (1);
        if (choice >= 0 && ! isSimdLevelSupported ((SimdLevel) choice))
        {
            state.SkipWithError ("instruction set not available");
            return;
        }
        auto disperser = std::make_unique<Disperser>();
        disperser->setSimdLevel (choice < 0 ? widestSimdLevel() : (SimdLevel) choice);
        disperser->prepare (sampleRate);
        disperser->setParameters (1.0f, 1500.0f, 0.4f, 1.0f, false);
        disperser->reset();

        std::vector<float> left ((size_t) sampleRate), right ((size_t) sampleRate);
        uint32_t seed = 1;
        auto oneSecond = [&]
        {
            for (size_t i = 0; i < left.size(); ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                left[i] = 0.25f * ((float) (seed >> 8) / 8388608.0f - 1.0f);
                right[i] = -left[i];
            }
            for (size_t offset = 0; offset + (size_t) block <= left.size(); offset += (size_t) block)
                disperser->process (left.data() + offset, right.data() + offset, block);
            benchmark::DoNotOptimize (left.data());
        };
        oneSecond();

        const double cpuSeconds = threadCpuSecondsOfEachIteration (state, oneSecond);
        state.counters["core_percent"] = 100.0 * cpuSeconds / (double) state.iterations();
    }

    void defaultState (benchmark::State& state) { runEngine (state, BlockParameters {}); }
    void maximumLoadState (benchmark::State& state) { runEngine (state, maximumLoad()); }
    void modulatedLoadState (benchmark::State& state) { runEngine (state, maximumLoad(), true); }
    // The host hands over 16 samples at a time.
    void maximumLoadBlocksOf16 (benchmark::State& state) { runEngine (state, maximumLoad(), false, 16); }
}

BENCHMARK (defaultState)->ArgName ("simd")->Arg (-1)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (maximumLoadState)->ArgName ("simd")->Arg (-1)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (modulatedLoadState)->ArgName ("simd")->Arg (-1)->Unit (benchmark::kMillisecond);

BENCHMARK (disperserAlone)->ArgNames ({ "simd", "block" })->ArgsProduct ({ { -1, 0, 1, 2 }, { 64, 16 } })->Unit (benchmark::kMillisecond);

BENCHMARK (maximumLoadBlocksOf16)->ArgName ("simd")->Arg (-1)->Unit (benchmark::kMillisecond);
BENCHMARK (firstSecondsAfterPrepare)->ArgName ("rate")->Arg (48000)->Arg (192000)->Iterations (5)->Unit (benchmark::kMillisecond);
BENCHMARK (prepareAndFirstBlock)->ArgName ("rate")->Arg (48000)->Arg (96000)->Arg (192000)->UseManualTime()->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
