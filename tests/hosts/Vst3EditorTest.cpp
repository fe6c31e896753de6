// The loaded bundle's editor in a host window on the (virtual) X display, as a host shows
// it: the plug-in's own window sits inside the host's at the panel's size, follows the
// host's resizes at the panel's aspect, and the next editor opens at the last scale.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/hosts/Vst3HostHelpers.h"

#include <X11/Xlib.h>

#include <cmath>
#include <memory>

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

// The deepest window below `top` and how deep it lies: the host's window holds the
// embedding window, which holds the plug-in's own (made by the plug-in's connection).
struct DeepestWindow
{
    int depth = 0;
    juce::Rectangle<int> size;
};

DeepestWindow deepestWindowBelow (Display* display, Window top, int depth = 0)
{
    DeepestWindow deepest;
    deepest.depth = depth;
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, top, &attributes))
        deepest.size = { attributes.width, attributes.height };

    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (! XQueryTree (display, top, &root, &parent, &children, &count))
        return deepest;

    for (unsigned int i = 0; i < count; ++i)
    {
        const auto below = deepestWindowBelow (display, children[i], depth + 1);
        if (below.depth > deepest.depth)
            deepest = below;
    }

    if (children != nullptr)
        XFree (children);
    return deepest;
}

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

// The host's window: a plain desktop window whose content is the hosted editor.
class HostWindow final : public juce::DocumentWindow
{
public:
    explicit HostWindow (juce::AudioProcessorEditor& editor)
        : juce::DocumentWindow ("host", juce::Colours::black, 0)
    {
        setTitleBarHeight (0);
        setContentNonOwned (&editor, true);
        setTopLeftPosition (20, 20);
        setVisible (true);
    }

    ~HostWindow() override { clearContentComponent(); }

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
        return deepest.depth >= 2 ? deepest.size : juce::Rectangle<int>();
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
