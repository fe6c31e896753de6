#include "editor/QuorvelCombEditor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include <stdlib.h>

// What a large presets folder costs the musician: opening the preset menu (listing, building
// the menu and creating its window), also just after a save, and one step of the LCD's arrows (listing, finding the
// current preset, loading the next). The folder holds 20,000 presets in a temporary HOME.
// Run by hand under a virtual display:
//   xvfb-run -a -s "-screen 0 1920x1080x24" taskset -c 5 build/bench/qc_preset_folder_bench
namespace
{
constexpr int presetCount = 20000;

// One HOME for the whole run, removed at exit; the real home folder is never touched.
struct TemporaryHomeWithPresets
{
    TemporaryHomeWithPresets()
    {
        char pattern[] = "/tmp/qc-preset-folder-bench-XXXXXX";
        home = juce::File (juce::String (::mkdtemp (pattern)));
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

        QuorvelCombProcessor p;
        p.savePreset ("seed");
        const auto seed = p.getPresetsFolder().getChildFile ("SEED.qcomb");
        juce::MemoryBlock bytes;
        seed.loadFileAsData (bytes);
        for (int i = 0; i < presetCount; ++i)
            p.getPresetsFolder()
                .getChildFile ("PRESET " + juce::String (i).paddedLeft ('0', 5) + ".qcomb")
                .replaceWithData (bytes.getData(), bytes.getSize());
    }

    ~TemporaryHomeWithPresets() { home.deleteRecursively(); }

    juce::File home;
};

const TemporaryHomeWithPresets& presets()
{
    static const TemporaryHomeWithPresets instance;
    return instance;
}

struct OpenEditor
{
    OpenEditor()
    {
        presets();
        editor = std::make_unique<QuorvelCombEditor> (processor);
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    ~OpenEditor() { editor->removeFromDesktop(); }

    QuorvelCombProcessor processor;
    std::unique_ptr<QuorvelCombEditor> editor;
};

// Times the menu's opening; before each, untimed, whatever the benchmark does first.
void timeMenuOpenings (benchmark::State& state, const std::function<void (OpenEditor&)>& beforeEach)
{
    OpenEditor open;
    for (auto _ : state)
    {
        state.PauseTiming();
        beforeEach (open);
        state.ResumeTiming();
        open.editor->showPresetMenu();
        state.PauseTiming();
        juce::PopupMenu::dismissAllActiveMenus();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        state.ResumeTiming();
    }
}

void presetMenuOpen (benchmark::State& state)
{
    timeMenuOpenings (state, [] (OpenEditor&) {});
}

// The first opening after a save into the folder.
void presetMenuOpenAfterSave (benchmark::State& state)
{
    int saved = 0;
    timeMenuOpenings (state, [&saved] (OpenEditor& open) { open.processor.savePreset ("NEW " + juce::String (saved++)); });
}

void arrowStep (benchmark::State& state)
{
    OpenEditor open;
    open.processor.setPresetName ("PRESET 10000");
    for (auto _ : state)
        open.editor->stepPreset (+1);
}

void userPresetListing (benchmark::State& state)
{
    presets();
    QuorvelCombProcessor processor;
    for (auto _ : state)
        benchmark::DoNotOptimize (processor.getUserPresetFiles());
}
} // namespace

BENCHMARK (presetMenuOpen)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (presetMenuOpenAfterSave)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (arrowStep)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (userPresetListing)->Unit (benchmark::kMillisecond)->MinTime (2.0);
