#include "engine/SoundLevelThread.h"

#include "engine/ISoundLevel.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>

namespace
{
class MeterThread
{
public:
    ~MeterThread()
    {
        {
            const std::lock_guard<std::mutex> sl (lock);
            exiting = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
    }

    bool add (ISoundLevel& meter)
    {
        const std::lock_guard<std::mutex> sl (lock);
        if (std::find (meters.begin(), meters.end(), &meter) != meters.end())
            return false;
        meters.push_back (&meter);
        if (! thread.joinable())
            thread = std::thread ([this] { run(); });
        wake.notify_all();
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

private:
    void run()
    {
        pthread_setname_np (pthread_self(), "ISoundLevel");
        constexpr auto period = std::chrono::milliseconds (5);

        std::unique_lock<std::mutex> sl (lock);
        while (! exiting)
        {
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
            if (meters.empty())
                wake.wait (sl, [this] { return exiting || ! meters.empty(); });
            else
                wake.wait_for (sl, period, [this] { return exiting; });
        }
    }

    std::mutex lock;                     // guards every field below
    std::condition_variable wake;        // a meter came, or the process ends
    std::condition_variable drained;     // a meter's drain ended
    std::vector<ISoundLevel*> meters;
    ISoundLevel* draining = nullptr;
    bool exiting = false;
    std::thread thread;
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
