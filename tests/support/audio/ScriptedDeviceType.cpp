/*
 * Simulates audio hardware for tests behind JUCE's device interfaces. The type builds device
 * objects from a list of descriptions, and each object forwards its calls to a ScriptedDriver,
 * which keeps the open and playing state and reports creation, opening and deletion back to the
 * type. A started driver has its own thread; deliver() hands that thread one block, waits, and
 * returns what the callback wrote. The type and each driver guard their state with separate locks.
 * A device has to be opened and then started before a block reaches a callback.
 */
#include "ScriptedDeviceType.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

namespace vantor::test
{
namespace
{
constexpr float junk = 12345.0f;   // what a scripted driver's output buffers hold before the callback

// The base is a parameter so that the same forwarding serves both the plain JUCE device and the
// calibrated interface.
template <typename Base>
class BasicScriptedDevice : public Base
{
public:
    // The framework base is complete before the driver is built, and the driver's constructor
    // merely keeps the reference to this device.
    BasicScriptedDevice (ScriptedDeviceType& type, const ScriptedDeviceDescription& deviceDescription)
        : Base (deviceDescription.name, type.getTypeName()), driver (*this, type, deviceDescription) {}

    juce::StringArray getOutputChannelNames() override { return driver.getDescription().outputChannelNames; }
    juce::StringArray getInputChannelNames() override { return driver.getDescription().inputChannelNames; }
    juce::Array<double> getAvailableSampleRates() override { return driver.getDescription().sampleRates; }
    juce::Array<int> getAvailableBufferSizes() override { return driver.getDescription().bufferSizes; }
    int getDefaultBufferSize() override { return driver.getDescription().defaultBufferSize; }
    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int size) override
    {
        return driver.open (inputs, outputs, rate, size);
    }
    void close() override { driver.close(); }
    bool isOpen() override { return driver.isOpen(); }
    void start (juce::AudioIODeviceCallback* callback) override { driver.start (callback); }
    void stop() override { driver.stop(); }
    bool isPlaying() override { return driver.isPlaying(); }
    // A refused open is reported through the return value of open() alone.
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return driver.getCurrentBufferSizeSamples(); }
    double getCurrentSampleRate() override { return driver.getCurrentSampleRate(); }
    int getCurrentBitDepth() override { return driver.getDescription().bitDepth; }
    juce::BigInteger getActiveOutputChannels() const override { return driver.getActiveOutputChannels(); }
    juce::BigInteger getActiveInputChannels() const override { return driver.getActiveInputChannels(); }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

protected:
    // Destroyed before the Base part, and its destructor closes the device, so deleting a playing
    // device still stops its callback.
    ScriptedDriver driver;
};

class PlainScriptedDevice final : public BasicScriptedDevice<juce::AudioIODevice>
{
public:
    using BasicScriptedDevice::BasicScriptedDevice;
};

class CalibratedScriptedDevice final : public BasicScriptedDevice<ICalibratedDevice>,
                                       public INoiseFloor
{
public:
    using BasicScriptedDevice::BasicScriptedDevice;

    float getCalibrationLevel() override { return driver.getDescription().calibrationLevel; }
    float getFactoryCalibrationLevel() override { return driver.getDescription().factoryCalibrationLevel; }
    // The level goes into the type's log; getCalibrationLevel() keeps returning the described
    // value.
    void setCalibrationLevel (float level) override { driver.setCalibrationLevel (level); }
    float getNoiseFloor() override { return driver.getDescription().noiseFloor; }
};

// Clears every channel bit from numChannels upwards. With bits 0, 1 and 5 set and two channels,
// the highest bit is 5, so four bits from bit 2 are cleared and 0 and 1 remain. An empty set has
// highest bit -1, which makes the length 0.
juce::BigInteger limitTo (const juce::BigInteger& channels, int numChannels)
{
    auto limited = channels;
    limited.setRange (numChannels, std::max (0, channels.getHighestBit() + 1 - numChannels), false);
    return limited;
}
}

// Returns a new object that the caller owns. The choice is made here because a caller sees the
// calibration and noise floor interfaces through the object's class.
juce::AudioIODevice* makeScriptedDevice (ScriptedDeviceType& type, const ScriptedDeviceDescription& deviceDescription)
{
    if (deviceDescription.calibrated)
        return new CalibratedScriptedDevice (type, deviceDescription);
    return new PlainScriptedDevice (type, deviceDescription);
}

