// CDataMgr: starting, stopping and dismantling measurements on the devices.

#include "data/CDataMgr.h"

#include "app/Localiser.h"
#include "audio/CDAMgr.h"
#include "data/CMeasurementAvg.h"
#include "engine/CMathModuleSpectrum.h"

namespace
{
// These are text keys, not finished texts. activateMeasurement() turns its key into a text through
// localised() before returning it, while askAsioQuestion() hands its key on as it is to the prompt
// or to Localiser::askYesNo().
constexpr const char* failedToStartDeviceKey = "FailedToStartDevice";
constexpr const char* invalidMtwRateKey = "InvalidMTWSR";
constexpr const char* generatorMustRunKey = "SignalGeneratorMustBeRunning";
constexpr const char* killOpenAsioKey = "DoKillOpenASIO";

// The multi-time-window mode needs a rate its decimation stages can divide.
constexpr int lowestMtwSampleRate = 44100;

juce::String localised (const juce::String& key)
{
    return Localiser::getInstance()->getText (key, {});
}

/** The position in the source of the channel with that device channel index, or -1. */
int positionOfDeviceChannel (const SourceRecord& source, int deviceChannel)
{
    // The position, not the device channel, is what the per-channel getters of a source take. With
    // device channel indices { 4, 5 }, device channel 5 gives position 1 and device channel 0
    // gives -1, so callers test for a negative result before they use it.
    return source.getDeviceChannelIndices().indexOf (deviceChannel);
}

// Builds the channel mask that openDevice() and the level meters take, one bit per device channel.
// { 0, 2 } sets bits 0 and 2, value 5; { 3, -1 } sets bit 3 alone, value 8; the same channel given
// twice still sets one bit.
juce::BigInteger channelSet (std::initializer_list<int> channels)
{
    juce::BigInteger set;
    for (const auto channel : channels)
        if (channel >= 0)
            set.setBit (channel);
    return set;
}

// Keeps a list in which each device is closed or re-evaluated once: empty names are dropped, and
// names that differ only in case count as one device, kept in the spelling that came first.
void addDeviceName (juce::StringArray& names, const juce::String& name)
{
    if (name.isNotEmpty())
        names.addIfNotAlreadyThere (name, true);
}
}

//==============================================================================
CMeasurement* CDataMgr::findMeasurement (const juce::String& measurementId) const
{
    if (measurementId.isEmpty())
        return nullptr;

    // The result is a plain pointer and this lock ends with the return, so a caller that goes on
    // to use the measurement must already hold the manager's lock. Taking it a second time here is
    // fine because juce::CriticalSection is re-entrant.
    const juce::ScopedLock sl (lock);
    for (const auto& group : groups)
        if (auto* measurement = group->findMeasurementById (measurementId))
            return measurement;
    return nullptr;
}

// The text is written when startDevice() fails during a start. A start refused earlier, by
// openDevice() or by a listener registration, does not touch it.
juce::String CDataMgr::getLastDeviceError() const
{
    const juce::ScopedLock sl (lock);
    return lastDeviceError;
}

// askAsioQuestion() copies the prompt under this same lock and calls the copy later, so replacing
// the prompt while a question is open does not disturb that question. An empty prompt makes the
// question go to the Localiser instead.
void CDataMgr::setPrompt (Prompt newPrompt)
{
    const juce::ScopedLock sl (lock);
    prompt = std::move (newPrompt);
}

//==============================================================================
juce::String CDataMgr::startMeasurement (const juce::String& measurementId)
{
    // The question runs before the lock is taken: a modal box under the manager's lock would
    // stall every remote-API and audio-restart thread that needs the manager meanwhile.
    return startMeasurement (measurementId, askAsioQuestion (measurementId));
}

