// The panel of the built "Quorvel Comb.clap" under a host that keeps to the letter of the CLAP
// event-loop rules (StrictHostLoop), clicked and dragged through the X server with xdotool; and
// the host's keys around those clicks, under a window manager.

#include "ClapTestHost.h"
#include "StrictHostLoop.h"
#include "editor/PanelLayout.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "tests/hosts/WindowManagerRunning.h"
#include <dlfcn.h>
#include <unistd.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

using namespace clapTest;

namespace
{
const clap_plugin_entry* entry = nullptr;
const clap_plugin_factory* factory = nullptr;

// Runs xdotool with `args` while the host's loop keeps running; true when it succeeded.
bool xdotool (StrictHostLoop& loop, std::vector<std::string> args)
{
    args.insert (args.begin(), "xdotool");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    pid_t pid = 0;
    if (posix_spawnp (&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0)
        return false;

    int status = -1;
    const bool exited = loop.runUntil ([&] { return waitpid (pid, &status, WNOHANG) == pid; }, 10000);
    if (! exited)
    {
        kill (pid, SIGKILL);
        waitpid (pid, &status, 0);
        return false;
    }
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

std::vector<std::string> at (Window window, juce::Point<int> p)
{
    return { "mousemove", "--window", std::to_string (window), std::to_string (p.x), std::to_string (p.y) };
}

// Pressed at `from` and dragged 60 px up (or down) in six steps.
std::vector<std::string> dragUp (Window window, juce::Point<int> from, bool down = false)
{
    auto drag = at (window, from);
    drag.insert (drag.end(), { "mousedown", "1" });
    for (int step = 1; step <= 6; ++step)
    {
        const auto moved = at (window, from.translated (0, (down ? 10 : -10) * step));
        drag.insert (drag.end(), moved.begin(), moved.end());
    }
    drag.insert (drag.end(), { "mouseup", "1" });
    return drag;
}

// One plug-in instance with its panel open in a window of the host's own.
struct Panel
{
    Panel (Display* displayIn, StrictHostLoop& loopIn, int x, int y) : display (displayIn), loop (loopIn)
    {
        host.onResizeRequest = [this] (uint32_t w, uint32_t h)
        {
            XResizeWindow (display, parent, w, h);
            XSync (display, False);
            return true;
        };

        plugin = factory->create_plugin (factory, host.get(), "com.zubo.quorvelcomb");
        if (plugin == nullptr || ! plugin->init (plugin))
            return;
        loop.add (host, plugin);
        gui = extension<clap_plugin_gui> (plugin, QCLAP_EXT_GUI);
        params = extension<clap_plugin_params> (plugin, QCLAP_EXT_PARAMS);

        if (! gui->create (plugin, QCLAP_WINDOW_API_X11, false) || ! gui->get_size (plugin, &width, &height))
            return;
        parent = XCreateSimpleWindow (display, DefaultRootWindow (display), x, y, width, height, 0, 0, 0);
        XMapWindow (display, parent);
        XSync (display, False);

        clap_window window {};
        window.api = QCLAP_WINDOW_API_X11;
        window.x11 = parent;
        open = gui->set_parent (plugin, &window) && gui->show (plugin);
    }

    ~Panel()
    {
        close();
        if (plugin != nullptr)
        {
            loop.remove (plugin);
            plugin->destroy (plugin);
        }
    }

    void close()
    {
        if (! open)
            return;
        gui->hide (plugin);
        gui->destroy (plugin);
        open = false;
        XDestroyWindow (display, parent);
        XSync (display, False);
    }

    // As a host resizes: a size near `wantedWidth` at the panel's aspect, as the plug-in
    // adjusts it, given to the host's window and then to the plug-in.
    bool resizeAsAHost (uint32_t wantedWidth)
    {
        uint32_t w = wantedWidth, h = wantedWidth * PanelLayout::designHeight / PanelLayout::designWidth;
        if (! gui->adjust_size (plugin, &w, &h))
            return false;
        XResizeWindow (display, parent, w, h);
        XSync (display, False);
        width = w;
        height = h;
        return gui->set_size (plugin, w, h);
    }

    // The plug-in's own window, viewable inside the host's at the host window's size.
    bool showing() const
    {
        Window root = 0, up = 0, *children = nullptr;
        unsigned int count = 0;
        if (! XQueryTree (display, parent, &root, &up, &children, &count))
            return false;
        bool found = false;
        XWindowAttributes outer {};
        XGetWindowAttributes (display, parent, &outer);
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes a {};
            if (XGetWindowAttributes (display, children[i], &a) && a.map_state == IsViewable
                && a.width == outer.width && a.height == outer.height)
                found = true;
        }
        if (children != nullptr)
            XFree (children);
        return found;
    }

    // The centre of a layout row, in the host window's pixels at the panel's present size.
    juce::Point<int> centreOf (PanelLayout::Row row) const
    {
        const double scale = (double) currentWidth() / PanelLayout::designWidth;
        const auto c = PanelLayout::row (row).toDouble().getCentre() * scale;
        return { (int) std::lround (c.x), (int) std::lround (c.y) };
    }

    // A resize ends some 150 ms after the last size change, when the panel shows its controls
    // again at the new scale and remembers that scale in the plug-in's state.
    bool settled() const
    {
        const auto state = saveState (plugin);
        const std::string text (state.begin(), state.end());
        const auto at = text.find ("uiScale=\"");
        const double stored = at == std::string::npos ? 1.0 : std::atof (text.c_str() + at + 9);
        return std::abs (stored - currentWidth() / 1240.0) < 1.0e-3;
    }

    uint32_t currentWidth() const
    {
        uint32_t w = 0, h = 0;
        gui->get_size (plugin, &w, &h);
        return w;
    }

    clap_id idOf (const char* name) const
    {
        const auto all = allParams (plugin);
        const auto* p = findParam (all, name);
        return p != nullptr ? p->info.id : QCLAP_INVALID_ID;
    }

    double value (clap_id id) const
    {
        double v = std::nan ("");
        params->get_value (plugin, id, &v);
        return v;
    }

    // What the host saw for one parameter: gesture begins, ends and the last value.
    struct Seen
    {
        int begins = 0, ends = 0, values = 0;
        double last = std::nan ("");
    };
    Seen seen (clap_id id) const
    {
        Seen s;
        for (const auto& e : loop.eventsFrom (plugin))
        {
            if (e.paramId != id)
                continue;
            s.begins += e.type == QCLAP_EVENT_PARAM_GESTURE_BEGIN;
            s.ends += e.type == QCLAP_EVENT_PARAM_GESTURE_END;
            if (e.type == QCLAP_EVENT_PARAM_VALUE)
            {
                ++s.values;
                s.last = e.value;
            }
        }
        return s;
    }

    Display* display;
    StrictHostLoop& loop;
    TestHost host;
    const clap_plugin* plugin = nullptr;
    const clap_plugin_gui* gui = nullptr;
    const clap_plugin_params* params = nullptr;
    Window parent = 0;
    uint32_t width = 0, height = 0;
    bool open = false;
};

class ClapPanelMouse : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        const char* given = std::getenv ("QC_CLAP_PATH");
        const std::string path = given != nullptr ? given : QC_CLAP_PATH;
        library = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (library, nullptr) << dlerror();
        entry = static_cast<const clap_plugin_entry*> (dlsym (library, QCLAP_ENTRY_SYMBOL));
        ASSERT_NE (entry, nullptr);
        ASSERT_TRUE (entry->init (path.c_str()));
        factory = static_cast<const clap_plugin_factory*> (entry->get_factory (QCLAP_PLUGIN_FACTORY_ID));
    }

