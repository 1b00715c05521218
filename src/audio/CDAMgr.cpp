/*
 * Keeps a list of device records and creates, opens, starts, stops and deletes the audio device
 * object behind a record on request. scanDevices fills the list by opening each device for a
 * moment, and deviceAdded and deviceRemoved change it afterwards. openDevice makes the device
 * object and opens it; startDevice needs that object to exist and hands the driver the record's
 * callback, which holds the listeners and the generator. Records and device objects are guarded by
 * the main lock, which public methods take again when they call one another. Three smaller locks
 * cover the singleton, the loopback pointer and the change listeners.
 */
#include "audio/CDAMgr.h"

#include "audio/WaveAudioIODeviceType.h"

#include "app/VantorConstants.h"
#include "audio/AudioDeviceTypes.h"
#include "audio/CLoopbackAudioDevice.h"
#include "audio/ICalibratedDevice.h"
#include "audio/INoiseFloor.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <tuple>
#include <utility>

namespace
{
const juce::String loopbackName { "Generator" };
const juce::String loopbackTypeName { "Loopback" };
const juce::String blacklistedDevice { "ASIO: Realtek ASIO" };
const juce::String waveTypeName { "Wave" };
const juce::String probeWelcome { "Vantor is looking for devices..." };
constexpr int defaultProbeRate = 48000;
constexpr int defaultProbeBufferSize = 1024;
// How long a refused JACK client waits before it asks the server once more.
constexpr int serverRetryWaitMs = 100;

// Guards the instance pointer and the factory below. getInstance holds it while the constructor
// runs, so nothing the constructor calls may wait for a thread that is asking for the instance.
juce::CriticalSection instanceLock;
CDAMgr* instance = nullptr;
CDAMgr::DeviceTypeFactory deviceTypeFactory;

// A listener's block callback runs on a driver thread that must not wait for the main lock:
// another thread may hold it while it waits for that callback's input lock. A standard
// assertion: unlike jassert, which only logs outside a debugger, it stops a debug build at
// the offending call.
const juce::CriticalSection& checked (const juce::CriticalSection& mainLock)
{
    assert (! CAudioDeviceCallback::isInsideListenerCall() && "a device listener called the device manager from its block callback");
    // Handing the lock back lets the check sit inside the ScopedLock's constructor argument, so it
    // runs before the thread starts to wait.
    return mainLock;
}

bool isIgnoredType (const juce::String& typeName)
{
    // Whole names are compared, so a type such as "Windows Audio (Exclusive Mode)" is still
    // scanned.
    return typeName == "DirectSound" || typeName == "Windows Audio";
}

// Our JACK type stands in for ASIO and follows its rules.
bool followsAsioRules (const juce::String& typeName)
{
    // A part of the name is enough for ASIO, while JACK must match exactly.
    return typeName.contains ("ASIO") || typeName == "JACK";
}

// Type "ASIO" and device "X" give "ASIO: X". blacklistedDevice is written in this form and
// compared with the result, so a change of the separator here must be made there too.
juce::String makeFullName (const juce::String& typeName, const juce::String& deviceName)
{
    return typeName + ": " + deviceName;
}

// The cast drops any fraction: 44100.0 becomes 44100. openDevice looks for the requested whole
// number in this list, so a rate that is not in it exactly is turned down.
juce::Array<int> toIntegerRates (const juce::Array<double>& rates)
{
    juce::Array<int> result;
    for (auto rate : rates)
        result.add ((int) rate);
    return result;
}
}

//==============================================================================
/** Carries device-list notices to the message thread, in the order they happened. */
class CDAMgr::AlertProxy : public juce::Timer
{
public:
    explicit AlertProxy (CDAMgr& managerToTell) : manager (managerToTell) {}
    // A timer must be stopped before its derived part is gone, or a late callback would run on a
    // half-destroyed object.
    ~AlertProxy() override { stopTimer(); }

    // Called with the main lock held, so it only queues the notice. The listeners hear of it from
    // the timer, when the caller no longer has to be waited for. Starting a running timer restarts
    // its countdown, so a quick run of notices is delivered in one go.
    void post (bool added, const juce::String& fullName)
    {
        {
            const juce::ScopedLock sl (lock);
            pending.push_back ({ added, fullName });
        }
        startTimer (1);
    }

    void timerCallback() override
    {
        // Stopped before the queue is emptied. The other way round, a notice posted between the
        // two steps would have its fresh timer stopped and would lie in the queue until the next
        // post.
        stopTimer();
        std::vector<Notice> due;
        {
            const juce::ScopedLock sl (lock);
            // The swap empties the queue in one step and frees the lock, so a thread that posts
            // does not wait for listeners to finish.
            due.swap (pending);
        }
        for (const auto& notice : due)
            manager.notifyListeners (notice.added, notice.fullName);
    }

private:
    struct Notice
    {
        bool added;
        juce::String fullName;
    };

    CDAMgr& manager;
    juce::CriticalSection lock;
    std::vector<Notice> pending;
};

/** The framework's device manager, used only as the registry of device types. */
class CDAMgr::TypeRegistry : public juce::AudioDeviceManager
{
public:
    explicit TypeRegistry (DeviceTypeFactory factoryToUse) : factory (std::move (factoryToUse)) {}

    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override
    {
        // An empty factory, the state when setDeviceTypeFactory was not called, selects the
        // program's own set of types.
        if (factory)
            factory (types);
        else
            vantor::createAudioDeviceTypes (types);
    }

private:
    DeviceTypeFactory factory;
};

