#include "widgets/LaunchButton.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Message-thread cost of repainting one widget in full, as a window does after an
// animation step, at the panel's 1x and a high-density 2x pixel scale.
namespace
{
void paintInto (juce::Image& image, juce::Component& component, float scale)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, false);
}
} // namespace

// The cover half open over a half-pushed key: all three images blended.
static void launchButtonRepaint (benchmark::State& state)
{
    const float scale = (float) state.range (0);
    qcui::LaunchButton button;
    button.setSize (202, 160);
    button.keyArea = { 34.0f, 35.0f, 137.0f, 98.0f };
    button.openAmount = 0.5f;
    button.pressAmount = 0.5f;
    juce::Image image (juce::Image::ARGB, (int) (202 * scale), (int) (160 * scale), true);
    paintInto (image, button, scale); // decode the images outside the timing
    for (auto _ : state)
    {
        paintInto (image, button, scale);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (launchButtonRepaint)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
