// The impulse view's capture and recording: the checks before a start, the analysis thread's
// progress, the triggered pink sweep, the recording buffer fed by the driver thread, and the
// timers that bring the results to the message thread.

#include "ui/main/CImpulseComponent.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/Localiser.h"
#include "audio/CDAMgr.h"
#include "audio/CSignalGeneratorPinkSweep.h"
#include "audio/CSignalGeneratorPinkSync.h"
#include "audio/SignalGeneratorEngine.h"
#include "data/CDataMgr.h"
#include "data/CMeasurementLive.h"
#include "dsp/NumericHelpers.h"
#include "graph/CWidgetIRCrop.h"
#include "graph/CWidgetSlider.h"

#include <algorithm>

namespace
{
namespace GeneratorKeys = ConfigKeys::SignalGenerator;

constexpr int pinkSweepType = 4;
// A sweep needs at least this many samples: 32767 is refused with "InvalidSizePinkSweep", 32768
// passes.
constexpr int smallestSweepCapture = 32768;
// Window type indices for the analysis: the first for a sweep or for synchronous pink noise with
// "DropIRWindow" on, the second for any other capture.
constexpr int sweepWindowType = 0, captureWindowType = 6;

/** The wait cursor for the scope of an analysis. */
struct WaitCursor
{
    WaitCursor() { juce::MouseCursor::showWaitCursor(); }
    ~WaitCursor() { juce::MouseCursor::hideWaitCursor(); }
};

bool readGeneratorBool (const char* key, bool defaultValue)
{
    // Preset so that the default comes back even if the store leaves the value untouched.
    bool value = defaultValue;
    ConfigStore::getInstance()->getBool ({ GeneratorKeys::section }, key, value, defaultValue);
    return value;
}

// An empty key stays an empty text instead of being looked up, because startCapture passes its key
// through here even when nothing went wrong.
juce::String localised (const juce::String& key)
{
    return key.isEmpty() ? juce::String() : Localiser::getInstance()->getText (key, Localiser::alertDefault);
}

/** "IRFailed" followed by why, when the analysis could tell: a user with the generator off, a
    silent input or a device that delivered nothing learns what to mend. */
juce::String captureFailedText (CImpulseAnalysis::CaptureFailure failure)
{
    using Failure = CImpulseAnalysis::CaptureFailure;
    const char* reason = nullptr;
    switch (failure)
    {
        case Failure::noSamples:         reason = "IRFailedNoSamples"; break;
        // The generator's state is read when the text is built, not when the capture failed.
        case Failure::silentReference:   reason = SignalGeneratorEngine::getInstance()->isRunning() ? "IRFailedSilentReference"
                                                                                                     : "IRFailedGeneratorOff"; break;
        case Failure::silentMeasurement: reason = "IRFailedSilentMeasurement"; break;
        case Failure::referenceFault:    reason = "IRFailedReferenceFault"; break;
        case Failure::measurementFault:  reason = "IRFailedMeasurementFault"; break;
        case Failure::none:              break;
    }
    const auto text = localised ("IRFailed");
    const auto why = reason != nullptr ? Localiser::getInstance()->getText (reason) : juce::String();
    return why.isEmpty() ? text : text + " " + why;
}

CSignalGeneratorPinkSweep* activePinkSweep()
{
    // Null when the engine has no generator or one of another kind, so callers must test it.
    return dynamic_cast<CSignalGeneratorPinkSweep*> (SignalGeneratorEngine::getInstance()->getGenerator());
}

/** The generator's output device exists and no other JACK device stands in its way. */
bool canOpenGeneratorOutput()
{
    auto* engine = SignalGeneratorEngine::getInstance();
    juce::String device;
    // The order matters: getDeviceName fills in the name that canOpenDevice then checks.
    return engine->isDeviceAvailable() && engine->getDeviceName (device) && CDAMgr::getInstance()->canOpenDevice (device);
}

/** What a capture or a recording takes from the chosen transfer function, read under the
    data manager's lock. */
struct SourceMeasurement
{
    // Plain copies, so a capture can go on using them after the lock is released without touching
    // the measurement again.
    juce::String name, measurementDevice, referenceDevice, measurementChannelName, referenceChannelName;
    // -1 stands for no channel; startRecording refuses to open a device with it.
    int measurementChannel = -1, referenceChannel = -1;
    float sampleRate = 0.0f;
    int bitDepth = 0;
    float delayMs = 0.0f;
    bool usesGenerator = false;
};

// False for a missing manager, a null group, an empty name, an unknown group or a measurement that
// is not live; the output is then left as it was.
bool findSourceMeasurement (const juce::Uuid& group, const juce::String& name, SourceMeasurement& out)
{
    auto* manager = CDataMgr::getInstanceIfExists();
    if (manager == nullptr || group.isNull() || name.isEmpty())
        return false;
    // Held to the end of the function, so looking up the measurement and copying its fields happen
    // under one lock.
    const juce::ScopedLock dl (manager->getLock());
    auto* tab = manager->findGroupByUuid (group.toString());
    auto* live = tab != nullptr ? dynamic_cast<CMeasurementLive*> (tab->findMeasurementByName (name)) : nullptr;
    if (live == nullptr)
        return false;
    out.name = live->getName();
    out.measurementDevice = live->getMeasurementDeviceName();
    out.referenceDevice = live->getReferenceDeviceName();
    out.measurementChannelName = live->getMeasurementChannelName();
    out.referenceChannelName = live->getReferenceChannelName();
    out.measurementChannel = live->getMeasurementChannelIndex();
    out.referenceChannel = live->getReferenceChannelIndex();
    out.sampleRate = (float) live->getSourceSampleRate();
    out.bitDepth = live->getSourceBitDepth();
    out.delayMs = live->getDelay();
    out.usesGenerator = manager->usesGeneratorSource (live);
    return true;
}
}

