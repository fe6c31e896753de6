#pragma once

// A host's main loop that keeps to the letter of the CLAP rules: it polls the descriptors that
// plug-ins registered and calls on_fd only for those that poll reports, fires each registered
// timer at its period, and flushes parameters on the main thread when a plug-in asks for it
// (the plug-ins stay inactive). Nothing else: no idle calls, no extra pumps. POSIX only.

#include "ClapTestHost.h"

#include <chrono>
#include <functional>
#include <list>
#include <map>

namespace clapTest
{

class StrictHostLoop
{
public:
    // The plug-in must outlive its membership; remove it before destroying it.
    void add (TestHost& host, const clap_plugin* plugin);
    void remove (const clap_plugin* plugin);

    // Runs the loop until done() holds or the time is up; returns done().
    bool runUntil (const std::function<bool()>& done, int timeoutMs = 5000);

    // What a plug-in handed the host through its parameter flushes, in order.
    const std::vector<OutputEvents::Event>& eventsFrom (const clap_plugin* plugin) const;

private:
    using Clock = std::chrono::steady_clock;

    struct Client
    {
        TestHost* host = nullptr;
        const clap_plugin* plugin = nullptr;
        int flushesDone = 0;
        std::map<clap_id, Clock::time_point> due;
        OutputEvents fromPlugin;
    };

    void iterate (Clock::time_point deadline);
    void pollFds (int timeoutMs);
    void fireDueTimers();
    void flushWhereAsked();
    Client* find (const clap_plugin* plugin);
    void syncTimers (Client& client, Clock::time_point now);

    std::list<Client> clients;
};

} // namespace clapTest
