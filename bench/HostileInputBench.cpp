#include "engine/LfoShape.h"
#include "processor/QuorvelCombProcessor.h"
#include "state/StrictXmlReader.h"
#include "state/VoicingText.h"

#include <benchmark/benchmark.h>

// Side-state texts of n characters that hold no usable point: the cost must grow with n,
// not with n squared.
static void lfoShapeOfSeparators (benchmark::State& state)
{
    const auto text = juce::String::repeatedString (";", (int) state.range (0));
    for (auto _ : state)
        benchmark::DoNotOptimize (qc::LfoShape::fromString (text));
    state.SetBytesProcessed ((int64_t) state.iterations() * state.range (0));
}
BENCHMARK (lfoShapeOfSeparators)->Arg (10000)->Arg (40000)->Arg (160000);

static void lfoShapeOfNans (benchmark::State& state)
{
    const auto text = juce::String::repeatedString ("nan,0,0;", (int) state.range (0) / 8);
    for (auto _ : state)
        benchmark::DoNotOptimize (qc::LfoShape::fromString (text));
    state.SetBytesProcessed ((int64_t) state.iterations() * state.range (0));
}
BENCHMARK (lfoShapeOfNans)->Arg (10000)->Arg (40000)->Arg (160000);

// The largest shape the editor keeps: 4096 points.
static void lfoShapeFull (benchmark::State& state)
{
    qc::LfoShape shape;
    shape.points.clear();
    for (int i = 0; i < qc::LfoShape::maxPoints; ++i)
        shape.points.push_back ({ (float) i / (qc::LfoShape::maxPoints - 1), (float) (i % 7) / 6.0f, 0.25f });
    const auto text = shape.toString();
    for (auto _ : state)
        benchmark::DoNotOptimize (qc::LfoShape::fromString (text));
}
BENCHMARK (lfoShapeFull);

static void voicingText (benchmark::State& state)
{
    auto curve = makeFlatVoicingCurve();
    curve[3] = 0.25f;
    const auto text = qc::voicingToString (curve);
    for (auto _ : state)
        benchmark::DoNotOptimize (qc::voicingFromString (text));
}
BENCHMARK (voicingText);

// The strict check and tree build of a fresh processor's state block.
static void strictStateBlock (benchmark::State& state)
{
    QuorvelCombProcessor processor;
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    for (auto _ : state)
        benchmark::DoNotOptimize (qc::readStrictXmlBlock (block.getData(), (int) block.getSize()));
}
BENCHMARK (strictStateBlock);

// A whole restore whose three LFO shapes are 160000 separators each.
static void restoreWithHugeShapes (benchmark::State& state)
{
    QuorvelCombProcessor processor;
    for (const auto* key : { "lfoShape", "lfoShape_2", "lfoShape_3" })
        processor.getUiState().setProperty (key, juce::String::repeatedString (";", 160000), nullptr);
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    for (auto _ : state)
        processor.setStateInformation (block.getData(), (int) block.getSize());
}
BENCHMARK (restoreWithHugeShapes)->Unit (benchmark::kMillisecond);