// Works in two phases: device names and prompt are copied under the lock, then the devices are
// probed and the user is asked without it. The result is notAsked when no device is in the way,
// and otherwise yes or no; activateMeasurement() stops other measurements for a yes alone.
CDataMgr::AsioAnswer CDataMgr::askAsioQuestion (const juce::String& measurementId)
{
    juce::StringArray devices;
    Prompt ask;
    {
        const juce::ScopedLock sl (lock);
        auto* live = dynamic_cast<CMeasurementLive*> (findMeasurement (measurementId));
        if (live == nullptr || live->isRemoteFed())
            return AsioAnswer::notAsked;

        for (const auto sourceId : { live->getMeasurementSourceId(), live->getReferenceSourceId() })
            if (const auto* source = findSourceById (sourceId))
                addDeviceName (devices, source->getDeviceName());
        ask = prompt;
    }

    auto* deviceManager = CDAMgr::getInstance();
    // Once one device is found blocked, the short-circuit skips the probe for the rest. With no
    // source found the list is empty, nothing counts as blocked and no question is asked.
    bool blocked = false;
    for (const auto& device : devices)
        blocked = blocked || ! deviceManager->canOpenDevice (device);
    if (! blocked)
        return AsioAnswer::notAsked;

    // Off the message thread nobody can answer: the other devices stay as they are.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return AsioAnswer::no;

    const bool yes = ask ? ask (killOpenAsioKey) : Localiser::getInstance()->askYesNo (killOpenAsioKey);
    return yes ? AsioAnswer::yes : AsioAnswer::no;
}

// Does the start once the question is settled. An empty result does not prove a start: it also
// comes back for an unknown id, for a measurement that gets no module and for a declined question,
// because those have nothing to show the user.
juce::String CDataMgr::startMeasurement (const juce::String& measurementId, AsioAnswer answer)
{
    juce::String error;
    bool started = false;
    {
        const juce::ScopedLock sl (lock);
        auto* measurement = findMeasurement (measurementId);

        if (auto* live = dynamic_cast<CMeasurementLive*> (measurement); live != nullptr && ! live->isRemoteFed())
        {
            // The module has to exist first, since activateMeasurement() gives up without one and
            // the inputs it registers are built around the module's pointer.
            if (prepareMathModule (measurementId))
                if (auto* module = live->getMathModule())
                {
                    error = activateMeasurement (*live, answer, started);
                    if (started)
                    {
                        module->setRunning (true);
                        module->reset();
                        // A module created just now came after dismantle(), which takes the
                        // measurement out of the averages. The group therefore attaches
                        // contributors again, and only after the module is installed and running.
                        if (auto* group = findGroupOfMeasurement (measurementId))
                            group->attachContributors();
                    }
                }
        }
        else if (live != nullptr)
        {
            // Its server runs it; the answer comes later.
            started = live->startRemote();
        }
        else if (auto* average = dynamic_cast<CMeasurementAvg*> (measurement))
        {
            // An average has nothing of its own to open: it combines whichever of its
            // contributors run.
            if (auto* group = findGroupOfMeasurement (measurementId))
                group->attachContributors();
            average->getLiveAverage()->setActive (true);
            started = true;
        }
    }

    // Sent after the scope above has released its lock, and for failed starts as well as
    // successful ones.
    sendGroupMessage ("Meas", {});
    return started ? juce::String() : error;
}

// Makes sure there is a module and leaves an existing one alone, so a measurement halted by
// stopMeasurement() resumes with the module it had. An unknown id, an average or a live
// measurement of another kind gives false.
bool CDataMgr::prepareMathModule (const juce::String& measurementId)
{
    const juce::ScopedLock sl (lock);
    auto* live = dynamic_cast<CMeasurementLive*> (findMeasurement (measurementId));
    if (live == nullptr)
        return false;
    if (live->getMathModule() != nullptr)
        return true;

    // Clears inputs and registrations left over from before, so that none of them remains when the
    // new module is installed.
    dismantle (*live);
    switch (live->getKind())
    {
        case CMeasurement::spectrum:         return createSpectrumModule (*live);
        case CMeasurement::transferFunction: return createResponseModule (*live);
        default:                             return false;
    }
}

// Succeeds even when the source is unknown: the module then gets an empty device name and a rate
// of 0. activateSpectrum() is the place that refuses a missing source, and it sets the rate again
// before audio starts.
bool CDataMgr::createSpectrumModule (CMeasurementLive& measurement)
{
    const juce::ScopedLock sl (lock);
    const auto* source = findSourceById (measurement.getMeasurementSourceId());
    const auto deviceName = source != nullptr ? source->getDeviceName() : juce::String();

    auto module = std::make_unique<CMathModuleSpectrum> (measurement.getId(), deviceName, measurement.getMeasurementChannelIndex());
    module->clearFaultDetection();
    module->setSampleRate ((float) (source != nullptr ? source->getSampleRate() : 0));
    measurement.setMathModule (std::move (module));
    return true;
}