    static void TearDownTestSuite()
    {
        if (entry != nullptr)
            entry->deinit();
        if (library != nullptr)
            dlclose (library);
        entry = nullptr;
        library = nullptr;
    }

protected:
    void SetUp() override
    {
        ASSERT_NE (factory, nullptr);
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            GTEST_SKIP() << "no X display";
        // Like any desktop host, keep X errors from ending the process: on a bare X server
        // without a window manager the framework sets properties whose atoms do not exist.
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        const auto* screen = DefaultScreenOfDisplay (display);
        if (WidthOfScreen (screen) < 1600 || HeightOfScreen (screen) < 900)
            GTEST_SKIP() << "the screen is too small for the panels";
    }

    void TearDown() override
    {
        if (display != nullptr)
        {
            xdotool (loop, { "mousemove", "1599", "899" });
            XCloseDisplay (display);
        }
    }

    // Clicks BYPASS and checks that the plug-in and its host both took it.
    void clickBypass (Panel& panel)
    {
        const clap_id bypass = panel.idOf ("Bypass");
        ASSERT_NE (bypass, QCLAP_INVALID_ID);
        ASSERT_EQ (panel.value (bypass), 0.0);

        auto args = at (panel.parent, panel.centreOf (PanelLayout::bypassRow));
        args.insert (args.end(), { "click", "1" });
        ASSERT_TRUE (xdotool (loop, args));

        EXPECT_TRUE (loop.runUntil ([&] { return panel.value (bypass) == 1.0; })) << "the click did not reach BYPASS";
        EXPECT_TRUE (loop.runUntil ([&] { return panel.seen (bypass).ends == 1; }));
        const auto seen = panel.seen (bypass);
        EXPECT_EQ (seen.begins, 1);
        EXPECT_EQ (seen.ends, 1);
        EXPECT_EQ (seen.last, 1.0) << "the host holds the value the panel set";
    }