//==============================================================================
void CDAMgr::setDeviceTypeFactory (DeviceTypeFactory factory)
{
    const juce::ScopedLock sl (instanceLock);
    // The factory is copied into the manager when that is built, so a later change would not reach
    // an existing one. It has to be set before the first getInstance, or after closeAll.
    assert (instance == nullptr);
    deviceTypeFactory = std::move (factory);
}

// Builds the manager on the first call, and again on the first call after closeAll. A new manager
// knows only the loopback device until scanDevices has run.
CDAMgr* CDAMgr::getInstance()
{
    const juce::ScopedLock sl (instanceLock);
    if (instance == nullptr)
        instance = new CDAMgr (deviceTypeFactory);
    return instance;
}

void CDAMgr::closeAll()
{
    // Taken out of the singleton first, so that the global lock is never held while waiting
    // for the main lock (callers hold the main lock and then ask for the instance).
    CDAMgr* closing = nullptr;
    {
        const juce::ScopedLock sl (instanceLock);
        closing = std::exchange (instance, nullptr);
    }
    if (closing == nullptr)
        return;

    {
        // Waits for a call in progress on another thread to finish. The inner block ends before
        // the delete because the lock is a member of the object being deleted and must be released
        // while it still exists.
        const juce::ScopedLock main (checked (closing->mainLock));
        closing->deleteAllDeviceObjects();
    }
    delete closing;
}

CDAMgr::CDAMgr (DeviceTypeFactory factory)
    : deviceTypes (std::make_unique<TypeRegistry> (std::move (factory)))
{
    const auto logTarget = vantor::getDataFolder().getChildFile ("Logs").getChildFile ("devices.txt");
    // The temporary log is created beside its target, so the folder has to exist first.
    logTarget.getParentDirectory().createDirectory();
    probeLogFile = std::make_unique<juce::TemporaryFile> (logTarget);
    // The size limit of 0 makes the logger begin with an empty file instead of appending to old
    // text.
    probeLog = std::make_unique<juce::FileLogger> (probeLogFile->getFile(), probeWelcome, 0);

    alertProxy = std::make_unique<AlertProxy> (*this);
    addLoopbackRecord();
    deviceTypes->getAvailableDeviceTypes();   // creates and scans the types, once
}

CDAMgr::~CDAMgr()
{
    // Device objects call back into their types and callbacks: they go before both.
    deleteAllDeviceObjects();
    // The monitors were given references to the types and to this manager, so they go while both
    // are still whole.
    monitors.clear();
    alertProxy.reset();
    publishProbeLog();
    probeLog.reset();
    probeLogFile.reset();
    // The types are destroyed only after the device objects they made and the monitors that refer
    // to them.
    deviceTypes.reset();
    records.clear();
}

// Describes the loopback device from a short-lived object, without opening anything. The record's
// full name is the plain device name, with no type in front. getDevice recognises the record by
// its type name, so the probe has to report the same text as loopbackTypeName.
void CDAMgr::addLoopbackRecord()
{
    CLoopbackAudioDevice probe (loopbackName);
    auto record = std::make_unique<DeviceRecord> (probe.getTypeName(), loopbackName, loopbackName);
    record->bitDepth = probe.getCurrentBitDepth();
    record->sampleRate = (int) probe.getCurrentSampleRate();
    record->sampleRates = toIntegerRates (probe.getAvailableSampleRates());
    record->inputChannelNames = probe.getInputChannelNames();
    records.push_back (std::move (record));
}

//==============================================================================
void CDAMgr::scanDevices()
{
    // Held for the whole scan, so other threads that need the manager wait until each device has
    // been tried.
    const juce::ScopedLock sl (checked (mainLock));

    logLine (0, "scanning for hardware...");
    for (auto* type : deviceTypes->getAvailableDeviceTypes())
    {
        logLine (1, "considering type: " + type->getTypeName());
        if (isIgnoredType (type->getTypeName()))
        {
            logLine (2, "ignoring it");
            continue;
        }

        logLine (2, "scanning for devices");
        // The framework requires a scan before a type may be asked for its device names.
        type->scanForDevices();
        monitors.push_back (std::make_unique<DeviceTypeMonitor> (*type, *this));

        // Inputs go first because only the output pass looks for an existing record. A device "X"
        // of type "ASIO" with both sides gets its record in the first pass and its output channels
        // in the second. In the reverse order it would end up with two records.
        probeDevices (*type, true);
        probeDevices (*type, false);
    }
    publishProbeLog();
}

// Main lock held. Devices are probed one at a time; none stays open.
void CDAMgr::probeDevices (juce::AudioIODeviceType& type, bool forInputs)
{
    logLine (2, forInputs ? "querying for input device names" : "querying for output device names");

    for (const auto& deviceName : type.getDeviceNames (forInputs))
    {
        // Tested before the device object is made, so such a device is neither created nor opened.
        if (makeFullName (type.getTypeName(), deviceName) == blacklistedDevice)
        {
            logLine (3, "skipping blacklisted device");
            continue;
        }

        logLine (3, (forInputs ? "attempting to create input device: " : "attempting to create output device: ") + deviceName);
        probeDevice (type, deviceName, forInputs, true);
    }
}

