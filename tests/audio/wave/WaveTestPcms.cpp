/*
 * Sets up ALSA PCMs that work without hardware, plus the two device callbacks the tests run on
 * them. ScopedTestPcms writes the ramp file and the configuration, then switches ALSA_CONFIG_PATH,
 * and its destructor switches back. Both ramps move one 24-bit code per frame, so a lost or
 * repeated sample shows as a broken step. The callbacks publish their progress through atomic
 * counters, which the waitForBlocks methods check from a message loop.
 */
#include "WaveTestPcms.h"

#include <alsa/asoundlib.h>

#include <cmath>
#include <cstdlib>

namespace wavetest
{
// The literal is split after \xbc because a hex escape takes every hex digit that follows, and the
// f of the next part would join it.
const juce::String nullName (juce::CharPointer_UTF8 ("Vantor Pr\xc3\xbc""fger\xc3\xa4t Null"));
const juce::String recorderName ("Vantor Recorder");
const juce::String playerName ("Vantor Player");
const juce::String brokenName ("Vantor Broken");

namespace
{
juce::String quoted (const juce::File& file)
{
    return "\"" + file.getFullPathName() + "\"";
}

void writeInputRamp (const juce::File& file)
{
    // Two channels of three bytes make 6 bytes a frame. The highest code, 131071, fits well inside
    // 24 bits; frame 1 is stored as 01 00 00 ff ff ff.
    juce::MemoryBlock bytes ((size_t) rampFrames * 6);
    auto* p = static_cast<unsigned char*> (bytes.getData());

    for (int n = 0; n < rampFrames; ++n)
        for (const int code : { n, -n })
            for (int byte = 0; byte < 3; ++byte)
                *p++ = (unsigned char) ((code >> (8 * byte)) & 0xff);

    file.replaceWithData (bytes.getData(), bytes.getSize());
}
}

ScopedTestPcms::ScopedTestPcms()
{
    const auto folder = home.getHome();
    const auto ramp = folder.getChildFile ("ramp.raw");
    writeInputRamp (ramp);

    const auto config = folder.getChildFile ("asoundrc");
    // vantor_missing is not defined here, which is what breaks vantor_broken. vantor_twin shares
    // the player's description, and vantor_unlisted has no hint at all.
    config.replaceWithText (
        "pcm.vantor_null {\n"
        "    type null\n"
        "    hint { show on description \"" + nullName + "   \" }\n"
        "}\n"
        "pcm.vantor_recorder {\n"
        "    type file\n"
        "    slave.pcm \"vantor_null\"\n"
        "    file \"/dev/null\"\n"
        "    infile " + quoted (ramp) + "\n"
        "    format \"raw\"\n"
        "    hint { description \"" + recorderName + "\" }\n"
        "}\n"
        "pcm.vantor_player {\n"
        "    type file\n"
        "    slave.pcm \"vantor_null\"\n"
        "    file " + quoted (getPlayedFile()) + "\n"
        "    format \"raw\"\n"
        "    hint { description \"" + playerName + "\" }\n"
        "}\n"
        "pcm.vantor_broken {\n"
        "    type file\n"
        "    slave.pcm \"vantor_missing\"\n"
        "    file " + quoted (folder.getChildFile ("broken.raw")) + "\n"
        "    format \"raw\"\n"
        "    hint { description \"" + brokenName + "\" }\n"
        "}\n"
        "pcm.vantor_twin {\n"
        "    type null\n"
        "    hint { description \"" + playerName + "\" }\n"
        "}\n"
        "pcm.vantor_unlisted { type null }\n");

    if (const char* current = std::getenv ("ALSA_CONFIG_PATH"))
    {
        // Copied before setenv, which may invalidate the pointer from getenv. The flag keeps an
        // unset variable apart from an empty one.
        previousConfigPath = current;
        hadConfigPath = true;
    }

    ::setenv ("ALSA_CONFIG_PATH", config.getFullPathName().toRawUTF8(), 1);
    snd_config_update_free_global();   // a configuration read before is read again
}

ScopedTestPcms::~ScopedTestPcms()
{
    if (hadConfigPath)
        ::setenv ("ALSA_CONFIG_PATH", previousConfigPath.c_str(), 1);
    else
        ::unsetenv ("ALSA_CONFIG_PATH");

    // Drops the cached test configuration; home, being a member, is destroyed only after this body
    // has run.
    snd_config_update_free_global();
}

juce::File ScopedTestPcms::getPlayedFile() const
{
    return home.getHome().getChildFile ("played.raw");
}

int codeOf (float sample)
{
    return (int) std::lround ((double) sample * 8388607.0);
}

void RecordingCallback::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const*,
                                                          int, int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    const int index = count.load();

    if (index < capacity)
    {
        auto& block = blocks[(size_t) index];
        block.channels = numInputs;
        block.samples = numSamples;

        for (int channel = 0; channel < juce::jmin (numInputs, 2); ++channel)
        {
            const float* samples = inputs[channel];
            block.first[(size_t) channel] = codeOf (samples[0]);
            // A block of one sample compares the sample with itself: step is 0 and ramp false.
            // Codes 100, 101, 102 give step 1.
            const int step = codeOf (samples[numSamples > 1 ? 1 : 0]) - block.first[(size_t) channel];
            bool ramp = step == 1 || step == -1;

            for (int i = 1; i < numSamples && ramp; ++i)
                ramp = codeOf (samples[i]) == block.first[(size_t) channel] + i * step;

            block.ramp[(size_t) channel] = ramp;
        }

        // Raised only after the block is filled, so a thread that sees the new count can read that
        // block.
        count = index + 1;
    }

    while (count.load() >= holdAt.load() && ! juce::Thread::currentThreadShouldExit())
        juce::Thread::sleep (1);
}

bool RecordingCallback::waitForBlocks (int wanted, int timeoutMs) const
{
    return vantor::test::runMessageLoopUntil ([this, wanted] { return count.load() >= wanted; }, timeoutMs);
}

void RampPlayer::audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                                   int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    for (int i = 0; i < numSamples; ++i, ++nextFrame)
    {
        // The mask wraps the code to 0 after 4194304 frames, about 87 seconds at 48 kHz, so
        // neither channel goes noticeably past half of full scale.
        const int code = nextFrame & 0x3fffff;

        if (numOutputs > 0)
            outputs[0][i] = (float) (code / 8388607.0);

        if (numOutputs > 1)
            outputs[1][i] = (float) (-(code + 1) / 8388607.0);
    }

    ++blocks;
}

bool RampPlayer::waitForBlocks (int wanted, int timeoutMs) const
{
    return vantor::test::runMessageLoopUntil ([this, wanted] { return blocks.load() >= wanted; }, timeoutMs);
}
}
