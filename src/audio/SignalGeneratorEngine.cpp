/*
 * Keeps the one global output of the signal generator: its device, channels, level and generator.
 * loadFromSettings builds a generator from the stored settings and binds it with setOutput; turnOn
 * then attaches it to the device and starts that device, and turnOff undoes this. The output and
 * the listener list are guarded by lock, the pending notices and alert by queueLock. Changes are
 * queued as copies of the output and reach the listeners later, from handleAsyncUpdate, with
 * neither lock held.
 */
#include "audio/SignalGeneratorEngine.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/Localiser.h"
#include "app/SingletonHolder.h"
#include "audio/CDAMgr.h"
#include "audio/CSignalGeneratorFile.h"
#include "audio/CSignalGeneratorPinkNoise.h"
#include "audio/CSignalGeneratorPinkNoiseBanded.h"
#include "audio/CSignalGeneratorPinkNoiseSpeech.h"
#include "audio/CSignalGeneratorPinkSweep.h"
#include "audio/CSignalGeneratorPinkSync.h"
#include "audio/CSignalGeneratorSine.h"
#include "audio/DeviceDestinations.h"
#include "audio/ISignalGeneratorListener.h"
#include "audio/SignalGeneratorPinkSMPTE.h"
#include "dsp/NumericHelpers.h"

namespace
{
namespace Keys = ConfigKeys::SignalGenerator;

SingletonHolder<SignalGeneratorEngine> engineHolder;

enum GeneratorType
{
    fileType = 1,
    sineType = 2,
    dualSineType = 3,
    pinkSweepType = 4,
    pinkNoiseType = 5,
    smpteType = 6
};

/** The output of a configuration that names none (a fresh run): the destination whose device
    the device manager lists first, as it lists the interfaces before the pseudo devices that
    play into nothing; a destination without a device comes last, by name. */
bool findFirstInterface (SignalGeneratorEngine::DataManager& destinations, SignalGeneratorEngine::Destination& out)
{
    const auto deviceOrder = CDAMgr::getInstance()->getDeviceNames (false);
    const auto rankOf = [&deviceOrder] (const juce::String& deviceName)
    {
        // With three devices listed the ranks are 0 to 2 and a device that is not listed gets 3,
        // behind them all.
        const auto index = deviceOrder.indexOf (deviceName);
        return index >= 0 ? index : deviceOrder.size();
    };

    bool found = false;
    // The comparison is strict, so of two destinations with the same rank the earlier name stays
    // chosen.
    for (const auto& name : destinations.getDestinationNames2())
        if (SignalGeneratorEngine::Destination candidate; destinations.findDestinationByName2 (name, candidate))
            if (! found || rankOf (candidate.deviceName) < rankOf (out.deviceName))
            {
                out = candidate;
                found = true;
            }
    return found;
}

constexpr double defaultLevelDb = -48.0;
constexpr int randomBlockLength = 262144;
constexpr int defaultCycles = 524288;
constexpr int defaultSweepLength = 65536;
constexpr float sweepLeadIn = 0.25f;

const ConfigStore::Path& sectionPath()
{
    static const ConfigStore::Path path { Keys::section };
    return path;
}

int readInt (const char* key, int defaultValue)
{
    // Starts as the default, so that a read which leaves the variable alone still returns
    // something defined.
    int value = defaultValue;
    ConfigStore::getInstance()->getInt (sectionPath(), key, value, defaultValue);
    return value;
}

bool readBool (const char* key, bool defaultValue)
{
    bool value = defaultValue;
    ConfigStore::getInstance()->getBool (sectionPath(), key, value, defaultValue);
    return value;
}

float readFloat (const char* key, float defaultValue)
{
    float value = defaultValue;
    ConfigStore::getInstance()->getFloat (sectionPath(), key, value, defaultValue);
    return value;
}

/** A level in dB from the settings as a linear gain; a level above 0 dB counts as -48 dB. */
float readLevel (const char* key)
{
    double db = defaultLevelDb;
    ConfigStore::getInstance()->getDouble (sectionPath(), key, db, defaultLevelDb);
    // Exactly 0 dB is kept. A stored +6 dB is not limited to 0 but replaced by -48 dB, so a bad
    // setting turns out quiet instead of loud.
    if (db > 0.0)
        db = defaultLevelDb;
    decibelsToAmplitude (&db);
    return (float) db;
}
}