//==============================================================================
ScriptedDeviceType::ScriptedDeviceType (const juce::String& typeName, std::vector<ScriptedDeviceDescription> devices)
    : juce::AudioIODeviceType (typeName), descriptions (std::move (devices))
{
}

ScriptedDeviceType::~ScriptedDeviceType() = default;

// A device with channels in both directions appears in both lists, one without channels in
// neither.
juce::StringArray ScriptedDeviceType::getDeviceNames (bool wantInputNames) const
{
    const juce::ScopedLock sl (lock);
    juce::StringArray names;
    for (const auto& deviceDescription : descriptions)
        if (! (wantInputNames ? deviceDescription.inputChannelNames : deviceDescription.outputChannelNames).isEmpty())
            names.add (deviceDescription.name);
    return names;
}

// The index counts within the list for that direction, not within the descriptions. If A has
// outputs alone and B has both, B is 1 among the outputs and 0 among the inputs. A null device or
// a name no longer listed gives -1.
int ScriptedDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    return device != nullptr ? getDeviceNames (asInput).indexOf (device->getName()) : -1;
}

juce::AudioIODevice* ScriptedDeviceType::createDevice (const juce::String& outputName, const juce::String& inputName)
{
    // One object serves both directions, so when two different names are given the input name
    // wins.
    const auto name = inputName.isNotEmpty() ? inputName : outputName;
    // Copied under the lock, so the list may be replaced while the device is built. The driver
    // keeps its own copy too, so a later setDevices() does not alter existing devices.
    ScriptedDeviceDescription deviceDescription;
    {
        const juce::ScopedLock sl (lock);
        const auto found = std::find_if (descriptions.begin(), descriptions.end(), [&] (const ScriptedDeviceDescription& s) { return s.name == name; });
        if (found == descriptions.end() || ! found->creatable)
            return nullptr;
        deviceDescription = *found;
    }
    return makeScriptedDevice (*this, deviceDescription);
}

// Live devices and the open logs survive the change, but the refusal counts start again. Listeners
// hear nothing until announce().
void ScriptedDeviceType::setDevices (std::vector<ScriptedDeviceDescription> devices)
{
    const juce::ScopedLock sl (lock);
    descriptions = std::move (devices);
    refusalsGiven.clear();
}

// Counts refusals by device name, so deleting and recreating the device does not restart the
// count. With refusedOpens at 2, the first two calls raise the count to 1 and 2 and refuse; the
// third finds 2 >= 2 and lets the open through.
bool ScriptedDeviceType::refusesOpen (const ScriptedDeviceDescription& device)
{
    // Without an error text there is nothing to refuse with: an empty string from open() means
    // success in JUCE.
    if (device.openError.isEmpty())
        return false;
    const juce::ScopedLock sl (lock);
    auto& given = refusalsGiven[device.name];
    if (device.refusedOpens > 0 && given >= device.refusedOpens)
        return false;
    ++given;
    return true;
}

// If several live objects share a name, the one created first is returned. The pointer is good for
// as long as that device object lives; the lock covers the search, not the later use.
ScriptedDriver* ScriptedDeviceType::findDevice (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);
    for (auto* device : liveDevices)
        if (device->getDescription().name == name)
            return device;
    return nullptr;
}

// Returns a copy, so it can be read without the lock. A name that was never created gives a log of
// zeros and adds no entry.
ScriptedOpenLog ScriptedDeviceType::getOpenLog (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);
    const auto found = openLogs.find (name);
    return found != openLogs.end() ? found->second : ScriptedOpenLog();
}

void ScriptedDeviceType::deviceCreated (ScriptedDriver& device)
{
    const juce::ScopedLock sl (lock);
    liveDevices.push_back (&device);
    ++openLogs[device.getDescription().name].creations;
}

// Drops the pointer but leaves the log, so a test can still ask about a device that is gone.
void ScriptedDeviceType::deviceDeleted (ScriptedDriver& device)
{
    const juce::ScopedLock sl (lock);
    liveDevices.erase (std::remove (liveDevices.begin(), liveDevices.end(), &device), liveDevices.end());
}