// Main lock held. Opens the device on its first input (or output) at its own rate and keeps a
// record when that works; an output of a device that has an input record joins that record.
void CDAMgr::probeDevice (juce::AudioIODeviceType& type, const juce::String& deviceName, bool forInput, bool writeLog)
{
    const auto log = [&] (int indent, const juce::String& text) { if (writeLog) logLine (indent, text); };

    // The framework takes an output name and an input name. Both get the same one here, and the
    // channel sets given to open() decide which side is used.
    std::unique_ptr<juce::AudioIODevice> device (type.createDevice (deviceName, deviceName));
    if (device == nullptr)
    {
        log (4, "FAILED to create device");
        return;
    }

    // A device may report no rate or buffer size before it is opened. With 0 for both, the probe
    // uses 48000 Hz and 1024 samples.
    const auto currentRate = (int) device->getCurrentSampleRate();
    const auto rate = currentRate > 0 ? currentRate : defaultProbeRate;
    const auto defaultBuffer = device->getDefaultBufferSize();
    const auto bufferSize = defaultBuffer > 0 ? defaultBuffer : defaultProbeBufferSize;

    log (4, "attempting to open device");
    // One channel on one side is enough to learn whether the device opens; the channel names are
    // read from the device, not from this set.
    juce::BigInteger inputs, outputs;
    (forInput ? inputs : outputs).setBit (0);
    const auto error = device->open (inputs, outputs, rate, bufferSize);

    // Both conditions count: a driver may return no error text and still not be open.
    if (error.isEmpty() && device->isOpen())
    {
        const auto fullName = makeFullName (type.getTypeName(), deviceName);
        auto* inputRecord = forInput ? nullptr : findRecordByFullName (fullName);

        if (inputRecord != nullptr)
        {
            log (5, "already an input device, just adding output channels");
            inputRecord->outputChannelNames = device->getOutputChannelNames();
        }
        else
        {
            log (5, "this one's a keeper: " + fullName);
            auto record = std::make_unique<DeviceRecord> (type.getTypeName(), deviceName, fullName);
            record->bitDepth = device->getCurrentBitDepth();
            // This is the rate the probe asked for. getCurrentSampleRate returns it for as long as
            // the record has no device object.
            record->sampleRate = rate;
            record->sampleRates = toIntegerRates (device->getAvailableSampleRates());

            if (forInput)
            {
                record->inputChannelNames = device->getInputChannelNames();

                // Calibration and noise floor are optional abilities of a device class, so they
                // are looked for by cast and only on the input side.
                if (auto* calibrated = dynamic_cast<ICalibratedDevice*> (device.get()))
                {
                    record->isCalibrated = true;
                    // Zero is taken as "no level given", and the record then keeps the value it
                    // was constructed with.
                    if (const auto level = calibrated->getCalibrationLevel(); level != 0.0f)
                        record->calibrationLevel = level;
                    if (const auto level = calibrated->getFactoryCalibrationLevel(); level != 0.0f)
                        record->factoryCalibrationLevel = level;
                }
                if (auto* floor = dynamic_cast<INoiseFloor*> (device.get()))
                    record->noiseFloor = floor->getNoiseFloor();
            }
            else
            {
                record->outputChannelNames = device->getOutputChannelNames();
            }
            records.push_back (std::move (record));
        }
    }
    else
    {
        log (5, "FAILED to open (" + error + ")");
    }

    log (4, "closing device");
    // Reached after a failed open as well. The object itself is destroyed at the end of the
    // function, and a later getDevice makes a new one.
    device->close();
}

//==============================================================================
juce::AudioIODevice* CDAMgr::getDevice (const juce::String& name, bool create)
{
    const juce::ScopedLock sl (checked (mainLock));

    auto* record = findDeviceRecord (name);
    if (record == nullptr)
        return nullptr;
    // Without create, the result is the existing object or null. The record keeps ownership, so
    // the pointer is good only until the device object is deleted, for example when another ASIO
    // device is made.
    if (record->device != nullptr || ! create)
        return record->device.get();

    if (record->typeName == loopbackTypeName)
    {
        auto device = std::make_unique<CLoopbackAudioDevice> (name);
        {
            // receiveOutput reads this pointer on a driver thread under the same small lock,
            // without the main lock.
            const juce::ScopedLock loop (loopbackLock);
            loopback = device.get();
        }
        device->close();
        record->device = std::move (device);
        return record->device.get();
    }

    for (auto* type : deviceTypes->getAvailableDeviceTypes())
    {
        if (type->getTypeName() != record->typeName)
            continue;

        // The list may have changed since the last scan. A device that has been unplugged is then
        // missing from the names, and the call ends with null although its record still exists.
        type->scanForDevices();
        auto names = type->getDeviceNames (true);
        names.addArray (type->getDeviceNames (false));
        // The search ignores case, and names[index] below then passes on the type's own spelling.
        // A device listed as both input and output appears twice, which does no harm because the
        // first match is used.
        const auto index = names.indexOf (record->deviceName, true);
        if (index < 0)
            continue;

        // These types get one device object at a time. If A exists and B of the same type is asked
        // for, A's object is deleted before B's is created, while A's record stays in the list and
        // can make a new object later.
        if (followsAsioRules (type->getTypeName()))
            for (auto& other : records)
                if (other->typeName == record->typeName && other->device != nullptr)
                    deleteDeviceObject (*other);

        std::unique_ptr<juce::AudioIODevice> device (type->createDevice (names[index], names[index]));
        if (device == nullptr)
            return nullptr;

        // The object is handed out closed; opening it with the right channels and rate is left to
        // openDeviceObject.
        device->close();
        deleteDeviceObject (*record);
        record->device = std::move (device);
        return record->device.get();
    }
    return nullptr;
}