    Display* display = nullptr;
    StrictHostLoop loop;
    static void* library;
};

void* ClapPanelMouse::library = nullptr;
} // namespace

TEST_F (ClapPanelMouse, ClicksDragsAndTheResizeCornerReachThePanel)
{
    Panel panel (display, loop, 0, 0);
    ASSERT_TRUE (panel.open);
    ASSERT_TRUE (loop.runUntil ([&] { return panel.showing(); })) << "the panel's window never showed";

    clickBypass (panel);

    // OUTPUT: pressed at the knob's centre and dragged 60 px up.
    const clap_id output = panel.idOf ("Output");
    const double before = panel.value (output);
    ASSERT_TRUE (xdotool (loop, dragUp (panel.parent, panel.centreOf (PanelLayout::outputRow))));

    EXPECT_TRUE (loop.runUntil ([&] { return panel.seen (output).ends == 1; })) << "the drag did not reach OUTPUT";
    const auto seen = panel.seen (output);
    EXPECT_GT (panel.value (output), before + 1.0) << "a drag up turns OUTPUT up";
    EXPECT_EQ (seen.begins, 1);
    EXPECT_GE (seen.values, 2) << "the host follows the drag";
    EXPECT_NEAR (seen.last, panel.value (output), 1.0e-4);

    // The resize corner, dragged 300 px left: the host is asked for a smaller window at the
    // panel's aspect.
    const auto corner = juce::Point<int> ((int) panel.width - 6, (int) panel.height - 6);
    auto resize = at (panel.parent, corner);
    resize.insert (resize.end(), { "mousedown", "1" });
    for (int step = 1; step <= 6; ++step)
    {
        const auto moved = at (panel.parent, corner.translated (-50 * step, -30 * step));
        resize.insert (resize.end(), moved.begin(), moved.end());
    }
    resize.insert (resize.end(), { "mouseup", "1" });
    ASSERT_TRUE (xdotool (loop, resize));

    EXPECT_TRUE (loop.runUntil ([&] { return ! panel.host.resizeRequests.empty(); })) << "the corner did not resize";
    ASSERT_FALSE (panel.host.resizeRequests.empty());
    const auto [w, h] = panel.host.resizeRequests.back();
    EXPECT_NEAR ((double) w, panel.width - 300.0, 20.0);
    EXPECT_NEAR ((double) w / h, 1240.0 / 723.0, 5.0e-3);
    EXPECT_TRUE (loop.runUntil ([&] { return panel.showing() && panel.currentWidth() == w && panel.settled(); }));

    // The panel still answers at its new size, where the layout puts the control now.
    const clap_id bypass = panel.idOf ("Bypass");
    auto click = at (panel.parent, panel.centreOf (PanelLayout::bypassRow));
    click.insert (click.end(), { "click", "1" });
    ASSERT_TRUE (xdotool (loop, click));
    EXPECT_TRUE (loop.runUntil ([&] { return panel.value (bypass) == 0.0; })) << "BYPASS did not turn off again";
}