//============================================================================== capture
juce::String CImpulseComponent::startCapture()
{
    const juce::ScopedLock sl (viewLock);
    // A result of a stopped capture that has not reached the view yet must not end this one.
    stopTimer (captureFinishedTimer);
    // Each refused start ends in stopCapture below, which enables the controls again.
    setControlsEnabled (false);

    // Stays empty as long as nothing speaks against the start; each later stage runs only while it
    // is empty.
    juce::String errorKey;
    SourceMeasurement m;
    if (findSourceMeasurement (group, measurementName, m))
    {
        const bool sweep = isTriggeredPinkSweep();
        // The delay must be shorter than the capture, whatever its sign: 100 ms at 48000 Hz is
        // 4800 samples, so a length of 4096 is refused and 8192 passes. A length of 0 (no panel or
        // no choice) fails one of the two checks too, since even a delay of 0 is not below it.
        const int length = getImpulseLength();
        // The delay is measured at the rate of this capture's source, not at the last impulse's.
        if (sweep && length < smallestSweepCapture)
            errorKey = "InvalidSizePinkSweep";
        else if (std::abs (m.sampleRate > 0.0f ? msToSamples (m.delayMs, m.sampleRate) : 0) >= length)
            errorKey = "IRInvalidDelay";

        if (errorKey.isEmpty())
        {
            // A negative choice leaves the analysis' own number of averages alone, while the
            // capture's record still counts 1; 0 becomes 1 in both.
            const int averages = panel != nullptr ? panel->getSelectedAverages() : 0;
            // A setting of 75 gives 0.75 and one of 120 is held at 1.0; sweep frames never
            // overlap.
            const float overlap = sweep ? 0.0f : juce::jlimit (0.0f, 1.0f, (float) overlapPercent / 100.0f);
            if (panel != nullptr)
                panel->setSampleRate ((int) m.sampleRate);
            // Rate, length and averages must be stored before the sweep or the synchronous noise
            // is prepared below, as startSweep and isPinkSyncWindowDrop read them from these
            // fields.
            captureRate = m.sampleRate;
            captureLength = length;
            captureAverages = juce::jmax (1, averages);
            // Kept for finishCapture, so the impulse is described by the setup it was started
            // with, even if another measurement is chosen meanwhile.
            captureSource = { false, m.name, m.measurementDevice, m.measurementChannelName, m.referenceDevice,
                              m.referenceChannelName, m.delayMs, captureAverages, overlap };
            setStatusText ("Processing frame ");

            analysis.setPreDelay (m.delayMs);
            if (averages >= 0)
                analysis.setAverages (captureAverages);
            analysis.setOverlap (overlap);
            if (analysis.getCaptureLength() != length)
                analysis.setCaptureLength (length);

            auto* devices = CDAMgr::getInstance();
            if (devices->canOpenDevice (m.measurementDevice) && devices->canOpenDevice (m.referenceDevice))
            {
                // The generator checks come before setDevices, so the analysis is not given any
                // devices when the generator would stop the capture anyway.
                if (sweep && ! canOpenGeneratorOutput())
                    errorKey = "FailedToStartDevice";
                else if (! sweep && m.usesGenerator && ! SignalGeneratorEngine::getInstance()->isRunning())
                    errorKey = "SignalGeneratorMustBeRunning";
                else if (! analysis.setDevices (m.referenceDevice, m.referenceChannel, m.measurementDevice, m.measurementChannel,
                                                m.sampleRate, m.bitDepth))
                    errorKey = "FailedToStartDevice";
            }
            else
            {
                errorKey = "OtherAsioDeviceOpen";
            }

            if (errorKey.isEmpty())
            {
                analysis.setDropOnFault (! (sweep && m.usesGenerator));
                // Asking also has an effect: with true, the pink noise is set up again for this
                // capture's rate and length. For a sweep the question is skipped.
                analysis.setCaptureWindowType (sweep || isPinkSyncWindowDrop (true) ? sweepWindowType : captureWindowType);
                // Only a repeating capture goes without them: a single one's analysis gives
                // STI, %ALcons and the bass ratio with the impulse.
                setAnalysisSteps (! continuous);
                // The sweep is armed before the analysis thread starts: its first question is
                // whether to wait for it.
                capturing = ! sweep || startSweep();
                // The flag is already true when the analysis thread starts, because
                // captureStarting and keepWaiting read it there; set afterwards, it could make the
                // thread give up at its first question. The result of the start then replaces it.
                capturing = capturing && analysis.startCapture (this);
                if (! capturing)
                    errorKey = "FailedToStartDevice";
            }
        }
    }

    // Covers every refusal, a missing source measurement included: status line, controls and an
    // armed sweep go back to rest. In that one case the returned text is empty, so the caller gets
    // no message.
    if (! capturing)
        stopCapture();
    return localised (errorKey);
}