bool CDataMgr::createResponseModule (CMeasurementLive& measurement)
{
    const juce::ScopedLock sl (lock);
    const auto* source = findSourceById (measurement.getMeasurementSourceId());
    const auto* reference = findSourceById (measurement.getReferenceSourceId());
    // At 48000 Hz the last constructor argument below becomes 48000 + 32768 = 80768. Without a
    // source the rate is 0 and 32768 remains.
    const int sampleRate = source != nullptr ? source->getSampleRate() : 0;

    // One second of input at the source's rate, plus room for the longest frame.
    auto module = std::make_unique<CMathModuleResponse> (measurement.getId(),
                                                         reference != nullptr ? reference->getDeviceName() : juce::String(),
                                                         measurement.getReferenceChannelIndex(),
                                                         source != nullptr ? source->getDeviceName() : juce::String(),
                                                         measurement.getMeasurementChannelIndex(),
                                                         juce::jmax (0, sampleRate) + 32768);
    module->setSampleRate ((float) sampleRate);
    // The reference is taken before the move because the unique_ptr is empty afterwards, while the
    // module itself stays at the same address under its new owner.
    auto& installed = *module;
    measurement.setMathModule (std::move (module));

    // The global live impulse setters reach only modules that exist when they are called, so a new
    // module has to collect the current values here.
    installed.setLiveIRAveraging (settings.liveIRAveraging);
    // The view switched the live impulse on before this transfer function started.
    installed.setLiveIREnabled (settings.liveIREnabled);
    installed.setLiveIRFFTSize (settings.liveIRFFTSize);
    configureMultiTimeWindows (installed);

    measurement.setDelayTrackSensitivity (settings.delayTrackSensitivity);
    measurement.setDelayTrackTether (settings.delayTrackTether);
    return true;
}

void CDataMgr::configureMultiTimeWindows (CMathModuleResponse& module)
{
    // Clearing first makes a repeated call replace the windows instead of adding the standard set
    // a second time.
    module.clearMTWWindows();
    for (const auto& range : CMathModuleResponse::getStandardMTWWindows())
        module.addMTWWindow (range);
}

//==============================================================================
juce::String CDataMgr::activateMeasurement (CMeasurementLive* measurement)
{
    // This overload reports error texts only. It passes notAsked, so a device that cannot be
    // opened ends in an empty result without stopping anything, and the started flag is dropped.
    if (measurement == nullptr)
        return {};
    bool started = false;
    return activateMeasurement (*measurement, AsioAnswer::notAsked, started);
}

// Runs its checks from cheap to costly: module present, devices free, generator running, and only
// then the opening of devices. The text alone is ambiguous, since empty covers both success and a
// silent refusal; started tells the two apart.
juce::String CDataMgr::activateMeasurement (CMeasurementLive& measurement, AsioAnswer answer, bool& started)
{
    const juce::ScopedLock sl (lock);
    // Set before the first return so that every early exit reports a measurement that did not
    // start.
    started = false;
    if (measurement.getMathModule() == nullptr)
        return {};

    auto* deviceManager = CDAMgr::getInstance();
    const auto* source = findSourceById (measurement.getMeasurementSourceId());
    // Left null for a spectrum, which keeps the reference device name empty. A reference source
    // that a spectrum may carry then neither blocks its start nor gets its device closed after a
    // failure.
    const auto* reference = measurement.getKind() == CMeasurement::transferFunction
                                ? findSourceById (measurement.getReferenceSourceId()) : nullptr;
    const auto measurementDevice = source != nullptr ? source->getDeviceName() : juce::String();
    const auto referenceDevice = reference != nullptr ? reference->getDeviceName() : juce::String();

    if (! deviceManager->canOpenDevice (measurementDevice)
        || (referenceDevice.isNotEmpty() && ! deviceManager->canOpenDevice (referenceDevice)))
    {
        // Declined, or nobody could be asked: not started, and nothing to show.
        if (answer != AsioAnswer::yes)
            return {};
        // Reached with a yes only. The devices are not probed again afterwards; whether they are
        // now free shows when openDevice() is tried.
        stopAsioMeasurements();
    }

    // Tested before this start opens or registers anything, so the return needs no clean-up.
    if (! generatorRunning && usesGeneratorSource (&measurement))
        return localised (generatorMustRunKey);

    // Device failure is the default reason. activateResponse() can replace it with the sample rate
    // key; activateSpectrum() has no other reason to give.
    juce::String errorKey = failedToStartDeviceKey;
    const bool activated = measurement.getKind() == CMeasurement::spectrum ? activateSpectrum (measurement)
                                                                             : activateResponse (measurement, errorKey);
    if (activated)
    {
        started = true;
        return {};
    }

    // The comparison is by text. A refused sample rate is found before any device is opened, so
    // with that key there is nothing to undo.
    if (errorKey == failedToStartDeviceKey)
    {
        // The failed start's inputs would keep the devices in use for ever: they go first.
        for (const auto& device : unregisterInputs (measurement))
            deviceManager->closeDeviceIfUnused (device);
        // unregisterInputs() names only devices that had a registration. If the measurement device
        // opened but the reference device did not, neither is in that list, and this loop is what
        // closes the first one.
        for (const auto& device : { measurementDevice, referenceDevice })
            if (device.isNotEmpty())
                deviceManager->closeDeviceIfUnused (device);
    }
    return localised (errorKey);
}

