#include "engine/SoundLevelThread.h"

#include "engine/ISoundLevel.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <semaphore.h>

namespace
{
class MeterThread
{
public:
    MeterThread()
    {
        sem_init (&wake, 0, 0);
    }

    ~MeterThread()
    {
        {
            const std::lock_guard<std::mutex> sl (lock);
            exiting = true;
        }
        post();
        if (thread.joinable())
            thread.join();
        sem_destroy (&wake);
    }

    bool add (ISoundLevel& meter)
    {
        {
            const std::lock_guard<std::mutex> sl (lock);
            if (std::find (meters.begin(), meters.end(), &meter) != meters.end())
                return false;
            meters.push_back (&meter);
            if (! thread.joinable())
                thread = std::thread ([this] { run(); });
        }
        post();   // blocks may have been queued before the meter came
        return true;
    }

    void remove (ISoundLevel& meter)
    {
        std::unique_lock<std::mutex> sl (lock);
        meters.erase (std::remove (meters.begin(), meters.end(), &meter), meters.end());
        if (std::this_thread::get_id() != thread.get_id())
            drained.wait (sl, [&] { return draining != &meter; });
    }

    bool contains (const ISoundLevel& meter)
    {
        const std::lock_guard<std::mutex> sl (lock);
        return std::find (meters.begin(), meters.end(), &meter) != meters.end();
    }

    bool isCurrentThread()
    {
        const std::lock_guard<std::mutex> sl (lock);
        return std::this_thread::get_id() == thread.get_id();
    }

    void blockQueued() noexcept
    {
        // Only a sleeping thread is posted to, so that a callback that feeds many meters makes
        // one system call, not one a meter: an awake thread sees the flag before it sleeps.
        // (Both sides use the single total order of sequentially consistent operations: either
        // the thread sees the flag, or this side sees the thread asleep.)
        blocksPending.store (true);
        if (asleep.exchange (false))
            post();
    }

private:
    // sem_post takes no lock and allocates nothing, so a driver thread may call it.
    void post() noexcept { sem_post (&wake); }

    void run()
    {
        pthread_setname_np (pthread_self(), "ISoundLevel");
        // Woken by a driver thread in the middle of its callback, the thread must not take the
        // processor from it: a batch thread never preempts the thread that woke it (a driver
        // thread without real-time scheduling would otherwise be put off for every block).
        const sched_param normal {};
        pthread_setschedparam (pthread_self(), SCHED_BATCH, &normal);

        std::unique_lock<std::mutex> sl (lock);
        while (! exiting)
        {
            // Cleared before the drain: a block queued while it runs sets it again, so that it
            // is drained in the next turn and never left waiting. Taking the flag also makes
            // the blocks queued before it was set visible here.
            blocksPending.exchange (false);

            // By index: a meter may leave (or another join) while the lock is let go.
            for (size_t i = 0; i < meters.size() && ! exiting; ++i)
            {
                draining = meters[i];
                sl.unlock();
                draining->drainQueue();
                sl.lock();
                draining = nullptr;
                drained.notify_all();
            }
            if (exiting)
                break;

            sl.unlock();
            asleep.store (true);
            // A block that came during the drain: take the sleep back and turn again, unless a
            // driver thread has already taken it and posted (then the wait returns at once).
            if (! blocksPending.load() || ! asleep.exchange (false))
                while (sem_wait (&wake) != 0 && errno == EINTR)
                    continue;
            sl.lock();
        }
    }

    std::mutex lock;                     // guards every field below but the semaphore and the flags
    std::condition_variable drained;     // a meter's drain ended
    std::vector<ISoundLevel*> meters;
    ISoundLevel* draining = nullptr;
    bool exiting = false;
    std::thread thread;
    sem_t wake;                          // a block was queued, a meter came, or the process ends
    std::atomic<bool> blocksPending { false };   // a block was queued since the thread last looked
    std::atomic<bool> asleep { false };          // the thread waits (or is about to) on the semaphore
};

MeterThread& meterThread()
{
    static MeterThread instance;
    return instance;
}
}

bool SoundLevelThread::add (ISoundLevel& meter)      { return meterThread().add (meter); }
void SoundLevelThread::remove (ISoundLevel& meter)   { meterThread().remove (meter); }
bool SoundLevelThread::contains (const ISoundLevel& meter) { return meterThread().contains (meter); }
bool SoundLevelThread::isCurrentThread()             { return meterThread().isCurrentThread(); }
void SoundLevelThread::blockQueued() noexcept        { meterThread().blockQueued(); }