TEST_F (ClapPanelMouse, TwoOpenPanelsBothAnswerAndCloseInEitherOrder)
{
    for (const bool firstClosesFirst : { true, false })
    {
        SCOPED_TRACE (firstClosesFirst ? "first closed first" : "second closed first");
        auto first = std::make_unique<Panel> (display, loop, 0, 0);
        auto second = std::make_unique<Panel> (display, loop, 800, 0);
        ASSERT_TRUE (first->open && second->open);

        // Both at the smallest scale, side by side.
        for (auto* p : { first.get(), second.get() })
        {
            uint32_t w = 744, h = 434;
            ASSERT_TRUE (p->gui->adjust_size (p->plugin, &w, &h));
            ASSERT_TRUE (p->gui->set_size (p->plugin, w, h));
            XResizeWindow (display, p->parent, w, h);
            XSync (display, False);
        }
        ASSERT_TRUE (loop.runUntil ([&] { return first->showing() && second->showing() && first->settled() && second->settled(); }));

        clickBypass (*second);
        clickBypass (*first);

        // Closing one leaves the other answering; closing both leaves a loop that still runs.
        auto& closed = firstClosesFirst ? first : second;
        auto& kept = firstClosesFirst ? second : first;
        closed.reset();
        EXPECT_FALSE (kept->host.fds.empty()) << "the framework's descriptors are watched through the instance left";
        const clap_id bypass = kept->idOf ("Bypass");
        auto click = at (kept->parent, kept->centreOf (PanelLayout::bypassRow));
        click.insert (click.end(), { "click", "1" });
        ASSERT_TRUE (xdotool (loop, click));
        EXPECT_TRUE (loop.runUntil ([&] { return kept->value (bypass) == 0.0; })) << "the panel left open stopped answering";
        kept.reset();
    }
}

// A musician resizes the host's windows and goes on turning knobs: each drag reaches the panel
// it was made on, at the control the panel now shows there, and no other instance's.
TEST_F (ClapPanelMouse, DragsReachTheirOwnPanelAfterTheHostResizes)
{
    const bool managed = windowManagerRunning (display);
    struct Case
    {
        int instances;
        uint32_t width;
    };
    for (const auto& c : { Case { 1, 992 }, Case { 2, 744 }, Case { 2, 1488 } })
    {
        SCOPED_TRACE (std::to_string (c.instances) + " panels resized to " + std::to_string (c.width));
        std::vector<std::unique_ptr<Panel>> panels;
        for (int i = 0; i < c.instances; ++i)
            panels.push_back (std::make_unique<Panel> (display, loop, 400 * i, 0)); // overlapping
        for (auto& p : panels)
        {
            ASSERT_TRUE (p->open);
            ASSERT_TRUE (loop.runUntil ([&] { return p->showing(); })) << "the panel's window never showed";
            ASSERT_TRUE (p->resizeAsAHost (c.width));
        }
        for (auto& p : panels)
            ASSERT_TRUE (loop.runUntil ([&] { return p->showing() && p->settled(); })) << "the resize never settled";

        // Back and forth, so each panel is dragged after the other one was; every drag is a
        // gesture on its own panel's OUTPUT and on no other's.
        const clap_id output = panels[0]->idOf ("Output");
        std::vector<int> dragsOn (panels.size(), 0);
        for (int round = 1; round <= 2; ++round)
            for (size_t i = 0; i < panels.size(); ++i)
            {
                SCOPED_TRACE ("round " + std::to_string (round) + ", panel " + std::to_string (i + 1));
                auto& p = *panels[i];
                // The window in use is on top, as a host's is once clicked.
                if (managed)
                    ASSERT_TRUE (xdotool (loop, { "windowactivate", "--sync", std::to_string (p.parent) }));
                XRaiseWindow (display, p.parent);
                XSync (display, False);

                const double own = p.value (output);
                const bool down = round == 2;
                ASSERT_TRUE (xdotool (loop, dragUp (p.parent, p.centreOf (PanelLayout::outputRow), down)));
                ++dragsOn[i];
                EXPECT_TRUE (loop.runUntil ([&] { return p.seen (output).ends == dragsOn[i]; })) << "the drag did not reach OUTPUT";
                EXPECT_GT (std::abs (p.value (output) - own), 1.0) << "the drag did not turn OUTPUT";
                EXPECT_EQ (p.value (output) > own, ! down) << "OUTPUT turned the wrong way";
                for (size_t j = 0; j < panels.size(); ++j)
                    EXPECT_EQ (panels[j]->seen (output).ends, dragsOn[j]) << "panel " << j + 1 << " saw another's drag";
            }
    }
}