void CImpulseComponent::stopCapture()
{
    // startCapture calls this while it holds the lock itself; the lock is re-entrant, so that does
    // not block.
    const juce::ScopedLock sl (viewLock);
    setStatusText ("Ready");
    // Cleared first: this also ends the wait for a sweep in captureStarting, which polls the flag
    // every millisecond.
    capturing = false;
    // At once, not at its next question: none of its callbacks waits for the view lock.
    analysis.cancelCapture();
    if (sweepMode)
        stopSweep();
    setControlsEnabled (true);
}

bool CImpulseComponent::isTriggeredPinkSweep()
{
    int type = 0;
    ConfigStore::getInstance()->getInt ({ GeneratorKeys::section }, GeneratorKeys::type, type, 0);
    // Without a stored trigger setting a pink sweep counts as triggered.
    return type == pinkSweepType && readGeneratorBool (GeneratorKeys::sweepIsTriggered, true);
}

bool CImpulseComponent::isPinkSyncWindowDrop (bool synchronise)
{
    if (! readGeneratorBool (GeneratorKeys::dropIrWindow, false))
        return false;
    auto* engine = SignalGeneratorEngine::getInstance();
    auto* sync = dynamic_cast<CSignalGeneratorPinkSync*> (engine->getGenerator());
    if (sync == nullptr)
        return false;
    if (synchronise)
    {
        // The rate is copied under a short lock. Before any capture has stored one, the current
        // impulse's rate is used.
        float rate = 0.0f;
        {
            const juce::ScopedLock sl (viewLock);
            rate = captureRate > 0.0f ? captureRate : sampleRate;
        }
        const int length = getImpulseLength();
        // Noise that already has this rate and period is left running as it is; init is called
        // only on a difference.
        if (rate > 0.0f && length > 0 && (sync->getSampleRate() != rate || sync->getCycles() != length))
            sync->init (sync->getGain(), rate, length);
    }
    return true;
}