// Opens the device, prepares the measurement, registers input and meter, and starts the device
// last. Each failure just returns false, whatever was done up to then; activateMeasurement() does
// the undoing.
bool CDataMgr::activateSpectrum (CMeasurementLive& measurement)
{
    auto* deviceManager = CDAMgr::getInstance();
    auto* module = measurement.getMathModule();
    const int channel = measurement.getMeasurementChannelIndex();
    auto* source = findSourceById (measurement.getMeasurementSourceId());
    if (source == nullptr)
        return false;

    const auto device = source->getDeviceName();
    const int sampleRate = source->getSampleRate();
    const int position = positionOfDeviceChannel (*source, channel);

    // The position is tested first because the two calls after it need a valid one. This is a
    // notice only: the start goes on whatever gain is known.
    if (source->isGainReporter() && position >= 0 && ! source->isChannelGainReported (position)
        && source->getChannelMicName (position).isNotEmpty())
        Localiser::getInstance()->showGainReporterNotReported();

    const auto inputs = channelSet ({ channel });
    if (! deviceManager->openDevice (device, &inputs, nullptr, true, true, sampleRate, source->getBitDepth()))
        return false;

    giveCorrection (measurement, source->getSourceId(), channel, true);
    // A channel the source does not list has no offset to give, so the measurement keeps the one
    // it has.
    if (position >= 0)
        measurement.setCalibrationOffset (source->getChannelCalibrationOffset (position));

    // Registrations of an earlier start go first; otherwise a restart would leave the old input
    // feeding the same module next to the new one.
    unregisterInputs (measurement);

    // Registered before it is installed: the measurement never owns an input that a failed
    // registration left half-known to the device.
    auto input = std::make_unique<CInput> (module, device, channel, juce::String(), -1);
    int listenerId = -1;
    if (! deviceManager->addDeviceListener (device, input.get(), listenerId))
        return false;
    module->setSampleRate ((float) sampleRate);
    measurement.setMeasurementInput (std::move (input), listenerId);

    // The id and device filled in here describe an earlier registration, which unregisterInputs()
    // has just reset, so both are ignored.
    int unusedId = -1;
    juce::String unusedDevice;
    if (auto* meter = measurement.getSoundLevelMeter (true, unusedId, unusedDevice))
    {
        // The channels are set before the meter is registered, so it knows them before the first
        // audio can arrive. A meter that cannot be registered does not fail the start.
        meter->setChannels (inputs);
        if (deviceManager->addDeviceListener (device, meter, listenerId))
            measurement.setSoundLevelRegistration (true, listenerId, device);
    }

    if (! deviceManager->startDevice (device))
    {
        lastDeviceError = deviceManager->getLastError();
        return false;
    }
    return true;
}

