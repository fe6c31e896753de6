// On Linux, the framework's X connection, to look into Xlib's event queue (no effect elsewhere).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "clap/ClapEventLoop.h"

#if JUCE_LINUX || JUCE_BSD
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
 #include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
// Defined by the framework's Linux message loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce
#endif

#include <algorithm>

namespace qclap
{

#if JUCE_LINUX || JUCE_BSD

struct HostEventLoop::Impl final : private juce::LinuxEventLoopInternal::Listener
{
    struct Attached
    {
        const clap_host* host = nullptr;
        const clap_host_posix_fd_support* fds = nullptr;
        const clap_host_timer_support* timers = nullptr;
        clap_id timerId = QCLAP_INVALID_ID;
    };

    Impl() { juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this); }

    ~Impl() override
    {
        releaseFds();
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
    }

    void attach (const clap_host* host)
    {
        Attached a;
        a.host = host;
        a.fds = static_cast<const clap_host_posix_fd_support*> (host->get_extension (host, QCLAP_EXT_POSIX_FD_SUPPORT));
        a.timers = static_cast<const clap_host_timer_support*> (host->get_extension (host, QCLAP_EXT_TIMER_SUPPORT));

        if (a.fds != nullptr && (a.fds->register_fd == nullptr || a.fds->unregister_fd == nullptr))
            a.fds = nullptr;
        if (a.timers != nullptr && (a.timers->register_timer == nullptr || a.timers->unregister_timer == nullptr))
            a.timers = nullptr;

        // Without fd support the queue is polled; a timer is cheap insurance in any case,
        // since a host may drop fds it cannot watch.
        if (a.timers != nullptr && ! a.timers->register_timer (host, a.fds != nullptr ? 100u : 15u, &a.timerId))
            a.timerId = QCLAP_INVALID_ID;

        attached.push_back (a);
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        refreshFds();
    }

    void detach (const clap_host* host)
    {
        auto it = std::find_if (attached.begin(), attached.end(), [host] (const Attached& a) { return a.host == host; });
        if (it == attached.end())
            return;

        const bool wasServing = (serving.host == host);
        if (wasServing)
            releaseFds();

        if (it->timers != nullptr && it->timerId != QCLAP_INVALID_ID)
            it->timers->unregister_timer (it->host, it->timerId);

        attached.erase (it);

        if (wasServing)
            refreshFds();
    }

    void fdReady (int fd)
    {
        makeThisTheMessageThread();
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
        handleQueuedWindowEvents();
    }

    void timerFired()
    {
        makeThisTheMessageThread();

        // Bounded, so that a flood of messages cannot stall the host's loop.
        for (int i = 0; i < 64; ++i)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                break;

        handleQueuedWindowEvents();
    }

private:
    // Painting and every round trip to the X server read all waiting events off the X socket
    // into Xlib's own queue. The socket then no longer polls readable, and a host that calls
    // on_fd only when it does would leave clicks and drags waiting there; so whatever Xlib
    // holds is handed to the framework's X handler after every callback into the loop.
    static void handleQueuedWindowEvents()
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
        if (display == nullptr)
            return;

        auto* x11 = juce::X11Symbols::getInstance();
        int queued = 0;
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            queued = x11->xEventsQueued (display, QueuedAlready); // looks, never reads the socket
        }

        // The handler takes events until Xlib has none, as it does when the socket is readable.
        if (queued > 0)
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x11->xConnectionNumber (display));
    }

    static void makeThisTheMessageThread()
    {
        auto* mm = juce::MessageManager::getInstance();
        if (! mm->isThisTheMessageThread())
            mm->setCurrentThreadAsMessageThread();
    }

    // All fds go to one host interface: the first attached instance that offers fd support.
    void refreshFds()
    {
        releaseFds();

        for (auto& a : attached)
        {
            if (a.fds == nullptr)
                continue;

            serving = a;
            for (int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
                if (a.fds->register_fd (a.host, fd, QCLAP_POSIX_FD_READ | QCLAP_POSIX_FD_ERROR))
                    registeredFds.push_back (fd);
            return;
        }
    }

    void releaseFds()
    {
        if (serving.fds != nullptr)
            for (int fd : registeredFds)
                serving.fds->unregister_fd (serving.host, fd);

        registeredFds.clear();
        serving = {};
    }

    void fdCallbacksChanged() override
    {
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            refreshFds();
    }

    std::vector<Attached> attached;
    Attached serving;
    std::vector<int> registeredFds;
};

#else

struct HostEventLoop::Impl
{
    void attach (const clap_host*) {}
    void detach (const clap_host*) {}
    void fdReady (int) {}
    void timerFired() {}
};

#endif

HostEventLoop::HostEventLoop() : impl (std::make_unique<Impl>()) {}
HostEventLoop::~HostEventLoop() = default;

void HostEventLoop::attach (const clap_host* host) { impl->attach (host); }
void HostEventLoop::detach (const clap_host* host) { impl->detach (host); }
void HostEventLoop::fdReady (int fd) { impl->fdReady (fd); }
void HostEventLoop::timerFired() { impl->timerFired(); }

} // namespace qclap
