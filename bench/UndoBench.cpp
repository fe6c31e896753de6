#include "engine/LfoTable.h"
#include "processor/QuorvelCombProcessor.h"

#include <benchmark/benchmark.h>

// Message-thread cost of one gesture start or commit: a full capture, and a
// comparison against an equal snapshot (the worst case: nothing differs).
static void captureAndCompare (benchmark::State& state)
{
    QuorvelCombProcessor processor;
    const auto before = processor.captureSnapshot();
    for (auto _ : state)
    {
        const auto now = processor.captureSnapshot();
        benchmark::DoNotOptimize (before.matches (now));
    }
}
BENCHMARK (captureAndCompare);

// One shape change during a drag: 513 evaluations plus the publish.
static void renderTable (benchmark::State& state)
{
    qc::LfoShape shape;
    qc::LfoTable table;
    for (auto _ : state)
        table.publish (qc::sampleLfoShape (shape));
}
BENCHMARK (renderTable);

// The audio thread's one lookup per comb per sub-block.
static void lookupTable (benchmark::State& state)
{
    qc::LfoTable table;
    table.publish (qc::sampleLfoShape (qc::LfoShape()));
    float phase = 0.0f;
    for (auto _ : state)
    {
        phase += 0.0137f;
        benchmark::DoNotOptimize (qc::lookupLfoTable (table, phase));
    }
}
BENCHMARK (lookupTable);