// Checks the request against the record first, so a bad rate or channel is turned down without
// disturbing a running device. Then openDeviceObject does the work, with one more try for ASIO and
// JACK. Null channel sets add nothing, and keepIn and keepOut add the channels that are active
// now.
bool CDAMgr::openDevice (const juce::String& name, const juce::BigInteger* inputs, const juce::BigInteger* outputs,
                         bool keepIn, bool keepOut, int sampleRate, int bitDepth)
{
    const juce::ScopedLock sl (checked (mainLock));

    // A rate or bit depth below 1 means "as it is now": the device object's value, or the record's
    // when there is no object.
    if (sampleRate < 1)
        sampleRate = getCurrentSampleRate (name);
    if (bitDepth < 1)
        bitDepth = getCurrentBitDepth (name);

    // getCurrentSampleRate gives 0 for an unknown name, so an unknown device asked for without a
    // rate also ends here.
    if (name.isEmpty() || sampleRate <= 0)
        return false;
    // Outputs alone are accepted only together with keepOut. A null input set with keepIn false
    // and outputs given but keepOut false is turned down.
    if (! (inputs != nullptr || keepIn || (outputs != nullptr && keepOut)))
        return false;

    auto* record = findDeviceRecord (name);
    if (record != nullptr && ! record->sampleRates.contains (sampleRate))
    {
        lastError = juce::String ("Invalid sampling rate : ") + juce::String (sampleRate);
        return false;
    }

    if (record == nullptr)
    {
        lastError = "Failed to find device : " + name;
        return false;
    }

    // A source keeps channels its device does not offer now (an interface with fewer inputs
    // than stored, a JACK server without capture ports): they wait for the device, as the
    // channels of a device that is not there at all do.
    if (inputs != nullptr && inputs->getHighestBit() >= record->inputChannelNames.size())
    {
        lastError = "No input channel " + juce::String (inputs->getHighestBit() + 1) + " on device : " + name;
        return false;
    }

    // Read before the attempt, which changes the state. Only a device that was not open before
    // gets the second try; a refused change to an open one is reported at once.
    const bool newClient = record->device == nullptr || ! record->device->isOpen();
    const auto outcome = openDeviceObject (*record, name, inputs, outputs, keepIn, keepOut, sampleRate, bitDepth);
    if (outcome != OpenOutcome::refused || ! newClient || ! followsAsioRules (record->typeName))
        return outcome == OpenOutcome::opened;

    // Right after another client left, the JACK server sometimes refuses a new client; a
    // fresh one a moment later is accepted. A device that stays refused reports the failure.
    deleteDeviceObject (*record);
    // The main lock stays held during the wait, so other callers are delayed by it too. The object
    // was deleted above so that getDevice builds a fresh client.
    juce::Thread::sleep (serverRetryWaitMs);
    return openDeviceObject (*record, name, inputs, outputs, keepIn, keepOut, sampleRate, bitDepth) == OpenOutcome::opened;
}

// Main lock held.
CDAMgr::OpenOutcome CDAMgr::openDeviceObject (DeviceRecord& record, const juce::String& name,
                                              const juce::BigInteger* inputs, const juce::BigInteger* outputs,
                                              bool keepIn, bool keepOut, int sampleRate, int bitDepth)
{
    auto* device = getDevice (name, true);
    if (device == nullptr)
    {
        lastError = "Failed to find device : " + name;
        return OpenOutcome::refused;
    }

    // Must be read before the device is closed below. With input 0 active and input 1 requested,
    // keepIn gives 0 and 1; without it only 1 remains.
    auto requestedInputs = keepIn ? device->getActiveInputChannels() : juce::BigInteger();
    if (inputs != nullptr)
        requestedInputs |= *inputs;
    auto requestedOutputs = keepOut ? device->getActiveOutputChannels() : juce::BigInteger();
    if (outputs != nullptr)
        requestedOutputs |= *outputs;

    // A device that already matches is left running, so its other listeners hear no gap. A
    // different bit depth forces a reopening only for the Wave type.
    const bool alreadyRight = device->isOpen()
                           && (int) device->getCurrentSampleRate() == sampleRate
                           && device->getActiveInputChannels() == requestedInputs
                           && device->getActiveOutputChannels() == requestedOutputs
                           && (record.typeName != waveTypeName || device->getCurrentBitDepth() == bitDepth);
    if (alreadyRight)
        return OpenOutcome::opened;

    // With the flag off, open() is called on the device as it stands, possibly still open.
    if (closeDeviceOnChange)
    {
        device->stop();
        device->close();
    }

    // Set ahead of open and start, so the callback knows the new format before the device is
    // started with it.
    record.callback->setFormat (bitDepth, (float) sampleRate);

    if (requestedInputs.isZero() && requestedOutputs.isZero())
    {
        lastError = "No open channels specified";
        // Reported as failed and not as refused, because openDevice repeats only refused attempts
        // and a second one would lack channels just the same.
        return OpenOutcome::failed;
    }

    const auto bufferSize = chooseBufferSize (device->getAvailableBufferSizes(), maximumBufferSize);
    // An empty result means success, so a good open also clears the previous error text.
    lastError = device->open (requestedInputs, requestedOutputs, sampleRate, bufferSize);
    if (lastError.isNotEmpty())
    {
        device->close();
        return OpenOutcome::refused;
    }
    return device->isOpen() ? OpenOutcome::opened : OpenOutcome::failed;
}

