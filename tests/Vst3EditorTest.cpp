// The loaded bundle's editor in a host window on the (virtual) X display, as a host shows
// it: the plug-in's own window sits inside the host's at the editor's size, follows the
// host's resizes, and goes when the host closes the editor.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/Vst3HostHelpers.h"

#include <X11/Xlib.h>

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
    explicit ShownEditor (juce::AudioPluginInstance& plugin)
        : editor (plugin.createEditorIfNeeded())
    {
        if (editor != nullptr)
            window = std::make_unique<HostWindow> (*editor);
    }

    ~ShownEditor()
    {
        window.reset();
        editor.reset();
    }

    // The plug-in's window as the X server sees it, once it has been embedded.
    juce::Rectangle<int> pluginWindowSize (Display* display) const
    {
        const auto deepest = deepestWindowBelow (display, window->xWindow());
        return deepest.depth >= 2 ? deepest.size : juce::Rectangle<int>();
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<HostWindow> window;
};
} // namespace

TEST (Vst3HostEditor, OpensInAHostWindowFollowsAResizeAndCloses)
{
    XConnection x;
    if (x.display == nullptr)
        GTEST_SKIP() << "no X display";

    auto plugin = Vst3Host::load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    {
        ShownEditor shown (*plugin);
        ASSERT_NE (shown.editor, nullptr);
        ASSERT_NE (shown.window->xWindow(), 0ul);

        const auto opened = shown.editor->getLocalBounds();
        EXPECT_GT (opened.getWidth(), 100);
        EXPECT_GT (opened.getHeight(), 100);

        // The plug-in embeds its own window in the host's, at the editor's size.
        ASSERT_TRUE (pumpUntil ([&] { return shown.pluginWindowSize (x.display) == opened; }))
            << "the plug-in's window is " << shown.pluginWindowSize (x.display).toString() << ", the host's "
            << opened.toString();

        // A host resize: the editor ends at a size the plug-in accepts, and its window follows.
        shown.editor->setSize (opened.getWidth() + 200, opened.getHeight() + 80);
        const auto resized = shown.editor->getLocalBounds();
        EXPECT_TRUE (pumpUntil ([&] { return shown.pluginWindowSize (x.display) == resized; }))
            << "the plug-in's window is " << shown.pluginWindowSize (x.display).toString() << ", the host's "
            << resized.toString();
    }

    // Closed by the host: the plug-in has no editor left, and a new one opens.
    EXPECT_EQ (plugin->getActiveEditor(), nullptr);
    ShownEditor again (*plugin);
    ASSERT_NE (again.editor, nullptr);
    const auto reopened = again.editor->getLocalBounds();
    EXPECT_TRUE (pumpUntil ([&] { return again.pluginWindowSize (x.display) == reopened; }));
}
