/*
 * Gathers what a delay search needs from a live measurement and the stored settings, then runs it
 * or opens the dialog. setMeasurement fills the fields and execute checks them, so a lookup that
 * fails along the way shows up as a refusal in execute. The synchronous way leaves the result in
 * foundDelay, while the dialog way reports through DelayHandler, which sets the delay on the
 * measurement.
 */
#include "commands/CCommandDelayFinder.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "data/CDataMgr.h"
#include "engine/CDelayFinder.h"
#include "commands/CCommandDelay.h"

namespace
{
constexpr int defaultFftSize = 65536;
constexpr int smallestFftSize = 128;
constexpr int largestFftSize = 524288;

// Both ends are included: 128 and 524288 pass, 1000 fails as it is no power of two.
bool isPowerOfTwoInRange (int size)
{
    return size >= smallestFftSize && size <= largestFftSize && juce::isPowerOfTwo (size);
}
}

CCommandDelayFinder::DelayHandler::DelayHandler (const juce::String& id) : measurementId (id) {}

void CCommandDelayFinder::DelayHandler::delayFound (float delayMs)
{
    // Addresses the measurement by id, not by pointer, so one removed while the dialog was open is
    // simply ignored.
    CCommandDelay command;
    command.set (measurementId, delayMs);
    command.execute();
}

void CCommandDelayFinder::reset()
{
    parent = nullptr;
    referenceDevice = measurementDevice = {};
    referenceChannel = measurementChannel = -1;
    fftSize = -1;
    sampleRate = bitDepth = numAverages = 0;
    latency = foundDelay = 0.0f;
    measurementId = {};
    synchronous = false;
}

void CCommandDelayFinder::setMeasurement (const juce::String& id, bool isSynchronous, juce::Component* parentComponent)
{
    // Has to come first, since it also clears the fields set next. The -1 and 0 values it leaves
    // make execute refuse when the id is not a live measurement.
    reset();
    synchronous = isSynchronous;
    parent = parentComponent;
    measurementId = id;

    {
        auto* manager = CDataMgr::getInstance();
        // Covers the source and measurement pointers; everything kept from them is copied into
        // fields before the block ends.
        const juce::ScopedLock sl (manager->getLock());
        auto* group = manager->findGroupOfMeasurement (id);
        auto* live = group != nullptr ? dynamic_cast<CMeasurementLive*> (group->findMeasurementById (id)) : nullptr;
        if (live == nullptr)
            return;

        const auto* measurementSource = manager->findSourceById (live->getMeasurementSourceId());
        const auto* referenceSource = manager->findSourceById (live->getReferenceSourceId());
        if (measurementSource != nullptr)
        {
            measurementDevice = measurementSource->getDeviceName();
            // The format comes from the measurement source alone; the reference source gives only
            // its device name.
            sampleRate = measurementSource->getSampleRate();
            bitDepth = measurementSource->getBitDepth();
        }
        if (referenceSource != nullptr)
            referenceDevice = referenceSource->getDeviceName();
        measurementChannel = live->getMeasurementChannelIndex();
        referenceChannel = live->getReferenceChannelIndex();
        latency = live->getDelay();
    }

    namespace Keys = ConfigKeys::DelaySettings;
    auto* store = ConfigStore::getInstance();
    store->getInt ({ Keys::section }, Keys::fftSize, fftSize, defaultFftSize);
    if (fftSize == 1 || fftSize <= 0 || fftSize > largestFftSize)
        fftSize = defaultFftSize;
    store->getInt ({ Keys::section }, Keys::numAverages, numAverages, 1);
    numAverages = juce::jmax (1, numAverages);
}

bool CCommandDelayFinder::execute()
{
    // The parent is a SafePointer, so it is also null once the component has been deleted since
    // setMeasurement; a synchronous search needs no parent.
    if (parent == nullptr && ! synchronous)
        return false;
    if (referenceDevice.isEmpty() || measurementDevice.isEmpty() || referenceChannel < 0 || measurementChannel < 0
        || sampleRate <= 0 || bitDepth <= 0 || numAverages <= 0 || ! isPowerOfTwoInRange (fftSize))
        return false;

    if (synchronous)
    {
        // Blocks the calling thread until the finder answers.
        CDelayFinder finder (referenceDevice, referenceChannel, measurementDevice, measurementChannel, (float) sampleRate, bitDepth);
        return finder.find (&foundDelay, fftSize, false, numAverages, nullptr);
    }

    // The dialog is a component: it is made on the message thread only.
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
        return false;
    showDelayFinderDialog (parent, fftSize, referenceDevice, referenceChannel, measurementDevice, measurementChannel,
                           (float) sampleRate, bitDepth, numAverages, latency, std::make_unique<DelayHandler> (measurementId));
    return true;
}