namespace
{
// A host as the desktop ones are, under a window manager: its top-level window holds the
// keyboard focus and listens there for its own keys (space for the transport, and so on);
// the panel's window is embedded in it.
class ClapHostKeys : public ClapPanelMouse
{
protected:
    struct Key
    {
        const char* name; // as xdotool names it
        KeySym keysym;    // as the host reads it, without modifiers
        unsigned int modifiers;
    };

    void SetUp() override
    {
        ClapPanelMouse::SetUp();
        if (display != nullptr && ! windowManagerRunning (display))
            GTEST_SKIP() << "needs a window manager (tests/hosts/under-window-manager.sh)";
    }

    void openFocused (Panel& panel)
    {
        ASSERT_TRUE (panel.open);
        XSelectInput (display, panel.parent, KeyPressMask | KeyReleaseMask | FocusChangeMask);
        ASSERT_TRUE (loop.runUntil ([&] { return panel.showing(); })) << "the panel's window never showed";
        ASSERT_TRUE (xdotool (loop, { "windowactivate", "--sync", std::to_string (panel.parent) }));
        ASSERT_TRUE (loop.runUntil ([&] { return focusWindow() == panel.parent; }))
            << "the host's window never got the keyboard focus";
    }

    Window focusWindow() const
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus (display, &focus, &revert);
        return focus;
    }

    // True when the window is `outer` or lies inside it.
    bool inside (Window w, Window outer) const
    {
        while (w != 0 && w != outer)
        {
            Window root = 0, up = 0, *children = nullptr;
            unsigned int count = 0;
            if (! XQueryTree (display, w, &root, &up, &children, &count))
                return false;
            if (children != nullptr)
                XFree (children);
            w = up == root ? 0 : up;
        }
        return w == outer;
    }

    // The key presses that reached the host's window since the last look.
    void readHostEvents()
    {
        while (XPending (display) > 0)
        {
            XEvent e {};
            XNextEvent (display, &e);
            if (e.type == KeyPress)
                seen.push_back ({ XLookupKeysym (&e.xkey, 0), e.xkey.state });
        }
    }

    bool hostSaw (const Key& key) const
    {
        const unsigned int relevant = ShiftMask | ControlMask | Mod1Mask;
        for (const auto& s : seen)
            if (s.keysym == key.keysym && (s.state & relevant) == key.modifiers)
                return true;
        return false;
    }

    // Presses the key through the X server (as the keyboard would) and waits for the host.
    bool pressReachesHost (const Key& key)
    {
        readHostEvents();
        seen.clear();
        if (! xdotool (loop, { "key", key.name }))
            return false;
        return loop.runUntil ([&] { readHostEvents(); return hostSaw (key); }, 3000);
    }

    void expectHostGetsEveryKey (const char* after)
    {
        static const Key keys[] {
            { "space", XK_space, 0 },     { "Return", XK_Return, 0 }, { "q", XK_q, 0 },
            { "Left", XK_Left, 0 },       { "F5", XK_F5, 0 },         { "shift+a", XK_a, ShiftMask },
            { "ctrl+s", XK_s, ControlMask },
        };
        for (const auto& key : keys)
            EXPECT_TRUE (pressReachesHost (key)) << key.name << " after " << after << " did not reach the host";
    }

    void click (Panel& panel, juce::Point<int> p)
    {
        auto args = at (panel.parent, p);
        args.insert (args.end(), { "click", "1" });
        ASSERT_TRUE (xdotool (loop, args));
    }

    // OUTPUT dragged 60 px up; returns once the host has seen the gesture end.
    void dragOutputUp (Panel& panel, int endsBefore)
    {
        const clap_id output = panel.idOf ("Output");
        ASSERT_TRUE (xdotool (loop, dragUp (panel.parent, panel.centreOf (PanelLayout::outputRow))));
        ASSERT_TRUE (loop.runUntil ([&] { return panel.seen (output).ends == endsBefore + 1; }));
    }