// One shared device gets a single input carrying both channels; two devices get one input each,
// both feeding the same module. As in activateSpectrum(), a false result leaves the undoing to
// activateMeasurement().
bool CDataMgr::activateResponse (CMeasurementLive& measurement, juce::String& errorKey)
{
    auto* deviceManager = CDAMgr::getInstance();
    auto* module = measurement.getMathModule();
    const auto* source = findSourceById (measurement.getMeasurementSourceId());
    const auto* reference = findSourceById (measurement.getReferenceSourceId());
    if (source == nullptr || reference == nullptr)
        return false;

    const auto measurementDevice = source->getDeviceName();
    const auto referenceDevice = reference->getDeviceName();
    const bool oneDevice = measurementDevice.equalsIgnoreCase (referenceDevice);
    const int measurementChannel = measurement.getMeasurementChannelIndex();
    const int referenceChannel = measurement.getReferenceChannelIndex();
    const int sampleRate = source->getSampleRate();
    const int bitDepth = source->getBitDepth();

    // An FFT size of 1 stands for the multi-time window, not for a length. With it 44100 Hz is
    // still accepted and 32000 Hz is refused, before any device is touched.
    if (measurement.getFFTSize() == 1 && sampleRate < lowestMtwSampleRate)
    {
        errorKey = invalidMtwRateKey;
        return false;
    }

    if (oneDevice)
    {
        // Both channels must be in one mask, because the device is opened once for the two of
        // them: channels 0 and 1 give the value 3.
        const auto inputs = channelSet ({ measurementChannel, referenceChannel });
        if (! deviceManager->openDevice (measurementDevice, &inputs, nullptr, true, true, sampleRate, bitDepth))
            return false;
    }
    else
    {
        const auto measurementInputs = channelSet ({ measurementChannel });
        const auto referenceInputs = channelSet ({ referenceChannel });
        // The reference device is opened with the measurement source's rate and bit depth, not its
        // own, because the module works with one sample rate for both signals.
        if (! deviceManager->openDevice (measurementDevice, &measurementInputs, nullptr, true, true, sampleRate, bitDepth)
            || ! deviceManager->openDevice (referenceDevice, &referenceInputs, nullptr, true, true, sampleRate, bitDepth))
            return false;
    }

    giveCorrection (measurement, source->getSourceId(), measurementChannel, true);
    giveCorrection (measurement, reference->getSourceId(), referenceChannel, false);

    module->setSampleRate ((float) sampleRate);
    unregisterInputs (measurement);

    int measurementId = -1, referenceId = -1;
    if (oneDevice)
    {
        auto input = std::make_unique<CInput> (module, measurementDevice, measurementChannel, referenceDevice, referenceChannel);
        if (! deviceManager->addDeviceListener (measurementDevice, input.get(), measurementId))
            return false;
        measurement.setMeasurementInput (std::move (input), measurementId);
    }
    else
    {
        auto measurementInput = std::make_unique<CInput> (module, measurementDevice, measurementChannel, juce::String(), -1);
        // An empty device name with channel -1 marks the side an input does not carry; the
        // measurement input above leaves its reference side out in the same way.
        auto referenceInput = std::make_unique<CInput> (module, juce::String(), -1, referenceDevice, referenceChannel);
        if (! deviceManager->addDeviceListener (measurementDevice, measurementInput.get(), measurementId))
            return false;
        // Handed over before the reference is registered. If that registration then fails,
        // unregisterInputs() can still find this input and take it off its device.
        measurement.setMeasurementInput (std::move (measurementInput), measurementId);
        if (! deviceManager->addDeviceListener (referenceDevice, referenceInput.get(), referenceId))
            return false;
        measurement.setReferenceInput (std::move (referenceInput), referenceId);
    }

    for (const bool measurementSide : { true, false })
    {
        int unusedId = -1;
        juce::String unusedDevice;
        if (auto* meter = measurement.getSoundLevelMeter (measurementSide, unusedId, unusedDevice))
        {
            const auto& device = measurementSide ? measurementDevice : referenceDevice;
            meter->setChannels (channelSet ({ measurementSide ? measurementChannel : referenceChannel }));
            int meterId = -1;
            if (deviceManager->addDeviceListener (device, meter, meterId))
                measurement.setSoundLevelRegistration (measurementSide, meterId, device);
        }
    }

    // Started only after all inputs and meters are registered. The reference device is tried only
    // if the first one started, and not at all when both sides share a device.
    if (! deviceManager->startDevice (measurementDevice) || (! oneDevice && ! deviceManager->startDevice (referenceDevice)))
    {
        lastDeviceError = deviceManager->getLastError();
        return false;
    }
    return true;
}

