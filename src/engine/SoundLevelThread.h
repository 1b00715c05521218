#pragma once

class ISoundLevel;

/** The one thread ("ISoundLevel") that measures the queued blocks of every running level meter
    of the process. It sleeps until a driver thread says a block was queued (blockQueued), then
    drains each registered meter's queue in turn; with nothing queued it does not wake at all. A
    meter per measurement thus costs a queue drain, not a thread of its own, and an idle meter
    costs nothing.

    Threads: add and remove from any thread. remove() returns once the meter is not being
    drained any more, so a meter can be reset or destroyed right after it; called from inside
    a drain (a level listener stopping its meter), it returns at once and the drain in progress
    is the meter's last. blockQueued() from a driver thread. */
namespace SoundLevelThread
{
/** Starts draining the meter; false (nothing changes) when it is drained already. */
bool add (ISoundLevel& meter);

/** Stops draining the meter; unknown meters are ignored. */
void remove (ISoundLevel& meter);

/** True while the meter is drained. */
bool contains (const ISoundLevel& meter);

/** True on the meter thread. */
bool isCurrentThread();

/** Driver thread, after queuing a block of a drained meter: wakes the thread. Takes no lock and
    allocates nothing; the blocks of every meter queued before the thread wakes are drained in
    that one turn. */
void blockQueued() noexcept;
}
