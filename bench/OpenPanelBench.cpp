#include "editor/QuorvelCombEditor.h"
#include "processor/ParameterIds.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>

#if defined(__linux__)
 #include <dirent.h>
 #include <sys/resource.h>
 #include <time.h>
 #include <unistd.h>
 #include <cstdio>
 #include <cstdlib>
 #include <fstream>
 #include <sstream>
#endif

// What an open, untouched panel costs: the real editor in a window on the (virtual) display,
// the message loop running as it does in the standalone, audio running at real-time pace on a
// thread of its own. Reports the CPU time per second of wall time of this process without the
// audio thread (panel_percent) and, where the X server can be found, of the X server
// (xserver_percent). Run by hand under a virtual display large enough for scale 1.75:
//   xvfb-run -a -s "-screen 0 2560x1440x24" taskset -c 5 build/bench/qc_open_panel_bench
// Arguments: scale x 100, page (0 LFO, 1 ENV), patch (0 default, 1 LFO on FREQ and drift 50 %).
namespace
{
#if defined(__linux__)
double seconds (const timespec& t) { return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec; }

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + 1.0e-6 * (double) usage.ru_utime.tv_usec
           + (double) usage.ru_stime.tv_sec + 1.0e-6 * (double) usage.ru_stime.tv_usec;
}

double threadCpuSeconds (clockid_t clock)
{
    timespec t {};
    clock_gettime (clock, &t);
    return seconds (t);
}

// The X server that serves $DISPLAY: the process whose command line names that display.
int findXServer()
{
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || display[0] != ':')
        return -1;
    const std::string wanted (display);
    int found = -1;
    if (auto* dir = opendir ("/proc"))
    {
        while (auto* entry = readdir (dir))
        {
            const int pid = std::atoi (entry->d_name);
            if (pid <= 0)
                continue;
            std::ifstream file ("/proc/" + std::string (entry->d_name) + "/cmdline");
            std::string arg, first;
            bool isX = false, namesDisplay = false;
            for (int i = 0; std::getline (file, arg, '\0'); ++i)
            {
                if (i == 0)
                    isX = arg.find ("Xvfb") != std::string::npos || arg.find ("Xorg") != std::string::npos;
                namesDisplay = namesDisplay || arg == wanted;
            }
            if (isX && namesDisplay)
                found = pid;
        }
        closedir (dir);
    }
    return found;
}

double otherProcessCpuSeconds (int pid)
{
    if (pid <= 0)
        return 0.0;
    std::ifstream file ("/proc/" + std::to_string (pid) + "/stat");
    std::string text ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    const auto close = text.rfind (')');
    if (close == std::string::npos)
        return 0.0;
    std::istringstream rest (text.substr (close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i)
    {
        if (i == 14)
            utime = std::stoull (field);
        if (i == 15)
            stime = std::stoull (field);
    }
    return (double) (utime + stime) / (double) sysconf (_SC_CLK_TCK);
}

// Renders silence at the pace of a 48 kHz device with 512-sample blocks, so the LFO and the
// envelope publish what the panel shows.
struct AudioPace
{
    explicit AudioPace (QuorvelCombProcessor& p) : processor (p)
    {
        thread = std::thread ([this] { run(); });
    }

    ~AudioPace()
    {
        stop = true;
        thread.join();
    }

    void run()
    {
        pthread_getcpuclockid (pthread_self(), &clock);
        clockReady = true;
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        auto next = std::chrono::steady_clock::now();
        while (! stop)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            next += std::chrono::microseconds (10667);
            std::this_thread::sleep_until (next);
        }
    }

    double cpuSeconds() const { return clockReady ? threadCpuSeconds (clock) : 0.0; }

    QuorvelCombProcessor& processor;
    std::atomic<bool> stop { false }, clockReady { false };
    clockid_t clock {};
    std::thread thread;
};

void setPlain (QuorvelCombProcessor& p, const juce::String& id, float plain)
{
    if (auto* parameter = p.parameters.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

void openPanel (benchmark::State& state)
{
    const float scale = (float) state.range (0) / 100.0f;
    const int page = (int) state.range (1);
    const bool animated = state.range (2) != 0;

    QuorvelCombProcessor processor;
    // As a device's host does: without the rate the processor passes audio through and the
    // LFO and the envelope stand still.
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    if (animated)
    {
        setPlain (processor, perCombParameterId (0, "mod_freq"), 0.5f);
        setPlain (processor, perCombParameterId (0, "drift"), 0.5f);
    }
    AudioPace audio (processor);

    auto editor = std::make_unique<QuorvelCombEditor> (processor);
    editor->setModPage (page);
    editor->setSize (juce::roundToInt (1240.0f * scale), juce::roundToInt (723.0f * scale));
    // An opaque window with the system's title bar around the editor, as the standalone shows it.
    juce::DocumentWindow window ("Quorvel Comb", juce::Colours::black, juce::DocumentWindow::closeButton);
    window.setUsingNativeTitleBar (true);
    window.setContentNonOwned (editor.get(), true);
    window.setTopLeftPosition (0, 0);
    window.setVisible (true);

    auto* mm = juce::MessageManager::getInstance();
    // Mapped, first paint, caches built, and one whole loop of the tube's frames decoded (the
    // first loop decodes and rescales each frame as it first shows).
    mm->runDispatchLoopUntil (7000);

    const int xServer = findXServer();
    for (auto _ : state)
    {
        const double wall0 = juce::Time::getMillisecondCounterHiRes() * 0.001;
        const double cpu0 = processCpuSeconds(), audio0 = audio.cpuSeconds(), x0 = otherProcessCpuSeconds (xServer);
        mm->runDispatchLoopUntil (4000);
        const double wall = juce::Time::getMillisecondCounterHiRes() * 0.001 - wall0;
        const double panel = processCpuSeconds() - cpu0 - (audio.cpuSeconds() - audio0);
        state.counters["panel_percent"] = 100.0 * panel / wall;
        if (xServer > 0)
            state.counters["xserver_percent"] = 100.0 * (otherProcessCpuSeconds (xServer) - x0) / wall;
    }
    window.clearContentComponent();
    editor.reset();
}
#endif
} // namespace

#if defined(__linux__)
BENCHMARK (openPanel)
    ->ArgNames ({ "scale", "page", "animated" })
    ->ArgsProduct ({ { 100, 175 }, { 0, 1 }, { 0, 1 } })
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
#endif