// Goes from device channel to position, from there to the curve name and on to the finder. If one
// of these steps yields nothing, a null curve is still handed over; only an unknown source leaves
// the measurement's correction as it was.
void CDataMgr::giveCorrection (CMeasurementLive& measurement, int sourceId, int channelIndex, bool measurementSide)
{
    const auto* source = findSourceById (sourceId);
    if (source == nullptr)
        return;
    const int position = positionOfDeviceChannel (*source, channelIndex);
    const auto curveName = position >= 0 ? source->getChannelCurveName (position) : juce::String();
    const auto curve = curveName.isNotEmpty() && micCorrectionFinder ? micCorrectionFinder (curveName) : nullptr;
    measurement.setMicCorrection (curve.get(), measurementSide, ! measurementSide);
}

//==============================================================================
juce::StringArray CDataMgr::unregisterInputs (CMeasurementLive& measurement)
{
    auto* deviceManager = CDAMgr::getInstance();
    // Collects the devices that lose a registration and leaves their fate to the caller:
    // activateMeasurement() and dismantle() close the unused ones, stopMeasurement() re-evaluates
    // them, and the two activate functions ignore the list because they have just opened the
    // devices.
    juce::StringArray devices;

    // Each listener leaves the device it was registered on; when removeDeviceListener returns
    // the driver thread is out of it, and only then is the object deleted.
    int listenerId = -1;
    if (auto* input = measurement.getMeasurementInput (listenerId))
    {
        deviceManager->removeDeviceListener (input->getDeviceName(), listenerId);
        addDeviceName (devices, input->getDeviceName());
    }
    if (auto* input = measurement.getReferenceInput (listenerId))
    {
        deviceManager->removeDeviceListener (input->getDeviceName(), listenerId);
        addDeviceName (devices, input->getDeviceName());
    }
    for (const bool measurementSide : { true, false })
    {
        juce::String device;
        if (auto* meter = measurement.getSoundLevelMeter (measurementSide, listenerId, device))
        {
            // A meter can exist without being registered, with id -1. It is still stopped, but
            // there is no listener to remove.
            if (listenerId >= 0)
                deviceManager->removeDeviceListener (device, listenerId);
            meter->stop();
            measurement.setSoundLevelRegistration (measurementSide, -1, {});
            addDeviceName (devices, device);
        }
    }

    // With both slots empty and the meter ids at -1, a second call finds no listener to remove.
    // The start paths depend on this, as they also call it for measurements that never ran.
    measurement.setMeasurementInput (nullptr, -1);
    measurement.setReferenceInput (nullptr, -1);
    return devices;
}

// Halts a measurement but keeps its module and traces, so a later start can go on with them;
// stopMeasurementById() is the one that takes them away. For a local live measurement true means
// that a module existed, not that it was running.
bool CDataMgr::stopMeasurement (const juce::String& measurementId)
{
    bool stopped = false;
    {
        const juce::ScopedLock sl (lock);
        auto* measurement = findMeasurement (measurementId);

        if (auto* live = dynamic_cast<CMeasurementLive*> (measurement); live != nullptr && ! live->isRemoteFed())
        {
            if (auto* module = live->getMathModule())
            {
                module->setRunning (false);
                stopped = true;
            }

            auto devices = unregisterInputs (*live);
            // The source devices are added as well, so a device is re-evaluated even if no input
            // was registered on it.
            for (const auto sourceId : { live->getMeasurementSourceId(), live->getReferenceSourceId() })
                if (const auto* source = findSourceById (sourceId))
                    addDeviceName (devices, source->getDeviceName());

            auto* deviceManager = CDAMgr::getInstance();
            for (const auto& device : devices)
                deviceManager->reevaluateDevice (device, false);
        }
        else if (live != nullptr)
        {
            stopped = live->stopRemote();
        }
        else if (auto* average = dynamic_cast<CMeasurementAvg*> (measurement))
        {
            average->getLiveAverage()->setActive (false);
            stopped = true;
        }
    }

    sendGroupMessage ("Meas", {});
    return stopped;
}