// Runs for successful opens. The channel sets are those requested, before the driver cuts them to
// the channels that exist.
void ScriptedDeviceType::deviceOpened (const juce::String& name, const juce::BigInteger& inputs,
                                       const juce::BigInteger& outputs, double sampleRate, int bufferSize)
{
    const juce::ScopedLock sl (lock);
    auto& log = openLogs[name];
    ++log.opens;
    log.inputs = inputs;
    log.outputs = outputs;
    log.sampleRate = sampleRate;
    log.bufferSize = bufferSize;
}

void ScriptedDeviceType::calibrationSet (const juce::String& name, float level)
{
    const juce::ScopedLock sl (lock);
    openLogs[name].calibrationSetTo = level;
}

//==============================================================================
/** Runs one job at a time on its own thread, as a driver calls back. */
class ScriptedDriver::DriverThread : public juce::Thread
{
public:
    // The events and the job slot are constructed before this body runs, so run() can use them at
    // once.
    DriverThread() : juce::Thread ("Scripted driver") { startThread(); }

    // The exit flag is set before the wake signal, otherwise run() could wake, see no flag and
    // wait again. The unlimited wait lets a running job end before the members it uses are
    // destroyed.
    ~DriverThread() override
    {
        signalThreadShouldExit();
        wake.signal();
        waitForThreadToExit (-1);
    }

    /** Runs the job on this thread and waits for it; false when it did not finish in time. */
    bool perform (std::function<void()> jobToRun)
    {
        // There is a single job slot, so a second caller waits here until the first has its
        // answer.
        const juce::ScopedLock sl (callerLock);
        job = std::move (jobToRun);
        // Reset before the wake, so that the wait below ends on a signal given after this point.
        done.reset();
        wake.signal();
        return done.wait (10000);
    }

    void run() override
    {
        while (! threadShouldExit())
        {
            wake.wait (-1);
            // The destructor signals the same event as perform(), so the flag tells the two apart.
            if (threadShouldExit())
                break;
            if (job)
            {
                job();
                // Emptied before done is signalled: after that the next caller may store its job
                // here, and a late clear would wipe it.
                job = nullptr;
                done.signal();
            }
        }
    }

private:
    juce::CriticalSection callerLock;
    juce::WaitableEvent wake, done;
    std::function<void()> job;
};

// The type is held by reference and is used again in the destructor, so it must outlive its
// devices.
ScriptedDriver::ScriptedDriver (juce::AudioIODevice& ownerDevice, ScriptedDeviceType& deviceType, const ScriptedDeviceDescription& deviceDescription)
    : owner (ownerDevice), type (deviceType), deviceDescription (deviceDescription)
{
    type.deviceCreated (*this);
}

ScriptedDriver::~ScriptedDriver()
{
    // Closing comes first, so the callback is told of the stop while the type still lists this
    // driver.
    close();
    type.deviceDeleted (*this);
}

juce::String ScriptedDriver::open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int size)
{
    // An open device is closed before the refusal is checked, so a refused open leaves it closed.
    // The rate and size are taken as given, without a check against the described lists.
    close();
    if (type.refusesOpen (deviceDescription))
        return deviceDescription.openError;

    {
        const juce::ScopedLock sl (lock);
        opened = true;
        activeInputs = limitTo (inputs, deviceDescription.inputChannelNames.size());
        activeOutputs = limitTo (outputs, deviceDescription.outputChannelNames.size());
        sampleRate = rate;
        bufferSize = size;
    }
    type.deviceOpened (deviceDescription.name, inputs, outputs, rate, size);
    return {};
}

// Stops before taking the lock, so audioDeviceStopped() is not called with it held. The sample
// rate and buffer size keep their last values.
void ScriptedDriver::close()
{
    stop();
    const juce::ScopedLock sl (lock);
    opened = false;
    activeInputs.clear();
    activeOutputs.clear();
}

bool ScriptedDriver::isOpen() const
{
    const juce::ScopedLock sl (lock);
    return opened;
}

void ScriptedDriver::start (juce::AudioIODeviceCallback* newCallback)
{
    if (newCallback == nullptr || ! isOpen())
        return;

    // Called without the lock, so the callback can query the device, and before it is stored, so
    // no block reaches it unprepared.
    newCallback->audioDeviceAboutToStart (&owner);
    const juce::ScopedLock sl (lock);
    callback = newCallback;
    // The thread's existence is what isPlaying() reports.
    if (thread == nullptr)
        thread = std::make_shared<DriverThread>();
}