bool CImpulseComponent::startSweep()
{
    auto* sweep = activePinkSweep();
    if (sweep == nullptr)
        return false;
    // Cleared so that captureStarting waits for this sweep's start and does not take an earlier
    // one for it.
    sweepRunning = false;
    sweep->addSweepListener (this);
    // A repeating capture sets 0 here, a single one a sweep for each average.
    sweep->setSweepCount (continuous ? 0 : captureAverages);
    if (! sweep->init (0.25f, 0.0f, captureLength, sweep->getGain(), captureRate))
    {
        sweep->removeSweepListener (this);
        return false;
    }
    // Set only once the sweep is prepared; it makes captureStarting wait and stopCapture end the
    // sweep.
    sweepMode = true;
    return true;
}

// Runs on the message thread from stopCapture and on the analysis thread from averageDone. The
// generator is therefore turned off by a timer, which fires on the message thread.
void CImpulseComponent::stopSweep()
{
    if (auto* sweep = activePinkSweep())
    {
        sweep->removeSweepListener (this);
        sweep->setSweepCount (0);
    }
    startTimer (generatorOffTimer, 1);
    sweepMode = false;
    sweepRunning = false;
}

//============================================================================== analysis thread
// None of these takes the view lock: the analysis calls them holding its own lock, which the
// message thread takes under the view lock when it sets a capture up.
bool CImpulseComponent::captureStarting()
{
    if (! sweepMode)
        return true;
    startTimer (generatorOnTimer, 1);
    // Gives up after 2000 sleeps of 1 ms, about two seconds or somewhat more, or as soon as the
    // capture is stopped.
    for (int poll = 0; poll < sweepStartPolls && capturing; ++poll)
    {
        if (sweepRunning)
            return true;
        juce::Thread::sleep (1);
    }
    // Catches a sweep that started during the last sleep.
    if (sweepRunning)
        return true;
    // No alert when the wait ended because the capture was stopped.
    if (capturing)
        Localiser::getInstance()->showAlertAsync ("FailedToStartDevice");   // shown on the message thread
    return false;
}

bool CImpulseComponent::keepWaiting()
{
    return capturing;
}

bool CImpulseComponent::averageDone (int index, int count)
{
    if (! capturing)
        return false;
    setStatusText ("Processing frame " + juce::String::formatted ("%d of %d", index, count));
    // After the last frame of a single capture, such as 4 of 4, the sweep ends at once and does
    // not play on through the analysis. A repeating capture keeps it for the next round.
    if (index == count && sweepMode && ! continuous)
        stopSweep();
    // Read again, since a stop may have come in since the check at the top.
    return capturing;
}

bool CImpulseComponent::captureFinished (bool success, bool cancelled)
{
    // Both flags are stored before the timer starts, because finishCapture reads them when it
    // fires.
    resultValid = success;
    analysisAborted = cancelled;
    // A waiting timer is not started again, which would push it back; it then delivers the newest
    // flags.
    if (! isTimerRunning (captureFinishedTimer))
        startTimer (captureFinishedTimer, 10);
    return success && continuous;
}

void CImpulseComponent::sweepStarted (CSignalGeneratorPinkSweep*)
{
    // Ends the wait in captureStarting.
    sweepRunning = true;
}

void CImpulseComponent::sweepFinished (CSignalGeneratorPinkSweep*)
{
    sweepRunning = false;
}

