#pragma once

#include <cstdint>
#include <string>
#include <vector>

/*  The wave layer: the small sound-card interface that the "Wave" device type is written
    against, in the shape of a classic multimedia wave API, implemented on ALSA PCM.

    - Devices are listed per direction with capability records (getWaveDevices). A record
      names the device for the user (UTF-8) and the ALSA PCM that a stream opens.
    - A stream (WaveStream) is one open device in one direction. The caller owns the
      buffers (WaveHeader): it prepares them, queues them (input: empty buffers to be
      recorded; output: filled buffers to be played) and gets each one back marked done.
    - Buffers complete strictly in the order in which they were queued.
    - Samples are interleaved signed little-endian integers: 16 bits (S16_LE) or 24 bits
      packed into three bytes (S24_3LE).

    Results are 0 for success or a negative error code (ALSA's, or a negative errno for the
    layer's own checks). */

enum class WaveDirection
{
    input,
    output
};

/** What the layer tells about one device without opening it. */
struct WaveCaps
{
    std::string productName;   // for the user, UTF-8; unique within one listing
    std::string pcmName;       // the ALSA PCM a stream of this device opens
};

/** The sample format of a stream. */
struct WaveFormat
{
    int channels = 2;
    int sampleRate = 48000;
    int bitsPerSample = 24;    // 16 or 24 (three bytes)

    int getBlockAlign() const noexcept { return channels * bitsPerSample / 8; }
};

/** One caller-owned buffer. The caller fills data and bufferLength before preparing it and
    reads the flags; the layer keeps its own progress in the remaining fields. */
struct WaveHeader
{
    enum Flags : uint32_t
    {
        done = 1,        // returned by the stream; the caller may use it
        prepared = 2,
        inQueue = 4      // handed to the stream and not yet returned
    };

    char* data = nullptr;
    uint32_t bufferLength = 0;       // bytes
    uint32_t flags = 0;
    uint32_t bytesTransferred = 0;   // bytes recorded (input) or copied to the device (output)
    int64_t endPosition = 0;         // output: the stream position (frames) where the buffer ends
};

/** The devices of one direction: every card device through ALSA's "plughw" access (format
    and channel conversions; streams never resample), then the PCMs that ALSA lists for the
    user (its hints) under a plain name, such as "null", "default" or one of the user's own;
    each group in ALSA's listing order. A device is named with the first line of its description
    (for a card device the card's and the device's name), else with its PCM name; a name
    already given to another PCM gets " (2)", " (3)", ... appended. A hint that names one
    direction only (IOID) lists the device for that direction only. Reads the ALSA
    configuration and the cards' control devices; opens no PCM. */
std::vector<WaveCaps> getWaveDevices (WaveDirection direction);

/** Moves the card devices ("plughw:" PCMs) before the others, each group keeping its order. */
void putCardDevicesFirst (std::vector<WaveCaps>& devices);