    struct Seen
    {
        KeySym keysym;
        unsigned int state;
    };
    std::vector<Seen> seen;
};
} // namespace

TEST_F (ClapHostKeys, AfterAClickOrDragOnThePanelTheHostGetsEveryKeyThePanelDoesNotUse)
{
    Panel panel (display, loop, 40, 40);
    openFocused (panel);
    expectHostGetsEveryKey ("nothing");

    // A key of the panel, the background, a knob dragged: the pointer stays over the panel.
    const clap_id bypass = panel.idOf ("Bypass");
    click (panel, panel.centreOf (PanelLayout::bypassRow));
    ASSERT_TRUE (loop.runUntil ([&] { return panel.value (bypass) == 1.0; })) << "the click did not reach BYPASS";
    expectHostGetsEveryKey ("a click on BYPASS");
    EXPECT_EQ (panel.value (bypass), 1.0) << "a key clicked BYPASS again";

    click (panel, { 8, (int) panel.height - 8 });
    expectHostGetsEveryKey ("a click on the background");

    dragOutputUp (panel, 0);
    expectHostGetsEveryKey ("a drag of OUTPUT");

    // The pointer gone from the panel, past the host's window.
    ASSERT_TRUE (xdotool (loop, { "mousemove", "1599", "899" }));
    EXPECT_TRUE (pressReachesHost ({ "space", XK_space, 0 })) << "space after the pointer left the panel";
}

TEST_F (ClapHostKeys, CtrlZAndCtrlShiftZStayThePanelsAfterAClick)
{
    Panel panel (display, loop, 40, 40);
    openFocused (panel);
    const clap_id output = panel.idOf ("Output");
    const double before = panel.value (output);
    dragOutputUp (panel, 0);
    const double turned = panel.value (output);
    ASSERT_GT (turned, before + 1.0);

    readHostEvents();
    seen.clear();
    ASSERT_TRUE (xdotool (loop, { "key", "ctrl+z" }));
    EXPECT_TRUE (loop.runUntil ([&] { return std::abs (panel.value (output) - before) < 1.0e-3; }))
        << "Ctrl+Z over the panel did not undo the drag";
    ASSERT_TRUE (xdotool (loop, { "key", "ctrl+shift+z" }));
    EXPECT_TRUE (loop.runUntil ([&] { return std::abs (panel.value (output) - turned) < 1.0e-3; }))
        << "Ctrl+Shift+Z over the panel did not redo it";
    loop.runUntil ([] { return false; }, 300);
    readHostEvents();
    EXPECT_FALSE (hostSaw ({ "z", XK_z, ControlMask })) << "the host saw Ctrl+Z as well";
    EXPECT_FALSE (hostSaw ({ "z", XK_z, ControlMask | ShiftMask })) << "the host saw Ctrl+Shift+Z as well";

    // The shortcut leaves the other keys to the host.
    EXPECT_TRUE (pressReachesHost ({ "space", XK_space, 0 }));
}

TEST_F (ClapHostKeys, TheNameDialogKeepsItsTextFieldsKeys)
{
    Panel panel (display, loop, 40, 40);
    openFocused (panel);
    const std::string home = std::getenv ("HOME");
    const std::string saved = home + "/.config/ZUBO/Quorvel Comb/Presets/KEYS.qcomb";

    click (panel, panel.centreOf (PanelLayout::savePresetRow));
    ASSERT_TRUE (loop.runUntil ([&] { const auto f = focusWindow(); return f > PointerRoot && ! inside (f, panel.parent); }))
        << "the dialog never got the keyboard focus";
    // As a person looks before typing: the name field takes the focus within the dialog a step
    // after the dialog's window has it, and keys typed before that would not go to the field.
    loop.runUntil ([] { return false; }, 300);
    readHostEvents();
    seen.clear();
    ASSERT_TRUE (xdotool (loop, { "type", "--delay", "30", "keys" }));
    ASSERT_TRUE (xdotool (loop, { "key", "Return" }));
    EXPECT_TRUE (loop.runUntil ([&] { return access (saved.c_str(), F_OK) == 0; }))
        << "the typed name did not reach the dialog's field";
    readHostEvents();
    for (const KeySym typed : { XK_k, XK_e, XK_y, XK_s, XK_Return })
        EXPECT_FALSE (hostSaw ({ "", typed, 0 })) << "the host saw " << XKeysymToString (typed);

    // Closed: the host's keys are its own again.
    EXPECT_TRUE (loop.runUntil ([&] { return focusWindow() == panel.parent; })) << "the focus stayed away from the host";
    EXPECT_TRUE (pressReachesHost ({ "space", XK_space, 0 })) << "space after the dialog closed";
}