//============================================================================== results
void CImpulseComponent::finishCapture()
{
    // Copied once, because a repeating capture can store the flags of its next result while this
    // one is handled.
    const bool valid = resultValid, aborted = analysisAborted;
    // A repeating capture writes no file, also not for a result that comes in after its Stop.
    const bool single = ! continuous;
    // Only a valid result of a repeating capture leaves it running; a single one, or any failure,
    // ends here. Whether it was single had to be noted before, as the flag is cleared in this
    // block.
    if (! valid || ! continuous)
    {
        stopCapture();
        setAnalysisSteps (true);
        continuous = false;
        if (panel != nullptr)
            panel->releaseContinuousButton();
    }
    // Also true for a repeating capture stopped before its last result arrived.
    const bool ended = ! capturing;

    Source captured;
    {
        const juce::ScopedLock sl (viewLock);
        captured = captureSource;
    }
    if (valid)
    {
        impulseArrived (true, captured.measurement);
    }
    else
    {
        // Without a new impulse the markers, the crop button and the FFT list are matched to what
        // the analysis holds now.
        refreshMarkers();
        if (cropWidget != nullptr)
            cropWidget->setToggled (analysis.isCropped());
        updateSpectrographFFTList();
    }

    // Time zero shows where the delay put it; a negative delay counts back from the end.
    double timeZeroMs = 0.0;
    const float rate = analysis.getSampleRate();
    // A delay of 5 ms shows as 5. One of -5 ms in an impulse of 48000 samples at 48000 Hz shows as
    // 1000 - 5 = 995 ms. No delay or no valid result gives 0.
    if (valid && captured.delayMs != 0.0f && rate > 0.0f)
        timeZeroMs = captured.delayMs > 0.0f ? (double) captured.delayMs
                                             : (double) analysis.getImpulseLength() / rate * 1000.0 + captured.delayMs;
    if (timeZero != nullptr)
        timeZero->setValueX (timeZeroMs, false);

    if (valid)
    {
        // Must come before the automatic file, whose metadata is built from the source.
        setSource (captured);
        // While a repeating capture runs, the bands are not computed, so the long calculation does
        // not hold up each round.
        if (ended)
        {
            {
                WaitCursor wait;
                analysis.computeAllBands();
            }
            if (single)
                saveAutomatically (false);
        }
    }
    else if (! aborted)
    {
        // A cancelled capture ends without an alert.
        Localiser::getInstance()->showAlertAsync (captureFailedText (analysis.getCaptureFailure()), {}, false);
    }
}

// startCapture turns these steps off for a repeating capture and finishCapture turns them on again
// when it ends, so that later impulses get the full results.
void CImpulseComponent::setAnalysisSteps (bool on)
{
    analysis.setComputeSti (on);
    analysis.setComputeBands (on);
    analysis.setComputeAlcons (on);
    analysis.setComputeBassRatio (on);
}

void CImpulseComponent::captureTimerCallback (int timerId)
{
    // Each of these timers fires once; only the recording watch starts itself again, every 10 ms
    // until the buffer is full.
    stopTimer (timerId);
    switch (timerId)
    {
        case generatorOnTimer:
            SignalGeneratorEngine::getInstance()->turnOn();
            break;
        case generatorOffTimer:
            SignalGeneratorEngine::getInstance()->turnOff();
            break;
        case recordingTimer:
            if (! recordBuffer.isFull())
                return startTimer (recordingTimer, 10);
            // The recording is ended and analysed first, then the user is told that the limit was
            // reached.
            stopRecording();
            Localiser::getInstance()->showAlertAsync ("IRRecordMax");
            break;
        case captureFinishedTimer:
            finishCapture();
            break;
        default:
            break;
    }
}

//============================================================================== recording
juce::String CImpulseComponent::startRecording()
{
    const juce::ScopedLock sl (viewLock);
    SourceMeasurement m;
    if (! findSourceMeasurement (group, measurementName, m))
    {
        // Brings the controls and recording fields back to rest; the empty text means that no
        // error is reported.
        stopRecording();
        return {};
    }
    setControlsEnabled (false);
    if (panel != nullptr)
        panel->setSampleRate ((int) m.sampleRate);

    // The name and channel are set before the device is opened, because the listener callbacks
    // compare and read them.
    recordDevice = m.measurementDevice;
    recordChannelName = m.measurementChannelName;
    recordChannel = m.measurementChannel;
    // Until activeChannelsChanged finds the channel's place, audioBlockReceived drops every block.
    recordPosition = -1;
    recordSource = { true, m.name, m.measurementDevice, m.measurementChannelName, {}, {}, 0.0f, 1, 0.0f };
    recordBuffer.start (m.sampleRate, m.bitDepth);

    auto* devices = CDAMgr::getInstance();
    juce::BigInteger inputs;
    if (m.measurementChannel >= 0)
        inputs.setBit (m.measurementChannel);
    const juce::BigInteger noOutputs;
    // Each step runs only if the one before succeeded. After a failure at any point stopRecording
    // releases the device and the buffer.
    const bool started = m.measurementChannel >= 0
                         && devices->openDevice (recordDevice, &inputs, &noOutputs, true, true, (int) m.sampleRate, m.bitDepth)
                         && devices->addDeviceListener (recordDevice, this, recordListenerId)
                         && devices->startDevice (recordDevice);
    recording = started;
    if (! started)
    {
        stopRecording();
        return localised ("FailedToStartDevice");
    }
    startTimer (recordingTimer, 10);
    return {};
}

