// The loaded bundle's editor in a host window on the (virtual) X display, as a host shows
// it: the plug-in's own window sits inside the host's at the panel's size, follows the
// host's resizes at the panel's aspect, and the next editor opens at the last scale; and,
// under a window manager, the host's keys around clicks on the panel.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/PanelLayout.h"
#include "tests/hosts/DeepestWindow.h"
#include "tests/hosts/WindowManagerRunning.h"
#include "tests/hosts/Vst3HostHelpers.h"

#include <cmath>
#include <memory>

#undef KeyPress // Xlib's event type, named like the framework's key class

namespace
{
// A second connection to the display, to see the windows as the X server has them.
struct XConnection
{
    XConnection()
    {
        // The plug-in sets properties whose atoms a bare server without a window manager
        // lacks; like any desktop host, keep such errors from ending the process.
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        display = XOpenDisplay (nullptr);
    }
    ~XConnection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
    Display* display = nullptr;
};

// Runs the host's message loop, which also drives the plug-in's (its timers and X events
// reach it through the run loop the host hands over), until `done` or a generous limit.
template <typename Condition>
bool pumpUntil (Condition done, int limitMs = 15000)
{
    const auto limit = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > limit)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}

// The host's window: a plain desktop window whose content is the hosted editor. Like a desktop
// host's, it takes every key that comes to it for its own (space for the transport, and so on).
class HostWindow final : public juce::DocumentWindow
{
public:
    explicit HostWindow (juce::AudioProcessorEditor& editor)
        : juce::DocumentWindow ("host", juce::Colours::black, 0)
    {
        setTitleBarHeight (0);
        setWantsKeyboardFocus (true);
        setContentNonOwned (&editor, true);
        setTopLeftPosition (20, 20);
        setVisible (true);
    }

    ~HostWindow() override { clearContentComponent(); }

    bool keyPressed (const juce::KeyPress& key) override
    {
        keys.add (key);
        return true;
    }

    juce::Array<juce::KeyPress> keys;

    Window xWindow() const
    {
        auto* peer = getPeer();
        return peer != nullptr ? (Window) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
    }
};

struct ShownEditor
{
    explicit ShownEditor (juce::AudioPluginInstance& pluginIn)
        : plugin (pluginIn), editor (plugin.createEditorIfNeeded())
    {
        if (editor != nullptr)
            window = std::make_unique<HostWindow> (*editor);
    }

    // As the framework's own hosts close an editor: the instance is told before it goes.
    ~ShownEditor()
    {
        window.reset();
        if (editor != nullptr)
            plugin.editorBeingDeleted (editor.get());
        editor.reset();
    }

    // The plug-in's window as the X server sees it, once it has been embedded.
    juce::Rectangle<int> pluginWindowSize (Display* display) const
    {
        const auto deepest = deepestWindowBelow (display, window->xWindow());
        return deepest.depth >= 2 ? juce::Rectangle<int> (deepest.width, deepest.height) : juce::Rectangle<int>();
    }

    juce::AudioPluginInstance& plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<HostWindow> window;
};
} // namespace