//==============================================================================
void SignalGeneratorEngine::Output::clear()
{
    // The name stays, because findOutput looks the output up by it.
    deviceName.clear();
    isOn = false;
    channels.clear();
    level = 1.0f;
    generator.reset();
}

SignalGeneratorEngine* SignalGeneratorEngine::getInstance()
{
    return engineHolder.getOrCreate();
}

void SignalGeneratorEngine::deleteInstance()
{
    engineHolder.reset();
}

SignalGeneratorEngine::SignalGeneratorEngine()
    : dataManager (std::make_unique<DeviceDestinations>())
{
    // The list starts with this one entry, and the other methods work on it through findOutput.
    Output global;
    global.name = globalOutputName;
    outputs.push_back (std::move (global));
}

SignalGeneratorEngine::~SignalGeneratorEngine()
{
    // Withdraws a delivery that is still waiting, which would otherwise run on a destroyed engine.
    cancelPendingUpdate();
    const juce::ScopedLock sl (lock);
    for (auto& output : outputs)
        output.clear();
}

void SignalGeneratorEngine::setDataManager (std::unique_ptr<DataManager> newDataManager)
{
    const juce::ScopedLock sl (lock);
    // A null argument brings back the default manager, so dataManager is never null and the other
    // methods use it without a check.
    dataManager = newDataManager != nullptr ? std::move (newDataManager) : std::make_unique<DeviceDestinations>();
}

// Lock held.
SignalGeneratorEngine::Output* SignalGeneratorEngine::findOutput()
{
    for (auto& output : outputs)
        if (output.name == globalOutputName)
            return &output;
    return nullptr;
}

//==============================================================================
std::unique_ptr<ISignalGenerator> SignalGeneratorEngine::buildFromSettings (int sampleRate, float level)
{
    // The result is null for an unknown type, for a file that does not load and for a sweep that
    // cannot be built.
    const int type = readInt (Keys::type, pinkNoiseType);
    switch (type)
    {
        case pinkNoiseType:
        {
            // The flags are tested in a fixed order: random wins over speechWeighted, which wins
            // over banded. With random off and both others on, the speech noise is built and the
            // band is ignored.
            if (readBool (Keys::random, true))
            {
                auto noise = std::make_unique<CSignalGeneratorPinkNoise>();
                noise->init (level, (float) sampleRate, randomBlockLength);
                return noise;
            }

            const int cycles = readInt (Keys::cycles, defaultCycles);
            if (readBool (Keys::speechWeighted, false))
            {
                auto noise = std::make_unique<CSignalGeneratorPinkNoiseSpeech>();
                noise->init (level, (float) sampleRate, cycles);
                return noise;
            }
            if (readBool (Keys::banded, false))
            {
                float start = readFloat (Keys::startFreq, 100.0f);
                float stop = readFloat (Keys::stopFreq, 1000.0f);
                // An empty or reversed band is replaced as a whole: a stored 2000 to 500 Hz
                // becomes 100 to 1000 Hz, and neither stored edge is kept.
                if (start >= stop)
                {
                    start = 100.0f;
                    stop = 1000.0f;
                }
                auto noise = std::make_unique<CSignalGeneratorPinkNoiseBanded>();
                noise->init (level, (float) sampleRate, cycles, start, stop);
                return noise;
            }
            auto noise = std::make_unique<CSignalGeneratorPinkSync>();
            noise->init (level, (float) sampleRate, cycles);
            return noise;
        }

        case fileType:
        {
            // "Normalize" belongs to the dialog: a file restored here plays as it is.
            juce::String path;
            ConfigStore::getInstance()->getValue (sectionPath(), Keys::file, path, {});
            auto file = std::make_unique<CSignalGeneratorFile>();
            return file->load (path, sampleRate) ? std::move (file) : nullptr;
        }

        case sineType:
        case dualSineType:
        {
            // Both arrays grow together, one level per tone. These are the tones' own levels; the
            // overall level is not used here and reaches the generator through setLevel in
            // loadFromSettings.
            juce::Array<float> frequencies { readFloat (Keys::freq1, 500.0f) };
            juce::Array<float> levels { readLevel (Keys::level1) };
            if (type == dualSineType)
            {
                frequencies.add (readFloat (Keys::freq2, 1000.0f));
                levels.add (readLevel (Keys::level2));
            }
            auto sine = std::make_unique<CSignalGeneratorSine>();
            sine->setTones (frequencies, levels);
            sine->init ((float) sampleRate, sampleRate);
            return sine;
        }

        case pinkSweepType:
        {
            auto sweep = std::make_unique<CSignalGeneratorPinkSweep>();
            const bool built = sweep->init (sweepLeadIn, 0.0f, readInt (Keys::sweep, defaultSweepLength), level, sampleRate);
            return built ? std::move (sweep) : nullptr;
        }

        case smpteType:
        {
            // Takes neither the sample rate nor the level here; loadFromSettings passes the level
            // on through setLevel once the generator is bound.
            auto noise = std::make_unique<SignalGeneratorPinkSMPTE>();
            noise->setPeriod (readInt (Keys::cycles, defaultCycles));
            if (readBool (Keys::banded, false))
                noise->setBand (readFloat (Keys::startFreq, 0.0f), readFloat (Keys::stopFreq, 0.0f));
            return noise;
        }

        default:
            return nullptr;
    }
}