void CImpulseComponent::releaseRecordingDevice()
{
    stopTimer (recordingTimer);
    // No name means that no recording was set up, so stopRecording can be called without one.
    if (recordDevice.isEmpty())
        return;
    auto* devices = CDAMgr::getInstance();
    devices->removeDeviceListener (recordDevice, recordListenerId);   // no block arrives after this
    devices->closeDeviceIfUnused (recordDevice);
    recordListenerId = -1;
}

void CImpulseComponent::stopRecording()
{
    const juce::ScopedLock sl (viewLock);
    // Comes before the buffer is read, since the driver thread may append to it as long as the
    // listener is on the device.
    releaseRecordingDevice();

    bool analysed = false;
    if (recordBuffer.isAllocated())
    {
        // A recording without samples, such as one whose start failed, skips the analysis and
        // leaves the current impulse in place.
        if (recordBuffer.getCount() > 0)
        {
            WaitCursor wait;
            analysed = analysis.loadImpulse (recordBuffer.getSampleRate(), recordBuffer.getSamples(), recordBuffer.getCount(),
                                             recordBuffer.getBitDepth());
        }
        // Freed whether or not the analysis succeeded, but only after it has read the samples.
        recordBuffer.release();
        if (analysed)
        {
            // Set before the automatic file is written, as its metadata is built from it.
            setSource (recordSource);
            impulseArrived (true, recordChannelName);
            saveAutomatically (true);
        }
    }
    if (timeZero != nullptr)
        timeZero->setValueX (0.0, false);
    if (cropWidget != nullptr)
        cropWidget->setToggled (analysis.isCropped());

    // The fields are cleared last because the channel name is still needed above as the impulse's
    // name.
    recording = false;
    recordDevice.clear();
    recordChannelName.clear();
    recordChannel = -1;
    recordPosition = -1;
    setControlsEnabled (true);
}

//============================================================================== driver thread
void CImpulseComponent::audioBlockReceived (const juce::String& deviceName, const float* const* channels, int numChannels,
                                            int numSamples, float rate, int bits)
{
    // Read once, so the checked index is the one used even if the active channels change
    // meanwhile.
    const int position = recordPosition;
    if (channels == nullptr || numSamples <= 0 || numChannels <= 0 || position < 0 || position >= numChannels
        || deviceName != recordDevice)
        return;
    recordBuffer.append (channels[position], numSamples, rate, bits);
}

void CImpulseComponent::getRequiredChannels (juce::BigInteger& channels)
{
    // Adds its own bit and leaves the bits already set alone; without a recording it asks for
    // nothing.
    const int channel = recordChannel;
    if (channel >= 0)
        channels.setBit (channel);
}

void CImpulseComponent::activeChannelsChanged (const juce::String& deviceName, juce::BigInteger activeInputs)
{
    DBG ("ImpulseComponent on device " + deviceName + " channels " + activeInputs.toString (2));
    // The position is the number of active channels below the recorded one: with channels 1, 3 and
    // 5 active, channel 3 has one below it and is found at index 1 of the block.
    const int channel = recordChannel;
    // The block holds only the active channels; an inactive record channel has no position.
    recordPosition = channel >= 0 && activeInputs[channel] ? activeInputs.getBitRange (0, channel).countNumberOfSetBits() : -1;
}
