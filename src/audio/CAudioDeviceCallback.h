#pragma once

#include "audio/IDeviceListener.h"
#include "audio/IDeviceOutputListener.h"
#include "audio/ISignalGenerator.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <memory>
#include <vector>

/** The callback that a device of the device manager drives on its driver thread.

    One exists per device record, named after the record's full name, and outlives every
    device object of that record: devices are created, opened, started with it and deleted
    many times while its listeners stay registered.

    Input side: hands each block to every registered IDeviceListener in ascending id order,
    without copying, except for channels whose polarity is inverted: their negated samples go
    into a scratch block owned by this callback (the driver's buffers are never written).
    Output side: silences the block, renders the attached generator into a scratch block,
    copies it into the generator's channels and passes the finished block to the output
    listener (the device manager, which forwards it to the loopback device).

    Cost on the driver thread: no lock, one virtual call per listener, a copy only for
    inverted channels and for the rendered signal, no allocation once the inversion scratch
    fits the device's block length (it is made on the control thread when the device starts).

    Threads: each side's settings (listeners, active and inverted channels; generator, its
    channels and the output listener) form one record that a control thread builds whole and
    swaps in atomically; the driver thread only reads the record current when its block
    began. A control call that replaces a record returns once no block still reads the old
    one, so a removed listener or generator is never called after its removal returns. Control
    threads are serialised by one lock that the driver thread never takes; they take the
    device manager's lock before it. */
class CAudioDeviceCallback : public juce::AudioIODeviceCallback
{
public:
    explicit CAudioDeviceCallback (const juce::String& fullDeviceName);
    ~CAudioDeviceCallback() override;

    /** Driver thread: input side first (when there are input pointers), then output side. */
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                           float* const* outputs, int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;

    /** Makes the scratch blocks for the device's block length before its first block; when the
        device's active inputs differ from those stored, stores them and tells every listener
        (activeChannelsChanged with the full device name), so that a device that restarts
        itself with other active inputs never hands listeners blocks of another layout. */
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override {}
    void audioDeviceError (const juce::String&) override {}

    /** Registers a listener: id becomes the next id (the first is 1; ids are never reused).
        A null listener is refused: false, id -1. */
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

    /** Forgets the generator and its output channels; returns once no block renders it. */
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

    /** What the input side reads. The scratch is written only by the driver thread. */
    struct InputState
    {
        std::vector<ListenerEntry> listeners;   // ascending id
        juce::BigInteger activeInputs;
        juce::BigInteger invertedChannels;
        InversionScratch inversionScratch;

        /** Inverted channels that are active, so that the block carries them. */
        int countActiveInverted() const;
    };

    /** What the output side reads. The scratch is written only by the driver thread. */
    struct OutputState
    {
        juce::BigInteger outputChannels;
        ISignalGenerator* generator = nullptr;
        IDeviceOutputListener* outputListener = nullptr;
        juce::HeapBlock<float> renderScratch;
        int renderScratchLength = 0;
    };

    /** One side's record: the driver thread reads it without waiting; a control thread
        publishes a new one and frees the old one once no block reads it any more. */
    template <typename State>
    class Published
    {
    public:
        Published() : current (new State()) {}
        ~Published() { delete current.load(); }

        /** Driver thread: the record for one block. */
        class Reader
        {
        public:
            explicit Reader (Published& p) noexcept : owner (p)
            {
                owner.readers.fetch_add (1);
                state = owner.current.load();
            }
            ~Reader() { owner.readers.fetch_sub (1); }
            State& operator*() const noexcept { return *state; }
            State* operator->() const noexcept { return state; }

        private:
            Published& owner;
            State* state;
        };

        /** Control thread, with the control lock held. */
        const State& get() const noexcept { return *current.load(); }
        void publish (std::unique_ptr<State> next);

    private:
        std::atomic<State*> current;
        std::atomic<int> readers { 0 };
    };

    void processInput (const float* const* inputs, int numChannels, int numSamples);
    void processOutput (float* const* outputs, int numChannels, int numSamples);
    static const float* const* invertChannels (InputState& state, const float* const* inputs, int numChannels, int numSamples);
    void noteBlockLength (int numSamples) noexcept;
    void followActiveInputs (const juce::BigInteger& inputs);
    /** Control lock held: publishes the active inputs; false when they are those stored. */
    bool storeActiveInputs (const juce::BigInteger& inputs);

    /** Control lock held: a copy of the current input settings with a scratch that fits them. */
    std::unique_ptr<InputState> copyInputState() const;
    std::unique_ptr<OutputState> copyOutputState() const;
    void publishInput (std::unique_ptr<InputState> next);
    void publishOutput (std::unique_ptr<OutputState> next);

    const juce::String deviceName;

    // Serialises the control threads; the driver thread never takes it.
    juce::CriticalSection controlLock;
    Published<InputState> input;
    Published<OutputState> output;
    int lastId = 0;
    std::atomic<int> bitDepth { 0 };
    std::atomic<float> sampleRate { 0.0f };
    // Longest block seen or announced, so that scratch blocks made on a control thread fit.
    std::atomic<int> longestBlock { 0 };

    JUCE_DECLARE_NON_COPYABLE (CAudioDeviceCallback)
};
