#pragma once

#include <juce_events/juce_events.h>

#include "clap/ClapAbi.h"

#include <vector>

namespace qclap
{

// Runs the framework's message loop from the host's main loop on Linux: the framework's file
// descriptors (its message queue, the X11 connection) are handed to the host's fd support,
// and where the host has none, a host timer polls them. The host's main thread is the
// framework's message thread. One per process; each plug-in instance attaches while it lives.
class HostEventLoop
{
public:
    HostEventLoop();
    ~HostEventLoop();

    // Main thread only.
    void attach (const clap_host* host);
    void detach (const clap_host* host);

    void fdReady (int fd);
    void timerFired();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (HostEventLoop)
};

} // namespace qclap
