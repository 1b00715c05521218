// A JACK client that stands in for a room between the program's output and its inputs: what
// comes in on "in" goes out unchanged on "direct" and through the room's impulse response on
// "room" (a 10 ms delay, then noise decaying with a reverberation time of 0.8 s, fixed seed).
// The convolution is uniformly partitioned in blocks of the server's period. It runs until it
// is killed, and keeps the number of breaks so far in the file named by its argument: the
// server's xruns and the cycles the room itself missed (a late cycle on a loaded machine can
// break the signal the program measures).

#include "RoomImpulse.h"

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <cmath>
#include <complex>
#include <csignal>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace
{
using Complex = std::complex<double>;

void fft (std::vector<Complex>& a, bool inverse)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1)
    {
        const double angle = 2.0 * M_PI / (double) length * (inverse ? 1.0 : -1.0);
        const Complex step (std::cos (angle), std::sin (angle));
        for (size_t i = 0; i < n; i += length)
        {
            Complex w (1.0);
            for (size_t k = 0; k < length / 2; ++k, w *= step)
            {
                const Complex u = a[i + k], v = a[i + k + length / 2] * w;
                a[i + k] = u + v;
                a[i + k + length / 2] = u - v;
            }
        }
    }
    if (inverse)
        for (auto& x : a)
            x /= (double) n;
}

struct Room
{
    jack_port_t *in = nullptr, *direct = nullptr, *room = nullptr;
    size_t block = 0;
    std::vector<std::vector<Complex>> partitions, history;   // spectra of h's parts and of past inputs
    std::vector<double> previous;
    size_t newest = 0;
    std::vector<Complex> work, sum;

    void prepare (size_t blockSize, const std::vector<double>& h)
    {
        block = blockSize;
        const size_t count = (h.size() + block - 1) / block;
        partitions.assign (count, std::vector<Complex> (2 * block));
        history.assign (count, std::vector<Complex> (2 * block));
        for (size_t p = 0; p < count; ++p)
        {
            auto& part = partitions[p];
            for (size_t i = 0; i < block && p * block + i < h.size(); ++i)
                part[i] = h[p * block + i];
            fft (part, false);
        }
        previous.assign (block, 0.0);
        work.assign (2 * block, 0.0);
        sum.assign (2 * block, 0.0);
    }

    void process (const float* input, float* directOut, float* roomOut)
    {
        // Overlap-save: the last two blocks of input, transformed once, meet every part of h.
        for (size_t i = 0; i < block; ++i)
        {
            work[i] = previous[i];
            work[block + i] = input[i];
            previous[i] = input[i];
            directOut[i] = input[i];
        }
        fft (work, false);
        newest = (newest + history.size() - 1) % history.size();
        history[newest] = work;
        std::fill (sum.begin(), sum.end(), Complex (0.0));
        for (size_t p = 0; p < partitions.size(); ++p)
        {
            const auto& x = history[(newest + p) % history.size()];
            const auto& hp = partitions[p];
            for (size_t k = 0; k < sum.size(); ++k)
                sum[k] += x[k] * hp[k];
        }
        fft (sum, true);
        for (size_t i = 0; i < block; ++i)
            roomOut[i] = (float) sum[block + i].real();
    }
};

Room room;
jack_client_t* roomClient = nullptr;
volatile std::sig_atomic_t running = 1;
std::atomic<int> xruns { 0 };
// The frame time of the last cycle the room ran; a cycle that starts more than one period
// later means the room missed one, whether or not the server reports it as an xrun.
jack_nframes_t lastCycleStart = 0;
bool ranBefore = false;

int xrunCallback (void*)
{
    ++xruns;
    return 0;
}

int processCallback (jack_nframes_t frames, void*)
{
    const auto* input = static_cast<const float*> (jack_port_get_buffer (room.in, frames));
    auto* direct = static_cast<float*> (jack_port_get_buffer (room.direct, frames));
    auto* reverberant = static_cast<float*> (jack_port_get_buffer (room.room, frames));
    const jack_nframes_t cycleStart = jack_last_frame_time (roomClient);
    if (ranBefore && cycleStart - lastCycleStart != frames)
        ++xruns;
    lastCycleStart = cycleStart;
    ranBefore = true;
    if (frames == room.block)
        room.process (input, direct, reverberant);
    return 0;
}
}

int main (int argc, char** argv)
{
    const char* xrunFile = argc > 1 ? argv[1] : nullptr;
    jack_status_t status;
    auto* client = roomClient = jack_client_open ("room", JackNoStartServer, &status);
    if (client == nullptr)
    {
        std::fprintf (stderr, "no JACK server\n");
        return 1;
    }
    room.in = jack_port_register (client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    room.direct = jack_port_register (client, "direct", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    room.room = jack_port_register (client, "room", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    room.prepare (jack_get_buffer_size (client), roomImpulse ((double) jack_get_sample_rate (client)));
    jack_set_process_callback (client, processCallback, nullptr);
    jack_set_xrun_callback (client, xrunCallback, nullptr);
    if (jack_activate (client) != 0)
        return 1;
    std::signal (SIGTERM, [] (int) { running = 0; });
    std::signal (SIGINT, [] (int) { running = 0; });
    std::printf ("ready\n");
    std::fflush (stdout);
    while (running)
    {
        if (xrunFile != nullptr)
            std::ofstream (xrunFile, std::ios::trunc) << xruns.load() << "\n";
        usleep (100000);
    }
    jack_client_close (client);
    return 0;
}