// Walks from the end to the first size within the maximum, which is the largest that fits if the
// list ascends. From 64, 128, 512, 1024 with a maximum of 600 it takes 512. If all are too large,
// as with 256 and 512 against 128, it takes the first, 256. An empty list or a chosen size of 0 or
// less gives the maximum itself.
int CDAMgr::chooseBufferSize (const juce::Array<int>& availableSizes, int maximumSize)
{
    if (availableSizes.isEmpty())
        return maximumSize;

    int chosen = availableSizes.getFirst();
    for (int i = availableSizes.size(); --i >= 0;)
    {
        if (availableSizes[i] <= maximumSize)
        {
            chosen = availableSizes[i];
            break;
        }
    }
    return chosen > 0 ? chosen : maximumSize;
}

bool CDAMgr::startDevice (const juce::String& name)
{
    const juce::ScopedLock sl (checked (mainLock));

    // Does not create the object: a device has to be opened before it can be started.
    auto* device = getDevice (name, false);
    if (device == nullptr)
    {
        lastError = "Failed to find device : " + name;
        return false;
    }

    // The record cannot be null here, since getDevice has just found it and the main lock is still
    // held.
    auto& callback = *findDeviceRecord (name)->callback;
    const auto ids = callback.getListenerIds();
    const auto active = device->getActiveInputChannels();
    callback.setActiveInputs (active);

    // Listeners learn the active channels before the device is started, so they can prepare for
    // the first block. The ids are a copy and each listener is looked up afresh, because one may
    // have been removed by the call before.
    for (auto id : ids)
        if (auto* listener = callback.getListener (id))
            listener->activeChannelsChanged (name, active);

    // With closeDeviceOnChange on, start is called even on a playing device; otherwise a playing
    // one is left alone.
    if (closeDeviceOnChange || ! device->isPlaying())
        device->start (&callback);
    return true;
}

// Stops the device only when nobody uses it, and then leaves it open. If someone still does, or
// there is no device object, reevaluateDevice fits the device to what the remaining listeners
// need.
void CDAMgr::stopDevice (const juce::String& name, bool ignoreGenerator)
{
    const juce::ScopedLock sl (checked (mainLock));

    auto* device = getDevice (name, false);
    if (device != nullptr && ! isDeviceInUse (name, ignoreGenerator))
        device->stop();
    else
        reevaluateDevice (name, ignoreGenerator);
}

// Reopens the device with just the channels its listeners still ask for. If inputs 0 and 1 are
// active and the remaining listener needs only 0, the keep flags of false let 1 drop out. When
// openDevice finds nothing to change, the device is not reopened.
void CDAMgr::reevaluateDevice (const juce::String& name, bool ignoreGenerator)
{
    const juce::ScopedLock sl (checked (mainLock));

    auto* callback = getCallback (name);
    if (callback == nullptr)
        return;

    juce::BigInteger required;
    // Each listener adds its channels to the same set. Passive listeners are left out, so they
    // receive what others have opened but keep no channel open themselves.
    for (auto id : callback->getListenerIds())
        if (auto* listener = callback->getListener (id); listener != nullptr && ! listener->isPassiveListener())
            listener->getRequiredChannels (required);

    if (required.isZero())
    {
        closeDeviceIfUnused (name);
        return;
    }

    // Ignoring the generator means asking for no outputs, so the reopened device has inputs only.
    const auto outputs = ignoreGenerator ? juce::BigInteger() : getActiveOutputChannels (name);
    if (openDevice (name, &required, &outputs, false, false, 0, 0))
        startDevice (name);
}

// Deletes the object instead of merely stopping it, which frees the driver. A generator counts as
// use here, a passive listener does not.
void CDAMgr::closeDeviceIfUnused (const juce::String& name)
{
    const juce::ScopedLock sl (checked (mainLock));

    auto* record = findDeviceRecord (name);
    if (record != nullptr && record->device != nullptr && ! isDeviceInUse (name, false))
        deleteDeviceObject (*record);
}

// True for a listener that is not passive or, unless ignored, for a generator. hasUsers is
// stricter and counts passive listeners as well.
bool CDAMgr::isDeviceInUse (const juce::String& name, bool ignoreGenerator)
{
    const juce::ScopedLock sl (checked (mainLock));

    auto* callback = getCallback (name);
    if (callback == nullptr)
        return false;

    for (auto id : callback->getListenerIds())
        if (auto* listener = callback->getListener (id); listener != nullptr && ! listener->isPassiveListener())
            return true;

    return ! ignoreGenerator && callback->hasGenerator();
}

// Main lock held.
void CDAMgr::deleteDeviceObject (DeviceRecord& record)
{
    if (record.device == nullptr)
        return;

    // The loopback device is the one that takes output. Clearing the pointer under the lock waits
    // for a block being delivered by receiveOutput, and later blocks no longer find the object.
    if (auto* asOutputListener = dynamic_cast<IDeviceOutputListener*> (record.device.get()))
    {
        const juce::ScopedLock loop (loopbackLock);
        if (loopback == asOutputListener)
            loopback = nullptr;
    }
    // Done after loopbackLock is released. A driver thread may be waiting for that lock in
    // receiveOutput, and deletion must not wait for such a thread while holding it.
    record.deleteDevice();
}