TEST (Vst3HostEditor, OpensAtThePanelsSizeKeepsItsAspectAndReopensAtTheLastScale)
{
    XConnection x;
    if (x.display == nullptr)
        GTEST_SKIP() << "no X display";

    auto plugin = Vst3Host::load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());
    const auto aspect = 1240.0 / 723.0;
    juce::Rectangle<int> resized;

    {
        ShownEditor shown (*plugin);
        ASSERT_NE (shown.editor, nullptr);
        ASSERT_NE (shown.window->xWindow(), 0ul);

        // The panel's design size at scale 1 (the virtual display's scale is 1), with the
        // plug-in's own window embedded in the host's at that size.
        EXPECT_EQ (shown.editor->getLocalBounds(), juce::Rectangle<int> (1240, 723));
        ASSERT_TRUE (pumpUntil ([&] { return shown.pluginWindowSize (x.display) == juce::Rectangle<int> (1240, 723); }))
            << "the plug-in's window is " << shown.pluginWindowSize (x.display).toString();

        // A host resize off the aspect: the plug-in answers with the nearest size at its
        // aspect, the host's window takes it and the plug-in's window follows.
        shown.editor->setSize (1860, 1000);
        resized = shown.editor->getLocalBounds();
        EXPECT_NEAR ((double) resized.getWidth() / resized.getHeight(), aspect, 2.0e-3) << resized.toString();
        EXPECT_GT (resized.getWidth(), 1240);
        EXPECT_TRUE (pumpUntil ([&] { return shown.pluginWindowSize (x.display) == resized; }))
            << "the plug-in's window is " << shown.pluginWindowSize (x.display).toString() << ", the host's "
            << resized.toString();

        // Beyond the largest scale the editor stops at 1.75 times the design size.
        shown.editor->setSize (4000, 4000);
        EXPECT_EQ (shown.editor->getWidth(), 2170);
        EXPECT_NEAR (shown.editor->getHeight(), 2170.0 / aspect, 1.0);
        shown.editor->setSize (resized.getWidth(), resized.getHeight());
        EXPECT_EQ (shown.editor->getLocalBounds(), resized);

        // The scale is remembered in the plug-in's state once the resize has settled.
        const auto storedScale = [&]
        {
            juce::MemoryBlock state;
            plugin->getStateInformation (state);
            auto xml = Vst3Host::pluginStateXml (state);
            auto* ui = xml != nullptr ? xml->getChildByName ("UI") : nullptr;
            return ui != nullptr ? ui->getDoubleAttribute ("uiScale", -1.0) : -1.0;
        };
        const double expected = resized.getWidth() / 1240.0;
        EXPECT_TRUE (pumpUntil ([&] { return std::abs (storedScale() - expected) < 1.0e-3; }))
            << "stored " << storedScale() << ", expected " << expected;
    }

    // Closed by the host: the plug-in has no editor left, and the next one opens at the
    // scale the last one had (its height rounded from the width, so within a pixel).
    EXPECT_EQ (plugin->getActiveEditor(), nullptr);
    ShownEditor again (*plugin);
    ASSERT_NE (again.editor, nullptr);
    const auto reopened = again.editor->getLocalBounds();
    EXPECT_EQ (reopened.getWidth(), resized.getWidth());
    EXPECT_NEAR (reopened.getHeight(), resized.getHeight(), 1);
    EXPECT_TRUE (pumpUntil ([&] { return again.pluginWindowSize (x.display) == reopened; }));
}

namespace
{
// Runs xdotool while the host's message loop keeps running; true when it succeeded.
bool xdotool (const juce::StringArray& args)
{
    juce::StringArray command { "xdotool" };
    command.addArray (args);
    juce::ChildProcess process;
    if (! process.start (command, 0))
        return false;
    if (! pumpUntil ([&] { return ! process.isRunning(); }, 10000))
    {
        process.kill();
        return false;
    }
    return process.getExitCode() == 0;
}

juce::StringArray at (const ShownEditor& shown, juce::Point<int> p)
{
    return { "mousemove", "--window", juce::String ((juce::uint64) shown.window->xWindow()), juce::String (p.x),
             juce::String (p.y) };
}

juce::Point<int> centreOf (PanelLayout::Row row) { return PanelLayout::row (row).getCentre(); }

bool click (const ShownEditor& shown, juce::Point<int> p)
{
    auto args = at (shown, p);
    args.addArray ({ "click", "1" });
    return xdotool (args);
}

// Pressed at `from` and dragged 60 px up in six steps.
bool dragUp (const ShownEditor& shown, juce::Point<int> from)
{
    auto args = at (shown, from);
    args.addArray ({ "mousedown", "1" });
    for (int step = 1; step <= 6; ++step)
        args.addArray (at (shown, from.translated (0, -10 * step)));
    args.addArray ({ "mouseup", "1" });
    return xdotool (args);
}

bool pressReachesHost (const ShownEditor& shown, const juce::String& name, const juce::KeyPress& key)
{
    shown.window->keys.clear();
    return xdotool ({ "key", name }) && pumpUntil ([&] { return shown.window->keys.contains (key); }, 3000);
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (64) == name)
            return p;
    return nullptr;
}

} // namespace