void SignalGeneratorEngine::loadFromSettings()
{
    int sampleRate;
    {
        // The lock is held only to read the rate, so that other callers are not kept waiting
        // during the build that follows.
        const juce::ScopedLock sl (lock);
        sampleRate = dataManager->getSampleRate();
    }

    const float level = readLevel (Keys::level);
    // Built before taking the lock: a build may decode a file or run a long transform.
    auto generator = buildFromSettings (sampleRate, level);
    // Leaves the present output, its binding and its level as they are.
    if (generator == nullptr)
        return;

    // setOutput and setLevel take this lock again, which works because a juce::CriticalSection can
    // be re-entered by the thread that holds it. Holding it throughout keeps other threads from
    // seeing the new binding with the old level.
    const juce::ScopedLock sl (lock);
    Destination destination;
    bool found = dataManager->findDestinationByDevice (readInt (Keys::device, 0), destination);
    if (! found)
        found = findFirstInterface (*dataManager, destination);

    if (found)
    {
        juce::BigInteger channels;
        const int first = readInt (Keys::ch1, 0);
        // A first channel that the destination lacks becomes channel 0, while a second one is
        // dropped. With indices 0 and 1, stored channels 2 and 3 give channel 0 alone; the default
        // of -1 for the second means none.
        channels.setBit (destination.channelIndices.contains (first) ? first : 0);
        const int second = readInt (Keys::ch2, -1);
        if (destination.channelIndices.contains (second))
            channels.setBit (second);
        // A successful call also writes this destination and these channels to the settings, so a
        // fallback chosen above becomes the stored choice.
        setOutput (destination.id, channels, std::move (generator));
    }
    // Comes after setOutput so that the new generator receives the gain. Without a destination the
    // new generator is discarded, and the level goes to whatever the output already had.
    setLevel (level);
}

//==============================================================================
bool SignalGeneratorEngine::setOutput (int destinationId, const juce::BigInteger& channels,
                                       std::unique_ptr<ISignalGenerator> generator)
{
    const juce::ScopedLock sl (lock);

    auto* output = findOutput();
    if (output == nullptr || channels.isZero())
        return false;

    // Looked up before anything is detached, so that a refused binding leaves a running
    // output running, and reported as such.
    Destination destination;
    if (! dataManager->findDestinationByDevice (destinationId, destination))
        return false;

    // Must happen before deviceName is overwritten, as that name is the only link to the old
    // device, and before the generator is replaced, so that the device lets go of the old one
    // first.
    if (output->deviceName.isNotEmpty())
        CDAMgr::getInstance()->detachGenerator (output->deviceName);

    output->channels = channels;
    output->deviceName = destination.deviceName;

    auto* store = ConfigStore::getInstance();
    // Only the two lowest channels are stored: 2, 5 and 7 are saved as 2 and 5. With a single
    // channel findNextSetBit returns -1, which loadFromSettings reads as no second channel.
    const int first = channels.findNextSetBit (0);
    store->setValue (sectionPath(), Keys::device, juce::String (destinationId));
    store->setValue (sectionPath(), Keys::ch1, juce::String (first));
    store->setValue (sectionPath(), Keys::ch2, juce::String (channels.findNextSetBit (first + 1)));

    // A null generator means that only the destination and channels change; the current generator
    // is kept.
    if (generator != nullptr)
        output->generator = std::move (generator);

    // An output that was on is started again with the new binding, and the result tells whether
    // that worked. One that was off is only rebound, which counts as success.
    const bool result = output->isOn ? turnOnLocked() : true;
    notifyListeners (*output);
    return result;
}