// Main lock held.
void CDAMgr::deleteAllDeviceObjects()
{
    {
        // Cleared before any device goes, so that blocks from devices still running are dropped
        // and do not reach a deleted loopback object.
        const juce::ScopedLock loop (loopbackLock);
        loopback = nullptr;
    }
    for (auto& record : records)
        record->deleteDevice();
}

//==============================================================================
bool CDAMgr::addDeviceListener (const juce::String& name, IDeviceListener* listener, int& id)
{
    const juce::ScopedLock sl (checked (mainLock));

    // A failed call leaves -1, which removeDeviceListener ignores, so a caller may pass the id
    // back without checking.
    id = -1;
    if (listener == nullptr)
    {
        lastError = "Invalid IDeviceListener*";
        return false;
    }

    auto* callback = getCallback (name);
    return callback != nullptr && callback->addListener (listener, id);
}

void CDAMgr::removeDeviceListener (const juce::String& name, int id)
{
    const juce::ScopedLock sl (checked (mainLock));

    if (id < 0)
        return;
    if (auto* callback = getCallback (name))
        callback->removeListener (id);
}

// Connects the generator to the callback, creating the device object if needed, but neither opens
// nor starts it. Without a channel set it uses the outputs active at this moment, which are none
// on a device that is not open.
bool CDAMgr::attachGenerator (const juce::String& name, ISignalGenerator* generator, const juce::BigInteger* outputChannels)
{
    const juce::ScopedLock sl (checked (mainLock));

    if (generator == nullptr)
    {
        lastError = "Invalid ISignalGenerator*";
        return false;
    }

    auto* device = getDevice (name, true);
    if (device == nullptr)
    {
        lastError = "No open device by that name : " + name;
        return false;
    }

    auto& callback = *findDeviceRecord (name)->callback;
    callback.setGenerator (outputChannels != nullptr ? *outputChannels : device->getActiveOutputChannels(), generator);
    // From here on the callback passes its output to receiveOutput, which feeds the loopback
    // device.
    callback.setOutputListener (this);
    return true;
}

// Leaves the device itself as it is; stopDevice or closeDeviceIfUnused is needed to stop or close
// it.
void CDAMgr::detachGenerator (const juce::String& name)
{
    const juce::ScopedLock sl (checked (mainLock));

    if (auto* callback = getCallback (name))
    {
        callback->clearGenerator();
        callback->setOutputListener (nullptr);
    }
}

// Driver thread of the generator's output device.
void CDAMgr::receiveOutput (const juce::String& deviceName, float* const* outputs, int numChannels,
                            int numSamples, float sampleRate)
{
    // Takes only the small lock, since a driver thread must not wait for the main one. Without a
    // loopback object the block is dropped.
    const juce::ScopedLock loop (loopbackLock);
    if (loopback != nullptr)
        loopback->receiveOutput (deviceName, outputs, numChannels, numSamples, sampleRate);
}

//==============================================================================
bool CDAMgr::canOpenDevice (const juce::String& name)
{
    const juce::ScopedLock sl (checked (mainLock));

    // An unknown name also returns true here, which is why the record looked up below cannot be
    // null.
    if (! isAsioDevice (name))
        return true;

    // Only a device that serves someone stands in the way. One left open with nobody on it
    // (stopDevice keeps an unused device open: the generator switched off) is closed when the
    // other one is made, and nothing stops; refusing for it would leave the user a prompt
    // about a device nothing uses, and no way to close it. Compared by full name, so that a
    // device asked for by its device name is not refused because of itself.
    const auto& asked = findDeviceRecord (name)->fullName;
    // ASIO and JACK are weighed together. If A is open with a listener, asking for B gives false
    // and asking for A gives true; once A has neither listener nor generator, B is allowed too.
    for (auto& record : records)
        if (record->device != nullptr && record->device->isOpen() && followsAsioRules (record->typeName)
            && record->fullName != asked && hasUsers (*record))
            return false;
    return true;
}

// Main lock held. A listener of any kind (a passive sound-level meter logs too) or a generator.
bool CDAMgr::hasUsers (const DeviceRecord& record) const
{
    return ! record.callback->getListenerIds().isEmpty() || record.callback->hasGenerator();
}

bool CDAMgr::isAsioDevice (const juce::String& name)
{
    const juce::ScopedLock sl (checked (mainLock));
    auto* record = findDeviceRecord (name);
    return record != nullptr && followsAsioRules (record->typeName);
}

// Gives the first match in record order. When there is none, fullName is left untouched.
bool CDAMgr::getOpenAsioDeviceName (juce::String& fullName)
{
    const juce::ScopedLock sl (checked (mainLock));

    for (auto& record : records)
    {
        if (record->device != nullptr && record->device->isOpen() && followsAsioRules (record->typeName))
        {
            fullName = record->fullName;
            return true;
        }
    }
    return false;
}

void CDAMgr::setChannelInverted (const juce::String& name, int channel, bool inverted)
{
    const juce::ScopedLock sl (checked (mainLock));
    if (auto* callback = getCallback (name))
        callback->setChannelInverted (channel, inverted);
}

