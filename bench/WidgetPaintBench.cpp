#include "widgets/CombKnob.h"
#include "widgets/EnvScreen.h"
#include "widgets/LaunchButton.h"
#include "widgets/LfoScreen.h"
#include "widgets/Palette.h"
#include "widgets/Tube.h"

#include <benchmark/benchmark.h>

#include <memory>

// One full paint of a widget into an off-screen image at a display scale, as the
// editor's repaint does: the first paint (caches) happens before timing.
namespace
{
void paintLoop (benchmark::State& state, juce::Component& c, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                       juce::roundToInt ((float) c.getHeight() * scale), true);
    const auto paintOnce = [&]
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        c.paintEntireComponent (g, false);
    };
    paintOnce();
    for (auto _ : state)
    {
        paintOnce();
        benchmark::ClobberMemory();
    }
}

struct EnvParameters
{
    EnvParameters()
    {
        const char* ids[] = { "envAttack", "envDecay", "envSustain", "envRelease" };
        const float values[] = { 0.3f, 0.4f, 0.6f, 0.5f };
        for (int i = 0; i < 4; ++i)
            params[(size_t) i] = std::make_unique<juce::AudioParameterFloat> (
                juce::ParameterID { ids[i], 1 }, ids[i], juce::NormalisableRange<float> (0.0f, 1.0f), values[i]);
    }
    std::array<std::unique_ptr<juce::AudioParameterFloat>, 4> params;
};

void envScreen (benchmark::State& state)
{
    EnvParameters p;
    qcui::EnvScreen screen;
    screen.setParameters (p.params[0].get(), p.params[1].get(), p.params[2].get(), p.params[3].get());
    screen.getStage = [] { return 2; };
    screen.getLevel = [] { return 0.8f; };
    screen.hasMidi = [] { return true; };
    screen.setSize (200, 66);
    paintLoop (state, screen, (float) state.range (0) / 100.0f);
}

void tube (benchmark::State& state)
{
    qcui::Tube tube;
    tube.setBounds (925, 92, 200, 362);
    tube.glassArea = { 955, 125, 140, 295 };
    tube.tick (1000.0);
    tube.tick (1000.5);
    if (state.range (1) != 0)
        tube.kickTime = tube.now - 0.3;
    paintLoop (state, tube, (float) state.range (0) / 100.0f);
}

// A comb knob with both rings (the LFO one bipolar) and their live dots: the refresh
// repaints every knob with an active ring at its rate.
void combKnob (benchmark::State& state)
{
    juce::AudioParameterFloat lfoDepth ({ "mod_freq", 1 }, "LFO", -1.0f, 1.0f, 0.4f);
    juce::AudioParameterFloat envDepth ({ "env_freq", 1 }, "ENV", -1.0f, 1.0f, 0.3f);
    qcui::CombKnob knob ("FREQ", qcui::Palette::phosphorGreen, false, true);
    knob.setSize (96, 146);
    knob.slider.setRange (0.0, 1.0);
    knob.slider.setValue (0.35);
    knob.setModSlot (&lfoDepth, [] { return 0.55f; }, 0);
    knob.setModBipolarCallbacks ([] { return true; }, [] (bool) {}, 0);
    knob.setModSlot (&envDepth, [] { return 0.55f; }, 1);
    paintLoop (state, knob, (float) state.range (0) / 100.0f);
}

// The LFO screen with its playhead, repainted at the refresh rate while its page shows.
// Second argument: the shape's point count (0: the default shape), up to the most a
// stored shape may hold.
void lfoScreen (benchmark::State& state)
{
    qcui::LfoScreen screen;
    screen.setSize (200, 66);
    screen.title = "1/4 D";
    screen.getPhase = [] { return 0.3f; };
    if (const auto n = (int) state.range (1); n > 1)
    {
        screen.shape.points.clear();
        for (int i = 0; i < n; ++i)
            screen.shape.points.push_back ({ (float) i / (float) (n - 1), (float) (i % 7) / 6.0f, 0.25f });
    }
    paintLoop (state, screen, (float) state.range (0) / 100.0f);
}
// The cover half open over a half-pushed key: all three images blended.
void launchButton (benchmark::State& state)
{
    qcui::LaunchButton button;
    button.setSize (202, 160);
    button.keyArea = { 34.0f, 35.0f, 137.0f, 98.0f };
    button.openAmount = 0.5f;
    button.pressAmount = 0.5f;
    paintLoop (state, button, (float) state.range (0) / 100.0f);
}
} // namespace

BENCHMARK (launchButton)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (combKnob)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (lfoScreen)->Args ({ 100, 0 })->Args ({ 200, 0 })->Args ({ 100, 64 })->Args ({ 100, 4096 })->Args ({ 175, 4096 })->Unit (benchmark::kMicrosecond);
BENCHMARK (envScreen)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
// Second argument: 1 during a GENERATE kick (strips, flash and arcs).
BENCHMARK (tube)->Args ({ 100, 0 })->Args ({ 200, 0 })->Args ({ 100, 1 })->Args ({ 200, 1 })->Unit (benchmark::kMicrosecond);
