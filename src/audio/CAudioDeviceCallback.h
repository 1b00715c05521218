#pragma once

#include "audio/IDeviceListener.h"
#include "audio/IDeviceOutputListener.h"
#include "audio/ISignalGenerator.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <vector>

/** The callback that a device of the device manager drives on its driver thread.

    One exists per device record, named after the record's full name, and outlives every
    device object of that record: devices are created, opened, started with it and deleted
    many times while its listeners stay registered.

    Input side: hands each block to every registered IDeviceListener in ascending id order,
    without copying, except for channels whose polarity is inverted: their negated samples go
    into a scratch block owned by this callback (the driver's buffers are never written).
    Output side: silences the block, renders the attached generator once into a scratch block,
    copies it into the generator's channels and passes the finished block to the output
    listener (the device manager, which forwards it to the loopback device).

    Cost on the driver thread: one lock per side, one virtual call per listener, a copy only
    for inverted channels and for the rendered signal. Nothing is allocated once the scratch
    blocks fit the device's block length; they are made on the control thread when the device
    starts and grow on the driver thread only for a block longer than any before.

    Locks: the input lock guards listeners, active and inverted channels; the output lock the
    generator side. Control threads take the device manager's lock before either. */
class CAudioDeviceCallback : public juce::AudioIODeviceCallback
{
public:
    explicit CAudioDeviceCallback (const juce::String& fullDeviceName);
    ~CAudioDeviceCallback() override;

    /** Driver thread: input side first (when there are input pointers), then output side. */
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                           float* const* outputs, int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;

    /** Makes the scratch blocks for the device's block length before its first block. */
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override {}
    void audioDeviceError (const juce::String&) override {}

    /** Registers a listener: id becomes the next id (the first is 1; ids are never reused).
        A null listener is refused: false, id -1. Waits for a block in progress. */
    bool addListener (IDeviceListener* listener, int& id);

    /** Forgets the listener of that id; unknown ids are ignored. When this returns the
        listener is not called any more. */
    void removeListener (int id);

    IDeviceListener* getListener (int id) const;

    /** Registered ids, ascending. */
    juce::Array<int> getListenerIds() const;

    /** Attaches a generator to the given output channels (added to those it has). A null
        generator is ignored. */
    void setGenerator (const juce::BigInteger& channels, ISignalGenerator* generator);

    /** Forgets the generator, its output channels and its scratch block. */
    void clearGenerator();

    /** True while a generator renders into at least one channel. */
    bool hasGenerator() const;

    /** The listener of every output block, or null for none. Always true. */
    bool setOutputListener (IDeviceOutputListener* listener);

    /** Rate (Hz) and bit depth that listeners receive; set before every (re)open. */
    void setFormat (int bitDepth, float sampleRate) noexcept;

    /** The device's active input set, stored before every start. */
    void setActiveInputs (const juce::BigInteger& inputs);

    /** Inverts (or stops inverting) the polarity of one input channel. */
    void setChannelInverted (int channel, bool inverted);

    const juce::String& getDeviceName() const noexcept { return deviceName; }

    /** True on a thread that is inside a listener's audioBlockReceived: such code must not
        reach the device manager, which checks this. */
    static bool isInsideListenerCall() noexcept;

private:
    struct ListenerEntry
    {
        int id;
        IDeviceListener* listener;
    };

    /** Negated copies of the inverted channels and the pointer list that listeners receive. */
    struct InversionScratch
    {
        InversionScratch() = default;
        InversionScratch (int numPointers, int numSlots, int samplesPerSlot);
        bool fits (int numPointers, int numSlots, int samplesPerSlot) const noexcept;

        juce::HeapBlock<const float*> pointers;
        juce::HeapBlock<float> samples;
        int numPointers = 0, numSlots = 0, samplesPerSlot = 0;
    };

    void processInput (const float* const* inputs, int numChannels, int numSamples);
    void processOutput (float* const* outputs, int numChannels, int numSamples);
    const float* const* invertChannels (const float* const* inputs, int numChannels, int numSamples);
    void noteBlockLength (int numSamples) noexcept;
    void reserveInversionScratch();
    void reserveRenderScratch();
    bool ensureRenderScratch (int numSamples);

    const juce::String deviceName;

    juce::CriticalSection inputLock;
    juce::CriticalSection outputLock;
    // Serialises registrations so that the new listener list is built outside the input
    // lock and only swapped in under it. Taken before the input lock, never after.
    juce::CriticalSection registryLock;

    std::vector<ListenerEntry> listeners;   // ascending id
    juce::BigInteger outputChannels;
    ISignalGenerator* generator = nullptr;
    IDeviceOutputListener* outputListener = nullptr;
    int lastId = 0;
    juce::HeapBlock<float> renderScratch;
    int renderScratchLength = 0;
    std::atomic<int> bitDepth { 0 };
    std::atomic<float> sampleRate { 0.0f };
    juce::BigInteger activeInputs;
    juce::BigInteger invertedChannels;
    InversionScratch inversionScratch;
    // Longest block seen or announced, so that scratch blocks made on a control thread fit.
    std::atomic<int> longestBlock { 0 };

    JUCE_DECLARE_NON_COPYABLE (CAudioDeviceCallback)
};