void CDAMgr::setCalibrationLevel (const juce::String& name, float levelDb)
{
    const juce::ScopedLock sl (checked (mainLock));

    auto* record = findDeviceRecord (name);
    if (record == nullptr || ! record->isCalibrated)
        return;

    // The cast gives null when there is no device object, and the record's level then stays as it
    // was, so the stored value changes only together with the device.
    if (auto* calibrated = dynamic_cast<ICalibratedDevice*> (record->device.get()))
    {
        calibrated->setCalibrationLevel (levelDb);
        record->calibrationLevel = levelDb;
    }
}

void CDAMgr::setCloseDeviceOnChange (bool shouldClose)
{
    const juce::ScopedLock sl (checked (mainLock));
    closeDeviceOnChange = shouldClose;

    // The Wave type's devices take the flag when they are made.
    for (auto* type : deviceTypes->getAvailableDeviceTypes())
        if (auto* wave = dynamic_cast<WaveAudioIODeviceType*> (type))
            wave->setCloseDeviceOnChange (shouldClose);
}

//==============================================================================
void CDAMgr::addListener (Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.addIfNotAlreadyThere (listener);
}

void CDAMgr::removeListener (Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

// Message thread (the alert proxy), without the main lock.
void CDAMgr::notifyListeners (bool added, const juce::String& fullName)
{
    // Held while the listeners are called, so a removeListener on another thread returns only
    // after the current round. The lock is re-entrant, so a listener may remove itself from inside
    // its notice.
    const juce::ScopedLock sl (listenerLock);
    // Counting down keeps the rest in place when a listener removes itself: of three, removing
    // index 2 leaves 0 and 1 still to be told.
    for (int i = listeners.size(); --i >= 0;)
    {
        if (i >= listeners.size())
            continue;   // a listener removed others
        if (added)
            listeners.getUnchecked (i)->deviceAdded (fullName);
        else
            listeners.getUnchecked (i)->deviceRemoved (fullName);
    }
}

// Works like the scan for one device: a trial creation, then the input probe, then the output
// probe that joins the input record.
void CDAMgr::deviceAdded (juce::AudioIODeviceType& type, const juce::String& deviceName)
{
    const juce::ScopedLock sl (checked (mainLock));

    const auto fullName = makeFullName (type.getTypeName(), deviceName);
    if (fullName == blacklistedDevice)
        return;

    {
        // Only a device that the type can create gets a notice.
        std::unique_ptr<juce::AudioIODevice> device (type.createDevice (deviceName, deviceName));
        if (device == nullptr)
            return;
    }

    // Log lines are switched off because the probe log belongs to the full scan, which has
    // published it already.
    probeDevice (type, deviceName, true, false);
    probeDevice (type, deviceName, false, false);
    alertProxy->post (true, fullName);
}

void CDAMgr::deviceRemoved (juce::AudioIODeviceType& type, const juce::String& deviceName)
{
    const juce::ScopedLock sl (checked (mainLock));

    // Runs backwards so that erasing a record does not shift those still to be checked.
    for (auto i = records.size(); i-- > 0;)
    {
        auto& record = *records[i];
        if (record.typeName == type.getTypeName() && record.deviceName == deviceName)
        {
            // The object goes first, through the method that also clears the loopback pointer, and
            // only then the record that owns it.
            deleteDeviceObject (record);
            records.erase (records.begin() + (std::ptrdiff_t) i);
        }
    }
    alertProxy->post (false, makeFullName (type.getTypeName(), deviceName));
}

//==============================================================================
bool CDAMgr::hasDevice (const juce::String& name)
{
    return findDeviceRecord (name) != nullptr;
}

// Returns the first record that answers to the name. Records are held by pointer, so adding others
// does not move them; the result stays valid until the record is erased, which deviceRemoved does.
DeviceRecord* CDAMgr::findDeviceRecord (const juce::String& name)
{
    const juce::ScopedLock sl (checked (mainLock));
    for (auto& record : records)
        if (record->answersTo (name))
            return record.get();
    return nullptr;
}

// Main lock held.
DeviceRecord* CDAMgr::findRecordByFullName (const juce::String& fullName)
{
    // Compares the full name only. With a plain device name, probeDevice could join an output to
    // the record of another type that has a device of the same name.
    for (auto& record : records)
        if (record->fullName == fullName)
            return record.get();
    return nullptr;
}

CAudioDeviceCallback* CDAMgr::getCallback (const juce::String& name)
{
    const juce::ScopedLock sl (checked (mainLock));
    auto* record = findDeviceRecord (name);
    return record != nullptr ? record->callback.get() : nullptr;
}

// Lists the types in the order their records first appear and, within a type, the devices in the
// type's own order. If the records hold A then B but the type lists B then A, the result is B, A.
juce::StringArray CDAMgr::getDeviceNames (bool inputs)
{
    const juce::ScopedLock sl (checked (mainLock));

    struct Listed
    {
        const DeviceRecord* record;
        int typeRank, placeInType;
    };
    juce::StringArray typeOrder;
    std::vector<Listed> listed;
    for (auto& record : records)
    {
        // Entered before the channel check, so a type's rank is the same for inputs and outputs.
        typeOrder.addIfNotAlreadyThere (record->typeName);
        if ((inputs ? record->inputChannelNames : record->outputChannelNames).isEmpty())
            continue;

        // A device its type no longer lists goes after those it does.
        int placeInType = std::numeric_limits<int>::max();
        for (auto* type : deviceTypes->getAvailableDeviceTypes())
            if (type->getTypeName() == record->typeName)
                if (const auto index = type->getDeviceNames (inputs).indexOf (record->deviceName); index >= 0)
                    placeInType = index;
        listed.push_back ({ record.get(), typeOrder.indexOf (record->typeName), placeInType });
    }

    // The stable sort keeps record order among equals, such as several devices their type no
    // longer lists.
    std::stable_sort (listed.begin(), listed.end(), [] (const Listed& a, const Listed& b)
    {
        return std::tie (a.typeRank, a.placeInType) < std::tie (b.typeRank, b.placeInType);
    });

    juce::StringArray names;
    for (const auto& entry : listed)
        names.addIfNotAlreadyThere (entry.record->fullName);
    return names;
}

juce::StringArray CDAMgr::getDeviceTypeNames()
{
    return collectNames ([] (const DeviceRecord& record) { return record.typeName; });
}

juce::StringArray CDAMgr::getOpenDeviceNames()
{
    return collectNames ([] (const DeviceRecord& record)
    {
        // collectNames drops empty strings, so returning one leaves a closed device out.
        return record.device != nullptr && record.device->isOpen() ? record.fullName : juce::String();
    });
}

// Shared loop for the name lists: asks nameOf for each record, skips empty answers and keeps the
// first of equal ones, in record order.
juce::StringArray CDAMgr::collectNames (const std::function<juce::String (const DeviceRecord&)>& nameOf)
{
    const juce::ScopedLock sl (checked (mainLock));
    juce::StringArray names;
    for (auto& record : records)
        if (const auto name = nameOf (*record); name.isNotEmpty())
            names.addIfNotAlreadyThere (name);
    return names;
}

juce::StringArray CDAMgr::getInputChannelNames (const juce::String& name)
{
    const juce::ScopedLock sl (checked (mainLock));
    auto* record = findDeviceRecord (name);
    return record != nullptr ? record->inputChannelNames : juce::StringArray();
}

juce::StringArray CDAMgr::getOutputChannelNames (const juce::String& name)
{
    const juce::ScopedLock sl (checked (mainLock));
    auto* record = findDeviceRecord (name);
    return record != nullptr ? record->outputChannelNames : juce::StringArray();
}

// Gives -1 for an empty channel name, an unknown device or an unknown channel. Otherwise the
// position in the name list is the channel's index, counted from 0.
int CDAMgr::getInputChannelIndex (const juce::String& name, const juce::String& channelName)
{
    if (channelName.isEmpty())
        return -1;
    return getInputChannelNames (name).indexOf (channelName);
}

juce::Array<int> CDAMgr::getSampleRates (const juce::String& name)
{
    const juce::ScopedLock sl (checked (mainLock));
    auto* record = findDeviceRecord (name);
    return record != nullptr ? record->sampleRates : juce::Array<int>();
}

// Empty when the device has no object yet, so callers cannot tell that case from a device without
// active inputs.
juce::BigInteger CDAMgr::getActiveInputChannels (const juce::String& name)
{
    const juce::ScopedLock sl (checked (mainLock));
    auto* device = getDevice (name, false);
    return device != nullptr ? device->getActiveInputChannels() : juce::BigInteger();
}

juce::BigInteger CDAMgr::getActiveOutputChannels (const juce::String& name)
{
    const juce::ScopedLock sl (checked (mainLock));
    auto* device = getDevice (name, false);
    return device != nullptr ? device->getActiveOutputChannels() : juce::BigInteger();
}

// Asks the device object when there is one, else gives the rate stored by the probe. The 0 for an
// unknown name is what makes openDevice give up when no rate was passed.
int CDAMgr::getCurrentSampleRate (const juce::String& name)
{
    const juce::ScopedLock sl (checked (mainLock));
    auto* record = findDeviceRecord (name);
    if (record == nullptr)
        return 0;
    return record->device != nullptr ? (int) record->device->getCurrentSampleRate() : record->sampleRate;
}

int CDAMgr::getCurrentBitDepth (const juce::String& name)
{
    const juce::ScopedLock sl (checked (mainLock));
    auto* record = findDeviceRecord (name);
    if (record == nullptr)
        return 0;
    return record->device != nullptr ? record->device->getCurrentBitDepth() : record->bitDepth;
}

// Holds the text of the latest failure that set one. Methods that fail without a message leave the
// earlier text in place.
juce::String CDAMgr::getLastError()
{
    const juce::ScopedLock sl (checked (mainLock));
    return lastError;
}

//==============================================================================
// Lines end in CR LF (the framework's file logger); each level of detail is one tab.
void CDAMgr::logLine (int indent, const juce::String& text)
{
    if (probeLog != nullptr)
        probeLog->logMessage (juce::String::repeatedString ("\t", indent) + text);
}

// The probe is written to a temporary sibling and only then replaces the previous log.
void CDAMgr::publishProbeLog()
{
    // Replacing the target moves the temporary file away. The destructor's call after a finished
    // scan therefore finds no file and leaves the published log as it is, unless more lines were
    // written since.
    if (probeLogFile != nullptr && probeLogFile->getFile().existsAsFile())
        probeLogFile->overwriteTargetFileWithTemporary();
}