bool SignalGeneratorEngine::turnOn()
{
    const juce::ScopedLock sl (lock);
    return turnOnLocked();
}

// Lock held.
bool SignalGeneratorEngine::turnOnLocked()
{
    // These refusals come before any change, so an output that is on stays on when one of them
    // applies.
    auto* output = findOutput();
    if (output == nullptr || output->generator == nullptr || output->channels.isZero()
        || ! dataManager->getDestinationDeviceNames().contains (output->deviceName))
        return false;

    // Cleared until the start has succeeded, so every failure below leaves the output marked off;
    // wasOn remembers whether listeners still believe it is on.
    const bool wasOn = output->isOn;
    output->isOn = false;
    output->generator->reset();

    auto& devices = *CDAMgr::getInstance();
    const auto& device = output->deviceName;
    if (! devices.canOpenDevice (device))
    {
        {
            // The alert is only flagged here and shown by handleAsyncUpdate, because the engine's
            // lock is held at this point.
            const juce::ScopedLock ql (queueLock);
            pendingAlert = true;
        }
        triggerAsyncUpdate();
        turnOffLocked();
        return false;
    }

    // The output may already be attached, for instance when turnOn is called twice, so the old
    // attachment goes before the new one is made.
    devices.detachGenerator (device);
    // The steps depend on each other and stop at the first failure: the device is not opened
    // unless the generator is attached, and not started unless it is open.
    const bool started = devices.attachGenerator (device, output->generator.get(), &output->channels)
                      && devices.openDevice (device, nullptr, &output->channels, true, false,
                                             dataManager->getSampleRate(), dataManager->getBitDepth())
                      && devices.startDevice (device);
    if (! started)
    {
        // Nothing plays: the generator is not left attached, and a listener that was told
        // "on" is told "off".
        devices.detachGenerator (device);
        // A start that fails from the off state queues no notice, since nothing changed for the
        // listeners; the caller learns of it from the return value.
        if (wasOn)
        {
            dataManager->setGeneratorRunning (false);
            notifyListeners (*output);
        }
        return false;
    }

    output->isOn = true;
    dataManager->setGeneratorRunning (true);
    notifyListeners (*output);
    return true;
}

void SignalGeneratorEngine::turnOff()
{
    const juce::ScopedLock sl (lock);
    turnOffLocked();
}

// Lock held.
void SignalGeneratorEngine::turnOffLocked()
{
    auto* output = findOutput();
    if (output == nullptr)
        return;

    // Set before notifyListeners copies the output, so that the notice says off. Calling this on
    // an output that is already off repeats the steps and queues another notice.
    output->isOn = false;
    dataManager->setGeneratorRunning (false);
    if (output->deviceName.isNotEmpty())
    {
        auto& devices = *CDAMgr::getInstance();
        devices.detachGenerator (output->deviceName);
        devices.stopDevice (output->deviceName, true);
    }
    notifyListeners (*output);
}

//==============================================================================
bool SignalGeneratorEngine::isRunning()
{
    const juce::ScopedLock sl (lock);
    auto* output = findOutput();
    if (output == nullptr || ! output->isOn)
        return false;
    // Being switched on is not enough: at least one chosen channel must be active on the device.
    // Channels 0 and 1 against active channels 2 and 3 have nothing in common and give false.
    return (output->channels & CDAMgr::getInstance()->getActiveOutputChannels (output->deviceName)).countNumberOfSetBits() > 0;
}

bool SignalGeneratorEngine::isDeviceAvailable()
{
    const juce::ScopedLock sl (lock);
    auto* output = findOutput();
    return output != nullptr && CDAMgr::getInstance()->hasDevice (output->deviceName);
}

