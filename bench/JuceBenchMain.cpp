#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

// The main of every benchmark that links the plug-in's code: the framework's message
// manager and GUI state must exist before a processor or a component is made.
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
