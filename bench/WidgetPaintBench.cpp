#include "widgets/CombKnob.h"
#include "widgets/EnvScreen.h"
#include "widgets/LaunchButton.h"
#include "widgets/LfoScreen.h"
#include "widgets/Palette.h"
#include "widgets/Tube.h"
#include "widgets/ImageResources.h"
#include "widgets/PixelAligned.h"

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

} // namespace

namespace qcui
{
// Fixes the tube's random numbers, so that runs (and versions) see the same bubbles.
struct TubeTestAccess
{
    static void seed (Tube& t, juce::int64 seed) { t.random.setSeed (seed); }
};
} // namespace qcui

namespace
{
// The tube as the editor shows it: ticked at 30 Hz over its part of the panel, each tick
// painting only what the tube asked to repaint (the panel behind it, then the tube). One
// iteration is one second of animation, so its time is the share of a core the tube takes.
// Warmed up over a whole loop first, so every frame is decoded and scaled.
struct TubeOnPanel : juce::Component
{
    // Collects the tube's repaint requests instead of passing them to a window.
    struct Requests final : juce::CachedComponentImage
    {
        explicit Requests (qcui::Tube& t) : tube (t) {}
        void paint (juce::Graphics& g) override { tube.paint (g); }
        bool invalidateAll() override { region.add (tube.getLocalBounds()); return false; }
        bool invalidate (const juce::Rectangle<int>& r) override { region.add (r); return false; }
        void releaseResources() override {}
        qcui::Tube& tube;
        juce::RectangleList<int> region;
    };

    explicit TubeOnPanel (float s) : scale (s)
    {
        setSize (200, 362);
        addAndMakeVisible (tube);
        tube.setBounds (getLocalBounds());
        tube.glassArea = { 30, 33, 140, 295 };
        tube.setCachedComponentImage (requests = new Requests (tube));
        qcui::TubeTestAccess::seed (tube, 17);
        // The panel behind, cut out once at the display's pixel size, as the editor caches it.
        panel = juce::Image (juce::Image::RGB, juce::roundToInt (200 * scale), juce::roundToInt (362 * scale), true);
        juce::Graphics g (panel);
        g.drawImage (qcui::backgroundImage(), 0, 0, panel.getWidth(), panel.getHeight(), 925 * 2, 92 * 2, 400, 724);
        image = juce::Image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    }

    void paint (juce::Graphics& g) override { qcui::drawPixelAligned (g, panel, {}, scale); }

    void step()
    {
        t += 1.0 / 30.0;
        tube.tick (t);
        if (requests->region.isEmpty())
            return;
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (requests->region);
        requests->region.clear();
        paintEntireComponent (g, false);
    }

    float scale;
    double t = 1000.0;
    qcui::Tube tube;
    Requests* requests = nullptr;
    juce::Image panel, image;
};

// One second of animation; a function of its own so that a profiler can count it alone
// (valgrind --tool=callgrind --toggle-collect='*animateOneSecond*').
[[gnu::noinline]] void animateOneSecond (TubeOnPanel& p)
{
    for (int i = 0; i < 30; ++i)
        p.step();
}

void tubeLoop (benchmark::State& state)
{
    TubeOnPanel p ((float) state.range (0) / 100.0f);
    for (int i = 0; i < 200; ++i)
        p.step();
    for (auto _ : state)
        animateOneSecond (p);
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
BENCHMARK (tubeLoop)->Arg (100)->Arg (175)->Unit (benchmark::kMillisecond);