bool SignalGeneratorEngine::setLevel (float linearGain)
{
    const juce::ScopedLock sl (lock);
    auto* output = findOutput();
    // Zero is refused as well as anything above 1. Writing the range positively and negating it
    // also refuses NaN, which fails both comparisons.
    if (output == nullptr || ! (linearGain > 0.0f && linearGain <= 1.0f))
        return false;

    // Kept in the output even when there is no generator yet; only an existing one gets the gain
    // at once.
    output->level = linearGain;
    if (output->generator != nullptr)
        output->generator->setGain (linearGain);
    notifyListeners (*output);
    return true;
}

bool SignalGeneratorEngine::getLevel (float& out)
{
    // Set before the lookup, so that the caller finds a defined value even when false is returned.
    out = 0.0f;
    const juce::ScopedLock sl (lock);
    auto* output = findOutput();
    if (output == nullptr)
        return false;
    out = output->level;
    return true;
}

bool SignalGeneratorEngine::getName (juce::String& out)
{
    out.clear();
    const juce::ScopedLock sl (lock);
    auto* output = findOutput();
    if (output == nullptr || output->generator == nullptr)
        return false;
    out = output->generator->getName();
    return true;
}

bool SignalGeneratorEngine::getDeviceName (juce::String& out)
{
    out.clear();
    const juce::ScopedLock sl (lock);
    auto* output = findOutput();
    if (output == nullptr)
        return false;
    out = output->deviceName;
    return true;
}

SignalGeneratorEngine::Output SignalGeneratorEngine::getOutput()
{
    const juce::ScopedLock sl (lock);
    auto* output = findOutput();
    // Returns a copy, which later changes to the engine's output do not alter; without an output
    // it is a default one.
    return output != nullptr ? *output : Output();
}

ISignalGenerator* SignalGeneratorEngine::getGenerator()
{
    const juce::ScopedLock sl (lock);
    auto* output = findOutput();
    // The engine keeps ownership, so a caller should not hold the pointer beyond the next change
    // of generator.
    return output != nullptr ? output->generator.get() : nullptr;
}

//==============================================================================
void SignalGeneratorEngine::addListener (ISignalGeneratorListener* listener)
{
    if (listener == nullptr)
        return;
    const juce::ScopedLock sl (lock);
    // Duplicates are not filtered: a listener added twice is told twice, and a single
    // removeListener call takes out both entries.
    listeners.add (listener);
}

void SignalGeneratorEngine::removeListener (ISignalGeneratorListener* listener)
{
    const juce::ScopedLock sl (lock);
    listeners.removeAllInstancesOf (listener);
}

// Lock held.
void SignalGeneratorEngine::notifyListeners (const Output& output)
{
    {
        const juce::ScopedLock ql (queueLock);
        // Stores a copy, so each notice shows the output as it was at this moment, whatever
        // changes before delivery.
        pendingNotices.push_back (output);
    }
    triggerAsyncUpdate();
}

// Message thread, no lock held: listeners and the alert may call back into the engine.
void SignalGeneratorEngine::handleAsyncUpdate()
{
    std::vector<Output> notices;
    bool showAlert;
    {
        const juce::ScopedLock ql (queueLock);
        // Takes the whole queue at once, as several triggers may end in a single call. Notices
        // that listeners cause below go into the emptied queue and are delivered by a later
        // update.
        std::swap (notices, pendingNotices);
        showAlert = std::exchange (pendingAlert, false);
    }

    if (showAlert)
        Localiser::getInstance()->showAlertAsync (otherAsioDeviceOpenKey);

    for (const auto& notice : notices)
    {
        juce::Array<ISignalGeneratorListener*> toTell;
        {
            const juce::ScopedLock sl (lock);
            // Iterates over a copy, because a listener may add or remove listeners during its
            // call; one added meanwhile is first told with the next notice.
            toTell = listeners;
        }
        for (auto* listener : toTell)
        {
            {
                // One that an earlier listener removed is not told any more.
                const juce::ScopedLock sl (lock);
                if (! listeners.contains (listener))
                    continue;
            }
            listener->signalGeneratorChanged (notice.isOn, notice, notice.generator.get());
        }
    }
}
