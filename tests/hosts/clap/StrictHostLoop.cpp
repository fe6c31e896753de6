/*
 * Runs a main loop for registered plug-ins. Each iteration brings every client's timer schedule up
 * to date with what its TestHost registered, and sleeps in poll on the registered descriptors
 * until the next timer is due. It then calls on_fd for the descriptors poll reported, fires the
 * due timers, and flushes parameters for each client whose flush counter has grown. Clients live
 * in a std::list, so a Client pointer stays valid while other clients are added or removed.
 * Because plug-in callbacks may remove clients or unregister resources, each dispatch looks its
 * target up again first.
 */
#include "StrictHostLoop.h"

#include <poll.h>

#include <algorithm>
#include <vector>

namespace clapTest
{

void StrictHostLoop::add (TestHost& host, const clap_plugin* plugin)
{
    Client& client = clients.emplace_back();
    client.host = &host;
    client.plugin = plugin;
    // Starting from the current count means flushes requested before joining the loop are never
    // served.
    client.flushesDone = host.flushRequests;
}

void StrictHostLoop::remove (const clap_plugin* plugin)
{
    clients.remove_if ([plugin] (const Client& c) { return c.plugin == plugin; });
}

StrictHostLoop::Client* StrictHostLoop::find (const clap_plugin* plugin)
{
    for (auto& c : clients)
        if (c.plugin == plugin)
            return &c;
    return nullptr;
}

const std::vector<OutputEvents::Event>& StrictHostLoop::eventsFrom (const clap_plugin* plugin) const
{
    // An unknown plug-in gets a shared empty list. The returned reference lasts only while the
    // client stays registered.
    static const std::vector<OutputEvents::Event> none;
    for (auto& c : clients)
        if (c.plugin == plugin)
            return c.fromPlugin.events;
    return none;
}

bool StrictHostLoop::runUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! done())
    {
        // On timeout, done() is checked once more, so a condition that became true on the last
        // iteration still returns true. With a timeout of 0, no iteration runs.
        if (Clock::now() >= deadline)
            return done();
        iterate (deadline);
    }
    return true;
}

// Timers registered since the last look start their first period now; dropped ones go.
void StrictHostLoop::syncTimers (Client& client, Clock::time_point now)
{
    for (const auto& [id, period] : client.host->timerPeriods)
        if (client.due.count (id) == 0)
            client.due[id] = now + std::chrono::milliseconds (period);

    for (auto it = client.due.begin(); it != client.due.end();)
        it = client.host->timerPeriods.count (it->first) == 0 ? client.due.erase (it) : std::next (it);
}

void StrictHostLoop::iterate (Clock::time_point deadline)
{
    // Sleep in poll until the next timer is due, at most 50 ms so the caller's condition is
    // looked at often (a look is not a call into the plug-in).
    auto wake = std::min (deadline, Clock::now() + std::chrono::milliseconds (50));
    const auto now = Clock::now();
    for (auto& c : clients)
    {
        syncTimers (c, now);
        for (const auto& [id, when] : c.due)
            wake = std::min (wake, when);
    }

    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds> (wake - Clock::now()).count();
    // A timer already overdue gives a negative wait, which is clamped to 0 so poll returns at
    // once.
    pollFds ((int) std::max<long long> (0, wait));
    fireDueTimers();
    flushWhereAsked();
}

void StrictHostLoop::pollFds (int timeoutMs)
{
    struct Watched
    {
        const clap_plugin* plugin;
        int fd;
    };
    std::vector<Watched> watched;
    std::vector<pollfd> polled;

    for (auto& c : clients)
    {
        for (const auto& [fd, flags] : c.host->fdFlags)
        {
            short events = 0;
            if ((flags & QCLAP_POSIX_FD_READ) != 0)
                events |= POLLIN;
            if ((flags & QCLAP_POSIX_FD_WRITE) != 0)
                events |= POLLOUT;
            watched.push_back ({ c.plugin, fd });
            polled.push_back ({ fd, events, 0 });
        }
    }

    // With no descriptors, poll only sleeps. A timeout or an error means nothing is dispatched.
    if (poll (polled.data(), (nfds_t) polled.size(), timeoutMs) <= 0)
        return;

    for (size_t i = 0; i < polled.size(); ++i)
    {
        const short got = polled[i].revents;
        if (got == 0)
            continue;

        // A callback before this one may have removed the plug-in or unregistered the fd.
        Client* c = find (watched[i].plugin);
        if (c == nullptr || c->host->fds.count (watched[i].fd) == 0)
            continue;

        uint32_t flags = 0;
        if ((got & POLLIN) != 0)
            flags |= QCLAP_POSIX_FD_READ;
        if ((got & POLLOUT) != 0)
            flags |= QCLAP_POSIX_FD_WRITE;
        if ((got & (POLLERR | POLLHUP | POLLNVAL)) != 0)
            flags |= QCLAP_POSIX_FD_ERROR;

        auto* ext = extension<clap_plugin_posix_fd_support> (c->plugin, QCLAP_EXT_POSIX_FD_SUPPORT);
        ext->on_fd (c->plugin, watched[i].fd, flags);
    }
}

void StrictHostLoop::fireDueTimers()
{
    const auto now = Clock::now();
    std::vector<std::pair<const clap_plugin*, clap_id>> dueNow;

    for (auto& c : clients)
    {
        for (auto& [id, when] : c.due)
        {
            if (when > now)
                continue;
            dueNow.emplace_back (c.plugin, id);
            // Each due timer moves forward one period. With a period of 10 ms, due at 100 and now
            // at 125, 110 is still past, so the next due time is 135.
            const auto period = std::chrono::milliseconds (c.host->timerPeriods[id]);
            when += period;
            if (when <= now)
                when = now + period; // a late timer does not fire twice to catch up
        }
    }

    // Timers are collected first so plug-in callbacks run outside the loop over the schedules. A
    // timer unregistered by an earlier callback is skipped.
    for (const auto& [plugin, id] : dueNow)
    {
        Client* c = find (plugin);
        if (c == nullptr || c->host->timers.count (id) == 0)
            continue;
        auto* ext = extension<clap_plugin_timer_support> (plugin, QCLAP_EXT_TIMER_SUPPORT);
        ext->on_timer (plugin, id);
    }
}

void StrictHostLoop::flushWhereAsked()
{
    for (auto& c : clients)
    {
        if (c.host->flushRequests == c.flushesDone)
            continue;
        // The counter is updated before the call, so a flush requested during this flush is served
        // on the next iteration.
        c.flushesDone = c.host->flushRequests;
        InputEvents none;
        // The plug-in gets an empty input list. Its output accumulates in fromPlugin across every
        // flush.
        extension<clap_plugin_params> (c.plugin, QCLAP_EXT_PARAMS)->flush (c.plugin, none.get(), c.fromPlugin.get());
    }
}

} // namespace clapTest