// Under a window manager, with the host's window active: clicks and drags on the panel, then
// keys the panel does not use, which the host must get; Ctrl+Z and Ctrl+Shift+Z stay the panel's.
TEST (Vst3HostKeys, AfterAClickOrDragOnThePanelTheHostGetsItsKeysAndCtrlZStaysThePanels)
{
    XConnection x;
    if (x.display == nullptr || ! windowManagerRunning (x.display))
        GTEST_SKIP() << "needs an X display with a window manager (tests/hosts/under-window-manager.sh)";

    auto plugin = Vst3Host::load();
    ASSERT_NE (plugin, nullptr);
    ShownEditor shown (*plugin);
    ASSERT_NE (shown.editor, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return ! shown.pluginWindowSize (x.display).isEmpty(); }))
        << "the plug-in's window never showed";
    ASSERT_TRUE (xdotool ({ "windowactivate", "--sync", juce::String ((juce::uint64) shown.window->xWindow()) }));

    const std::pair<const char*, juce::KeyPress> keys[] {
        { "space", juce::KeyPress (juce::KeyPress::spaceKey) },
        { "Return", juce::KeyPress (juce::KeyPress::returnKey) },
        { "q", juce::KeyPress ('q') },
        { "Left", juce::KeyPress (juce::KeyPress::leftKey) },
        { "F5", juce::KeyPress (juce::KeyPress::F5Key) },
        { "shift+a", juce::KeyPress ('a', juce::ModifierKeys::shiftModifier, 0) },
        { "ctrl+s", juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0) },
    };
    const auto expectHostGetsEveryKey = [&] (const char* after)
    {
        for (const auto& [name, key] : keys)
            EXPECT_TRUE (pressReachesHost (shown, name, key)) << name << " after " << after << " did not reach the host";
    };

    auto* bypass = parameterNamed (*plugin, "Bypass");
    auto* output = parameterNamed (*plugin, "Output");
    ASSERT_TRUE (bypass != nullptr && output != nullptr);
    ASSERT_TRUE (click (shown, centreOf (PanelLayout::bypassRow)));
    ASSERT_TRUE (pumpUntil ([&] { return bypass->getValue() > 0.5f; })) << "the click did not reach BYPASS";
    expectHostGetsEveryKey ("a click on BYPASS");
    EXPECT_GT (bypass->getValue(), 0.5f) << "a key clicked BYPASS again";

    const float before = output->getValue();
    ASSERT_TRUE (dragUp (shown, centreOf (PanelLayout::outputRow)));
    ASSERT_TRUE (pumpUntil ([&] { return output->getValue() > before + 0.01f; })) << "the drag did not reach OUTPUT";
    const float turned = output->getValue();
    expectHostGetsEveryKey ("a drag of OUTPUT");

    // The panel's own shortcuts, with the pointer still over it; the host does not get them.
    shown.window->keys.clear();
    ASSERT_TRUE (xdotool ({ "key", "ctrl+z" }));
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (output->getValue() - before) < 1.0e-4f; })) << "Ctrl+Z did not undo the drag";
    ASSERT_TRUE (xdotool ({ "key", "ctrl+shift+z" }));
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (output->getValue() - turned) < 1.0e-4f; })) << "Ctrl+Shift+Z did not redo it";
    pumpUntil ([] { return false; }, 300);
    EXPECT_FALSE (shown.window->keys.contains (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0))) << "the host saw Ctrl+Z as well";

    // The pointer gone from the panel, past the host's window.
    ASSERT_TRUE (xdotool ({ "mousemove", "1900", "1060" }));
    EXPECT_TRUE (pressReachesHost (shown, "space", juce::KeyPress (juce::KeyPress::spaceKey))) << "space after the pointer left";
}