TEST_F (ClapHostKeys, ThePresetMenuKeepsItsKeysWhileOpen)
{
    Panel panel (display, loop, 40, 40);
    openFocused (panel);
    const auto presetName = [&]
    {
        const auto state = saveState (panel.plugin);
        const std::string text (state.begin(), state.end());
        const auto at = text.find ("presetName=\"");
        return at == std::string::npos ? std::string() : text.substr (at + 12, text.find ('"', at + 12) - at - 12);
    };
    const auto before = presetName();

    // The menu shows as a window of its own on the root, over everything, and tall (a tooltip
    // is such a window too, but a line high).
    const auto menuShowing = [&]
    {
        Window root = 0, up = 0, *children = nullptr;
        unsigned int count = 0;
        bool found = false;
        if (XQueryTree (display, DefaultRootWindow (display), &root, &up, &children, &count))
            for (unsigned int i = 0; i < count; ++i)
            {
                XWindowAttributes a {};
                found = found || (XGetWindowAttributes (display, children[i], &a) && a.override_redirect
                                  && a.map_state == IsViewable && a.height >= 200);
            }
        if (children != nullptr)
            XFree (children);
        return found;
    };

    click (panel, panel.centreOf (PanelLayout::lcdRow));
    ASSERT_TRUE (loop.runUntil (menuShowing)) << "the preset menu did not open";
    readHostEvents();
    seen.clear();
    ASSERT_TRUE (xdotool (loop, { "key", "--delay", "60", "Down", "Return" }));
    EXPECT_TRUE (loop.runUntil ([&] { return presetName() != before; })) << "the menu did not take Down and Return";
    EXPECT_TRUE (loop.runUntil ([&] { return ! menuShowing(); }));
    readHostEvents();
    EXPECT_FALSE (hostSaw ({ "", XK_Down, 0 }) || hostSaw ({ "", XK_Return, 0 })) << "the host saw the menu's keys";

    // Closed: the host's keys are its own again.
    EXPECT_TRUE (pressReachesHost ({ "space", XK_space, 0 })) << "space after the menu closed";
}

TEST_F (ClapHostKeys, EachOpenPanelUndoesItsOwnChange)
{
    // Two host windows, each raised and active while its panel is used.
    Panel first (display, loop, 0, 0), second (display, loop, 600, 300);
    openFocused (first);
    openFocused (second);
    const clap_id output = first.idOf ("Output");
    const double before = first.value (output);
    for (auto* p : { &first, &second })
    {
        ASSERT_TRUE (xdotool (loop, { "windowactivate", "--sync", std::to_string (p->parent) }));
        dragOutputUp (*p, 0);
        ASSERT_GT (p->value (output), before + 1.0);
    }

    // Over the second panel, right after its drag: only its own change goes.
    ASSERT_TRUE (xdotool (loop, { "key", "ctrl+z" }));
    EXPECT_TRUE (loop.runUntil ([&] { return std::abs (second.value (output) - before) < 1.0e-3; }));
    EXPECT_GT (first.value (output), before + 1.0) << "Ctrl+Z over one panel undid the other's change";

    // Over the first, after a click on its background.
    ASSERT_TRUE (xdotool (loop, { "windowactivate", "--sync", std::to_string (first.parent) }));
    click (first, { 8, (int) first.height - 8 });
    ASSERT_TRUE (xdotool (loop, { "key", "ctrl+z" }));
    EXPECT_TRUE (loop.runUntil ([&] { return std::abs (first.value (output) - before) < 1.0e-3; }));
    EXPECT_LT (std::abs (second.value (output) - before), 1.0e-3);
}
