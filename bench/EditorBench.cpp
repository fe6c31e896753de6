#include "editor/QuorvelCombEditor.h"

#include <benchmark/benchmark.h>

#include <memory>

// The editor's two recurring costs: one refresh tick (30 or 60 times a second) and one
// full repaint of the whole panel into an image the size of the window, at scale 1 and
// at the largest scale. The first paint (caches) happens before timing.
namespace
{
struct OpenEditor
{
    explicit OpenEditor (float scale)
    {
        processor.setGeneratorSeed (11);
        processor.prepareToPlay (48000.0, 512);
        editor = std::make_unique<QuorvelCombEditor> (processor);
        editor->setSize (juce::roundToInt (1240.0f * scale), juce::roundToInt (723.0f * scale));
        editor->generateShownComb();
    }

    QuorvelCombProcessor processor;
    std::unique_ptr<QuorvelCombEditor> editor;
};

void refreshTick (benchmark::State& state)
{
    OpenEditor open (1.0f);
    double now = QuorvelCombEditor::clockNow();
    for (auto _ : state)
    {
        now += 1.0 / 30.0;
        open.editor->refresh (now);
    }
}

void fullRepaint (benchmark::State& state)
{
    const float scale = (float) state.range (0) / 100.0f;
    OpenEditor open (scale);
    auto& editor = *open.editor;
    // A steady frame: the GENERATE kick has died away, the cover is closing.
    editor.refresh (QuorvelCombEditor::clockNow() + 3.0);
    // An opaque window's backing image, as the window system gives it.
    juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
    const auto paintOnce = [&]
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
    };
    paintOnce();
    for (auto _ : state)
    {
        paintOnce();
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK (refreshTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (fullRepaint)->Arg (100)->Arg (175)->Unit (benchmark::kMillisecond);
