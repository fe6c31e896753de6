#include "widgets/CombResponse.h"
#include "widgets/CrtButton.h"
#include "widgets/CrtScreen.h"
#include "widgets/CrtValue.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{
// The busiest comb the screen draws: 16 voices, every loop filter on, drifting.
CombSettings busyComb()
{
    CombSettings s;
    s.density = 16;
    s.feedback = 0.95f;
    s.drift = 0.6f;
    s.disperse = 0.4f;
    s.loopHp = 0.3f;
    s.tilt = 0.5f;
    s.stretch = 2.0f;
    return s;
}

// Paints `c` as a window on a display of that scale would, into one reused image.
void paintRepeatedly (benchmark::State& state, juce::Component& c, std::function<void (int)> beforeEachPaint = {})
{
    const float scale = (float) state.range (0);
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                       juce::roundToInt ((float) c.getHeight() * scale), true);
    int frame = 0;
    for (auto _ : state)
    {
        if (beforeEachPaint)
            beforeEachPaint (frame++);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        c.paintEntireComponent (g, false);
    }
}

std::unique_ptr<qcui::CrtScreen> makeScreen (const CombSettings& s)
{
    auto screen = std::make_unique<qcui::CrtScreen>();
    screen->setBounds (0, 0, 565, 200);
    screen->infoRightInset = 148.0f;
    screen->setInfo ("110.0 HZ  16 VOICES  FB 95%", "COMB 1  SPECIMEN 00001", "DISPERSE 40%  THIN 30%");
    screen->setSettings (s, 48000.0);
    screen->setTime (13.0);
    screen->setVisible (true);
    return screen;
}
} // namespace

// One recomputation of the drawn response: 640 points x 16 voices.
static void combResponse16Voices (benchmark::State& state)
{
    const auto s = busyComb();
    std::vector<float> levels;
    double t = 0.0;
    for (auto _ : state)
    {
        qcui::computeCombResponse (s, 48000.0, t += 1.0 / 30.0, levels);
        benchmark::DoNotOptimize (levels.data());
    }
}
BENCHMARK (combResponse16Voices)->Unit (benchmark::kMicrosecond);

// A refresh of a settled, still curve: every cached layer reused.
static void paintScreenSettled (benchmark::State& state)
{
    auto s = busyComb();
    s.drift = 0.0f;
    auto screen = makeScreen (s);
    paintRepeatedly (state, *screen);
}
BENCHMARK (paintScreenSettled)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

// A refresh with drift: the response is recomputed and the curve image redrawn.
static void paintScreenDrifting (benchmark::State& state)
{
    auto screen = makeScreen (busyComb());
    double t = 13.0;
    paintRepeatedly (state, *screen, [&] (int) { screen->setTime (t += 1.0 / 30.0); });
}
BENCHMARK (paintScreenDrifting)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

// A frame early in a sweep: old and new curves stroked directly, flash noise on top.
static void paintScreenSweeping (benchmark::State& state)
{
    auto screen = makeScreen (busyComb());
    paintRepeatedly (state, *screen, [&] (int frame)
    {
        if (frame % 8 == 0)
            screen->beginSweep();
        screen->setTime (13.0 + 0.05 * (frame % 8));
    });
}
BENCHMARK (paintScreenSweeping)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

// The first paint, or one after a resize or scale change: every layer rebuilt, bypass plate on.
static void paintScreenCold (benchmark::State& state)
{
    auto screen = makeScreen (busyComb());
    screen->bypassed = true;
    screen->showVoicing = true;
    paintRepeatedly (state, *screen, [&] (int frame) { screen->setSize (565 + (frame % 2), 200); });
}
BENCHMARK (paintScreenCold)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

static void paintButton (benchmark::State& state)
{
    qcui::CrtButton button ("SAVE COMB");
    button.setBounds (0, 0, 70, 16);
    button.lit = true;
    button.setVisible (true);
    paintRepeatedly (state, button);
}
BENCHMARK (paintButton)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

static void paintValueField (benchmark::State& state)
{
    qcui::CrtValue field ("SPIRAL");
    field.setBounds (0, 0, 72, 16);
    field.setVisible (true);
    paintRepeatedly (state, field);
}
BENCHMARK (paintValueField)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
