#include "engine/LfoShape.h"
#include "processor/QuorvelCombProcessor.h"
#include "state/StrictXmlReader.h"
#include "state/VoicingText.h"
#include "tests/state/HostileInputs.h"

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

namespace
{
juce::File benchFile (const char* name, const std::string& text)
{
    auto file = juce::File::createTempFile (name);
    file.replaceWithData (text.data(), text.size());
    return file;
}
} // namespace

// The flood in a state block, a preset file and a comb file.
static void floodOfNamesInAState (benchmark::State& state)
{
    QuorvelCombProcessor processor;
    int run = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const auto block = qchostile::stateBlock (qchostile::floodOfNames ("QuorvelComb", run++ * 380000, ""));
        state.ResumeTiming();
        processor.setStateInformation (block.data(), (int) block.size());
    }
}
BENCHMARK (floodOfNamesInAState)->Unit (benchmark::kMillisecond)->Iterations (3);

static void floodOfNamesInFiles (benchmark::State& state)
{
    QuorvelCombProcessor processor;
    const bool preset = state.range (0) == 0;
    int run = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const auto file = benchFile (preset ? ".qcomb" : ".comb", qchostile::floodOfNames (preset ? "QuorvelCombPreset" : "QuorvelCombUnit", (5 + 3 * (int) state.range (0) + run++) * 380000, ""));
        state.ResumeTiming();
        benchmark::DoNotOptimize (preset ? processor.loadPresetFile (file) : processor.loadCombFile (1, file));
        state.PauseTiming();
        file.deleteFile();
        state.ResumeTiming();
    }
}
BENCHMARK (floodOfNamesInFiles)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (3);

// A state whose "UI" holds 3,800 junk children and a 3.7 MB preset name: the restore,
// then what each knob gesture costs after it (its undo snapshot copies the side state).
static std::string junkSideState()
{
    QuorvelCombProcessor processor;
    auto xml = juce::parseXML (juce::String (qchostile::stateXml (processor)));
    auto* ui = xml->getChildByName ("UI");
    for (int i = 0; i < 3800; ++i)
        ui->createNewChildElement ("junk")->setAttribute ("payload", juce::String::repeatedString ("x", 64));
    ui->setAttribute ("presetName", juce::String::repeatedString ("N", 3'700'000));
    return xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString();
}

static void restoreWithJunkSideState (benchmark::State& state)
{
    QuorvelCombProcessor processor;
    const auto block = qchostile::stateBlock (junkSideState());
    for (auto _ : state)
        processor.setStateInformation (block.data(), (int) block.size());
}
BENCHMARK (restoreWithJunkSideState)->Unit (benchmark::kMillisecond);

static void knobGestureAfterJunkSideState (benchmark::State& state)
{
    QuorvelCombProcessor processor;
    const auto block = qchostile::stateBlock (junkSideState());
    processor.setStateInformation (block.data(), (int) block.size());
    for (auto _ : state)
    {
        // A gesture of a name of its own: its snapshot is taken and compared every time.
        processor.beginContinuousEdit();
        processor.endContinuousEdit();
    }
}
BENCHMARK (knobGestureAfterJunkSideState)->Unit (benchmark::kMillisecond);