// The order matters: inputs hold the module's pointer and averages may reach it, so the inputs are
// removed and the averages detached before setMathModule (nullptr) drops the module.
void CDataMgr::dismantle (CMeasurementLive& measurement)
{
    const juce::ScopedLock sl (lock);
    juce::StringArray sourceDevices;
    for (const auto sourceId : { measurement.getMeasurementSourceId(), measurement.getReferenceSourceId() })
        if (const auto* source = findSourceById (sourceId))
            addDeviceName (sourceDevices, source->getDeviceName());

    auto devices = unregisterInputs (measurement);
    if (auto* module = measurement.getMathModule())
        module->setRunning (false);

    for (const auto& device : sourceDevices)
        addDeviceName (devices, device);
    auto* deviceManager = CDAMgr::getInstance();
    for (const auto& device : devices)
        deviceManager->closeDeviceIfUnused (device);

    // No average may reach the module once it is gone.
    if (auto* group = findGroupOfMeasurement (measurement.getId()))
        group->detachFromAverages (measurement);
    measurement.setMathModule (nullptr);
}

void CDataMgr::stopMeasurementById (const juce::String& measurementId)
{
    {
        const juce::ScopedLock sl (lock);
        auto* measurement = findMeasurement (measurementId);
        if (auto* live = dynamic_cast<CMeasurementLive*> (measurement); live != nullptr && ! live->isRemoteFed())
            dismantle (*live);
        else if (live != nullptr)
            live->stopRemote();
        else if (auto* average = dynamic_cast<CMeasurementAvg*> (measurement))
            average->getLiveAverage()->setActive (false);
        // A dismantled measurement shows nothing any more: its traces go with it (graphs that
        // still hold one keep it alive until they let go).
        if (measurement != nullptr)
        {
            // The ids must be read before clearTraces(), since they are the only way to tell the
            // graphs which traces to let go.
            detachTracesFromGraphs (measurement->getTraceIds());
            measurement->clearTraces();
        }
    }
    sendGroupMessage ("Meas", {});
}

void CDataMgr::detachTracesFromGraphs (const juce::StringArray& traceIds)
{
    const juce::ScopedLock sl (lock);
    // The pointer is loaded once, so the null test and the loop use the same link even if it is
    // changed meanwhile. Without a link there are no graphs to tell.
    if (auto* link = graphLink.load())
        for (const auto& id : traceIds)
            link->removeTraceFromGraphs (id);
}

void CDataMgr::stopAllMeasurements()
{
    juce::StringArray ids;
    {
        const juce::ScopedLock sl (lock);
        for (const auto& group : groups)
            ids.addArray (group->getMeasurementIds());
    }
    // Works on copied ids, with this function's lock released. A measurement that has gone in the
    // meantime is simply not found.
    for (const auto& id : ids)
        stopMeasurementById (id);
}

void CDataMgr::stopAsioMeasurements()
{
    auto* deviceManager = CDAMgr::getInstance();
    stopMeasurementsOn ([deviceManager] (const SourceRecord& source) { return deviceManager->isAsioDevice (source.getDeviceName()); });
}

int CDataMgr::stopDeviceMeasurements (const juce::String& deviceFullName)
{
    // This match is exact, including case, unlike the comparison in addDeviceName().
    return stopMeasurementsOn ([&deviceFullName] (const SourceRecord& source) { return source.getDeviceName() == deviceFullName; });
}

// Finds the running live measurements whose source satisfies the test, then stops them with
// stopMeasurement(), so their modules survive. The result counts the measurements found, whatever
// each stop returned.
int CDataMgr::stopMeasurementsOn (const std::function<bool (const SourceRecord&)>& isAffected)
{
    const juce::ScopedLock sl (lock);
    const auto affects = [this, &isAffected] (int sourceId)
    {
        const auto* source = findSourceById (sourceId);
        return source != nullptr && isAffected (*source);
    };

    juce::StringArray ids;
    for (const auto& group : groups)
    {
        const auto& members = group->getMeasurementList();
        // The reference source counts for transfer functions only. One whose two sources are both
        // affected is still listed and stopped once.
        for (int i = 0; auto* measurement = members.getMeasurement (i); ++i)
            if (auto* live = dynamic_cast<CMeasurementLive*> (measurement); live != nullptr && live->isRunning())
                if (affects (live->getMeasurementSourceId())
                    || (live->getKind() == CMeasurement::transferFunction && affects (live->getReferenceSourceId())))
                    ids.addIfNotAlreadyThere (live->getId());
    }
    // Stopping waits until the walk over the groups is done, and each id is looked up afresh. The
    // lock is held throughout and nests with the one in stopMeasurement().
    for (const auto& id : ids)
        stopMeasurement (id);
    return ids.size();
}