// Takes thread and callback out under the lock, then acts on them outside it. A second call finds
// both null and does nothing.
void ScriptedDriver::stop()
{
    std::shared_ptr<DriverThread> stopped;
    juce::AudioIODeviceCallback* stoppedCallback = nullptr;
    {
        const juce::ScopedLock sl (lock);
        stopped = std::move (thread);
        stoppedCallback = std::exchange (callback, nullptr);
    }
    // Dropping the last reference joins the thread, whose job may want the lock, so it must not be
    // held here.
    stopped.reset();
    if (stoppedCallback != nullptr)
        stoppedCallback->audioDeviceStopped();
}

bool ScriptedDriver::isPlaying() const
{
    const juce::ScopedLock sl (lock);
    return thread != nullptr;
}

int ScriptedDriver::getCurrentBufferSizeSamples() const
{
    const juce::ScopedLock sl (lock);
    return bufferSize;
}

double ScriptedDriver::getCurrentSampleRate() const
{
    const juce::ScopedLock sl (lock);
    return sampleRate;
}

juce::BigInteger ScriptedDriver::getActiveOutputChannels() const
{
    const juce::ScopedLock sl (lock);
    return activeOutputs;
}

juce::BigInteger ScriptedDriver::getActiveInputChannels() const
{
    const juce::ScopedLock sl (lock);
    return activeInputs;
}

void ScriptedDriver::setCalibrationLevel (float level)
{
    type.calibrationSet (deviceDescription.name, level);
}

// The result stays undelivered when the device does not play or is stopped before the job gets the
// lock.
ScriptedBlockResult ScriptedDriver::deliver (const std::vector<std::vector<float>>& inputs, int numSamples)
{
    ScriptedBlockResult result;
    std::shared_ptr<DriverThread> driverThread;   // a stop on another thread meanwhile must not delete it
    {
        const juce::ScopedLock sl (lock);
        driverThread = thread;
    }
    if (driverThread == nullptr)
        return result;

    const bool finished = driverThread->perform ([&]
    {
        const juce::ScopedLock sl (lock);   // like a driver, stop() waits for the block in progress
        // A stop may have come between fetching the thread and taking this lock.
        if (callback == nullptr)
            return;

        std::vector<std::vector<float>> inputBuffers;
        // Packs the active channels together. With channels 0 and 2 active, inputs[0] and
        // inputs[2] become the callback's buffers 0 and 1.
        for (int channel = activeInputs.findNextSetBit (0); channel >= 0; channel = activeInputs.findNextSetBit (channel + 1))
        {
            // A missing channel becomes silence, a short one is padded with zeros and a long one
            // is cut.
            auto samples = (size_t) channel < inputs.size() ? inputs[(size_t) channel] : std::vector<float>();
            samples.resize ((size_t) numSamples, 0.0f);
            inputBuffers.push_back (std::move (samples));
        }
        std::vector<std::vector<float>> outputBuffers ((size_t) activeOutputs.countNumberOfSetBits(),
                                                       std::vector<float> ((size_t) numSamples, junk));

        std::vector<const float*> inputPointers;
        for (auto& buffer : inputBuffers)
            inputPointers.push_back (buffer.data());
        std::vector<float*> outputPointers;
        for (auto& buffer : outputBuffers)
            outputPointers.push_back (buffer.data());

        // The callback gets const pointers but could cast them, so a copy is kept and compared
        // byte by byte afterwards.
        const auto inputsBefore = inputBuffers;
        callback->audioDeviceIOCallbackWithContext (inputPointers.data(), (int) inputPointers.size(),
                                                    outputPointers.data(), (int) outputPointers.size(), numSamples, {});

        result.delivered = true;
        result.inputsUntouched = true;
        for (size_t i = 0; i < inputBuffers.size(); ++i)
            result.inputsUntouched = result.inputsUntouched
                && std::memcmp (inputsBefore[i].data(), inputBuffers[i].data(), inputBuffers[i].size() * sizeof (float)) == 0;
        result.outputs = std::move (outputBuffers);
    });

    if (! finished)
        result.delivered = false;
    return result;
}
}
