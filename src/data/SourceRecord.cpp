/*
 * Holds one source's identity, format and channel list behind a lock, and tells listeners about
 * changes to names, offsets, microphones and polarity. Channels are addressed by list position, by
 * name or by device index, and the lookups turn the latter two into a list entry. Reported gain,
 * full-scale sensitivity and the microphone feed deriveOffsetFromGain, which computes the
 * calibration offset; setting an offset by hand works the same formula backwards. Methods that
 * notify change the data in an inner scope and call the listeners after the lock is released.
 */
#include "data/SourceRecord.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace
{
// Shared by all records, as the lookup is. A record's own lock is taken before this one, so code
// holding this lock must not call into a record.
std::mutex microphoneLookupLock;
SourceRecord::MicrophoneLookup microphoneLookup;

// Sensitivity is the full-scale level in mV: its RMS for a full-scale sine is S × √2 / 2,
// referred to 94 dB SPL (1 Pa). The constant is the one stored calibrations were made with.
constexpr double fullScaleFactor = 1.4142;
constexpr double referenceLevelDb = 94.0;

/** True when the two offsets differ by more than the tolerance, allowing for the float
    rounding of the values themselves (0.0009 dB steps land a few ulps either side). */
bool offsetsDiffer (float a, float b)
{
    // The allowance grows with the larger offset: at 100 dB it is about 0.00005 dB, at 0 dB it is
    // nothing.
    const double rounding = 4.0 * std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
    return std::abs ((double) a - (double) b) > SourceRecord::offsetTolerance + rounding;
}

/** The offset (dB) at which a channel of full scale S mV, with the gain (dB) reported, reads
    a microphone of sensitivity M mV/Pa correctly. */
float offsetFromSensitivity (double fullScale, double micSensitivity, double gainDb)
{
    // With a full scale of 1000 mV, a microphone of 10 mV/Pa and no gain this is 20 log10 (141.42)
    // + 94, about 137.01 dB; 20 dB of gain lowers it to 117.01. Both sensitivities must be above
    // 0, which the callers check.
    return (float) (20.0 * std::log10 (fullScale * fullScaleFactor / micSensitivity) + referenceLevelDb - gainDb);
}
}

void SourceRecord::setMicrophoneLookup (MicrophoneLookup lookup)
{
    const std::lock_guard<std::mutex> guard (microphoneLookupLock);
    microphoneLookup = std::move (lookup);
}

SourceRecord::SourceRecord (const juce::String& sourceName, const juce::String& device)
    : name (sourceName), deviceName (device)
{
}

SourceRecord::SourceRecord (const SourceRecord& other)
    : CSignalSrc (other)
{
    // The other record is locked so that the fields below are copied as one consistent set; the
    // new one is not visible to other threads yet. sourceId is not assigned here.
    const juce::ScopedLock sl (other.lock);
    name = other.name;
    deviceName = other.deviceName;
    bitDepth = other.bitDepth;
    sampleRate = other.sampleRate;
    calibratedDevice = other.calibratedDevice;
    factoryCalibrationOffset = other.factoryCalibrationOffset;
    noiseFloor = other.noiseFloor;
    description = other.description;
    ignored = other.ignored;
    gainReporter = other.gainReporter;
    channels = other.channels;
}

//==============================================================================
juce::String SourceRecord::getName() const             { const juce::ScopedLock sl (lock); return name; }
juce::String SourceRecord::getDeviceName() const       { const juce::ScopedLock sl (lock); return deviceName; }
juce::String SourceRecord::getDescription() const      { const juce::ScopedLock sl (lock); return description; }
// The one-line setters in this group just store the value and call no listener, unlike setName.
void SourceRecord::setDescription (const juce::String& text) { const juce::ScopedLock sl (lock); description = text; }
int SourceRecord::getSourceId() const                  { const juce::ScopedLock sl (lock); return sourceId; }
void SourceRecord::setSourceId (int id)                { const juce::ScopedLock sl (lock); sourceId = id; }
int SourceRecord::getSampleRate() const                { const juce::ScopedLock sl (lock); return sampleRate; }
int SourceRecord::getBitDepth() const                  { const juce::ScopedLock sl (lock); return bitDepth; }
bool SourceRecord::isCalibratedDevice() const          { const juce::ScopedLock sl (lock); return calibratedDevice; }
void SourceRecord::setCalibratedDevice (bool calibrated) { const juce::ScopedLock sl (lock); calibratedDevice = calibrated; }
float SourceRecord::getFactoryCalibrationOffset() const { const juce::ScopedLock sl (lock); return factoryCalibrationOffset; }
void SourceRecord::setFactoryCalibrationOffset (float offsetDb) { const juce::ScopedLock sl (lock); factoryCalibrationOffset = offsetDb; }
float SourceRecord::getNoiseFloor() const              { const juce::ScopedLock sl (lock); return noiseFloor; }
void SourceRecord::setNoiseFloor (float floorDb)       { const juce::ScopedLock sl (lock); noiseFloor = floorDb; }
bool SourceRecord::isIgnored() const                   { const juce::ScopedLock sl (lock); return ignored; }
void SourceRecord::setIgnored (bool shouldBeIgnored)   { const juce::ScopedLock sl (lock); ignored = shouldBeIgnored; }
bool SourceRecord::isGainReporter() const              { const juce::ScopedLock sl (lock); return gainReporter; }
void SourceRecord::setGainReporter (bool reportsGain)  { const juce::ScopedLock sl (lock); gainReporter = reportsGain; }
int SourceRecord::getNumChannels() const               { const juce::ScopedLock sl (lock); return (int) channels.size(); }

void SourceRecord::setName (const juce::String& newName)
{
    {
        const juce::ScopedLock sl (lock);
        name = newName;
    }
    // Called without the lock, so a listener can wait for another thread that needs this record.
    // There is no comparison with the old name: setting the same name again notifies too.
    notifyListeners ([this] (Listener& listener) { listener.sourceRenamed (*this); });
}

void SourceRecord::setFormat (int newSampleRate, int newBitDepth)
{
    const juce::ScopedLock sl (lock);
    sampleRate = newSampleRate;
    bitDepth = newBitDepth;
}

//==============================================================================
SourceChannel* SourceRecord::channelAt (int position)
{
    // Takes no lock itself. The pointer leads into the vector, so the caller must hold the lock
    // for as long as it uses it, and rebuildChannels makes it invalid.
    return position >= 0 && position < (int) channels.size() ? &channels[(size_t) position] : nullptr;
}

const SourceChannel* SourceRecord::channelAt (int position) const
{
    return position >= 0 && position < (int) channels.size() ? &channels[(size_t) position] : nullptr;
}

const SourceChannel* SourceRecord::findChannel (const juce::String& channelName) const
{
    // The search locks for itself, but the caller needs the lock as well: the position must still
    // fit the vector on the next line, and the pointer is good only while the list stays put.
    const auto position = findChannelPosition (channelName);
    return position >= 0 ? &channels[(size_t) position] : nullptr;
}

void SourceRecord::rebuildChannels (const juce::StringArray& names, const juce::Array<int>& deviceChannelIndices,
                                    const juce::Array<float>& calibrationOffsets, const juce::Array<juce::int64>& calibrationTimes,
                                    const juce::Array<bool>& invertFlags)
{
    // Names and device indices must pair up one to one; otherwise the existing channels stay as
    // they are. The other arrays may be shorter.
    if (names.isEmpty() || names.size() != deviceChannelIndices.size())
        return;

    const juce::ScopedLock sl (lock);
    // Channels are made anew rather than updated: microphone and curve names, gain, sensitivities
    // and ignored flags fall back to their defaults and have to be set again afterwards. No
    // listener is called.
    channels.clear();
    for (int i = 0; i < names.size(); ++i)
    {
        SourceChannel channel;
        channel.name = names[i];
        channel.deviceChannelIndex = deviceChannelIndices[i];
        channel.calibrationOffset = calibrationOffsets[i];   // juce::Array gives 0 past its end
        channel.calibrationTime = calibrationTimes[i];
        channel.invertPolarity = invertFlags[i];
        channels.push_back (channel);
    }
}

std::optional<SourceChannel> SourceRecord::getChannel (int position) const
{
    const juce::ScopedLock sl (lock);
    if (const auto* channel = channelAt (position))
        return *channel;
    return std::nullopt;
}

juce::String SourceRecord::getChannelName (int position) const
{
    const juce::ScopedLock sl (lock);
    const auto* channel = channelAt (position);
    return channel != nullptr ? channel->name : juce::String();
}

bool SourceRecord::renameChannel (int position, const juce::String& newName)
{
    {
        const juce::ScopedLock sl (lock);
        auto* channel = channelAt (position);
        if (channel == nullptr)
            return false;
        channel->name = newName;
    }
    // Sent for every accepted rename, even to the same name. Listeners get the position and can
    // read the new name from the record.
    callListeners (&Listener::channelRenamed, position);
    return true;
}

int SourceRecord::findChannelPosition (const juce::String& channelName) const
{
    const juce::ScopedLock sl (lock);
    // The first match wins when names differ only in case or repeat. The other lookups by channel
    // name rest on this search, so they agree on the channel meant.
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i].name.equalsIgnoreCase (channelName))
            return (int) i;
    return -1;
}

int SourceRecord::findChannelIndex (const juce::String& channelName) const
{
    const juce::ScopedLock sl (lock);
    const auto* channel = findChannel (channelName);
    // The device's index, not the list position: if the list holds device inputs 4 and 5, the
    // second channel is at position 1 and this gives 5.
    return channel != nullptr ? channel->deviceChannelIndex : -1;
}

juce::String SourceRecord::getChannelNameAtIndex (int deviceChannelIndex) const
{
    const juce::ScopedLock sl (lock);
    // The reverse of findChannelIndex; the first channel with that device index is taken.
    for (const auto& channel : channels)
        if (channel.deviceChannelIndex == deviceChannelIndex)
            return channel.name;
    return {};
}

//==============================================================================
float SourceRecord::getChannelCalibrationOffset (int position) const
{
    const juce::ScopedLock sl (lock);
    const auto* channel = channelAt (position);
    return channel != nullptr ? channel->calibrationOffset : 0.0f;
}

void SourceRecord::setChannelCalibrationOffset (float offsetDb, int position, bool stampTime)
{
    {
        const juce::ScopedLock sl (lock);
        auto* channel = channelAt (position);
        // A difference within the tolerance counts as no change: the old offset and its time stay
        // and no listener is called.
        if (channel == nullptr || ! offsetsDiffer (offsetDb, channel->calibrationOffset))
            return;

        // For a gain-reporting channel without a microphone, the block below solves
        // offsetFromSensitivity for the microphone: 1000 mV full scale, no gain and an offset of
        // 137.01 dB give about 10 mV/Pa. A later gain report can then recompute the offset. An
        // offset of exactly 0 stores 0, which deriveOffsetFromGain takes as nothing known.
        channel->calibrationOffset = offsetDb;
        // Without the stamp the earlier calibration time stays beside the new offset.
        if (stampTime)
            channel->calibrationTime = juce::Time::currentTimeMillis();

        // The sensitivity that this offset implies, kept for when no microphone is named.
        if (channel->gainReported && channel->sensitivity > 0.0f && channel->micName.isEmpty())
            channel->calculatedSensitivity = offsetDb == 0.0f
                ? 0.0f
                : (float) (channel->sensitivity * fullScaleFactor
                           / std::pow (10.0, (channel->gain + offsetDb - referenceLevelDb) / 20.0));
    }
    callListeners (&Listener::calibrationOffsetChanged, position);
}

juce::int64 SourceRecord::getChannelCalibrationTime (int position) const
{
    const juce::ScopedLock sl (lock);
    const auto* channel = channelAt (position);
    return channel != nullptr ? channel->calibrationTime : 0;
}

//==============================================================================
juce::String SourceRecord::getChannelCurveName (int position) const
{
    const juce::ScopedLock sl (lock);
    const auto* channel = channelAt (position);
    return channel != nullptr ? channel->curveName : juce::String();
}

void SourceRecord::setChannelCurveName (int position, const juce::String& curveName)
{
    const juce::ScopedLock sl (lock);
    if (auto* channel = channelAt (position))
        channel->curveName = curveName;
}

void SourceRecord::setChannelCurveNames (const juce::StringArray& curveNames)
{
    const juce::ScopedLock sl (lock);
    // The inner call takes the lock again; holding it out here makes the whole list change in one
    // step. Surplus names are ignored, and channels beyond the list keep their curve.
    for (int i = 0; i < curveNames.size(); ++i)
        setChannelCurveName (i, curveNames[i]);
}

juce::String SourceRecord::getChannelMicName (int position) const
{
    const juce::ScopedLock sl (lock);
    const auto* channel = channelAt (position);
    return channel != nullptr ? channel->micName : juce::String();
}

juce::String SourceRecord::getChannelMicNameByName (const juce::String& channelName) const
{
    const juce::ScopedLock sl (lock);
    const auto* channel = findChannel (channelName);
    return channel != nullptr ? channel->micName : juce::String();
}

void SourceRecord::setChannelMicName (int position, const juce::String& micName)
{
    Derived derived;
    {
        const juce::ScopedLock sl (lock);
        auto* channel = channelAt (position);
        // The same name again ends here, so it neither recomputes the offset nor calls a listener.
        if (channel == nullptr || channel->micName == micName)
            return;

        // "None" and "NA" are what the microphone choices show for no microphone.
        if (micName == "None" || micName == "NA")
        {
            // The offset stays as it was. With no microphone and a calculated sensitivity of 0,
            // later gain reports leave it alone too, until a new offset is set.
            channel->micName.clear();
            channel->calculatedSensitivity = 0.0f;
        }
        else
        {
            // An empty name is stored as it comes and, unlike the two texts above, leaves the
            // calculated sensitivity in place.
            channel->micName = micName;
            // This may clear the name again when the lookup does not know the microphone.
            if (micName.isNotEmpty())
                derived = deriveOffsetFromGain (*channel);
        }
    }

    if (derived.offsetChanged)
        callListeners (&Listener::calibrationOffsetChanged, position);
    // Sent whether the name was stored, cleared or rejected by the lookup, so derived.micCleared
    // needs no test here. Listeners have to read the resulting name from the record.
    callListeners (&Listener::micNameChanged, position);
}

void SourceRecord::setChannelMicNames (const juce::StringArray& micNames)
{
    // No lock is taken around the loop: setChannelMicName calls listeners, and they would then run
    // with it held.
    for (int i = 0; i < micNames.size(); ++i)
        setChannelMicName (i, micNames[i]);
}

//==============================================================================
SourceRecord::Derived SourceRecord::deriveOffsetFromGain (SourceChannel& channel)
{
    // The caller holds the lock and passes a channel of this record. Nothing is notified from
    // here; the result tells the caller which listeners to call once it has released the lock.
    Derived derived;
    // Written as a negated comparison so that a NaN sensitivity is turned away along with zero and
    // negative ones.
    if (! gainReporter || ! channel.gainReported || ! (channel.sensitivity > 0.0f))
        return derived;

    if (channel.micName.isNotEmpty())
    {
        // Copied so that the lookup runs without the shared lock and setMicrophoneLookup need not
        // wait for it. The record's lock is still held during the call.
        MicrophoneLookup lookup;
        {
            const std::lock_guard<std::mutex> guard (microphoneLookupLock);
            lookup = microphoneLookup;
        }
        if (! lookup)
            return derived;   // the list is not there to ask: keep the name and the offset

        // A result of 0 or less means the microphone is not known.
        const auto micSensitivity = lookup (channel.micName);
        if (micSensitivity > 0.0f)
        {
            // Written directly: the calibration time stays, and the change is reported even when
            // the value comes out the same.
            channel.calibrationOffset = offsetFromSensitivity (channel.sensitivity, micSensitivity, channel.gain);
            derived.offsetChanged = true;
        }
        else
        {
            // The calculated sensitivity is not tried in this call, as its branch belongs to a
            // channel that came in without a name; the next gain report can use it.
            channel.micName.clear();
            derived.micCleared = true;
        }
    }
    else if (channel.calculatedSensitivity > 0.0f)
    {
        // Keeps a calibration made by hand right when the gain moves: at 1000 mV full scale and 10
        // mV/Pa, going from 0 to 20 dB of gain takes the offset from 137.01 to 117.01 dB.
        channel.calibrationOffset = offsetFromSensitivity (channel.sensitivity, channel.calculatedSensitivity, channel.gain);
        derived.offsetChanged = true;
    }
    return derived;
}

void SourceRecord::setChannelGain (float gainDb, float sensitivity, int position)
{
    Derived derived;
    {
        const juce::ScopedLock sl (lock);
        auto* channel = channelAt (position);
        if (channel == nullptr)
            return;

        // All four values must be set before the derivation, which reads the gain and the
        // sensitivity and does nothing unless both flags are true.
        channel->gain = gainDb;
        channel->sensitivity = sensitivity;
        channel->gainReported = true;
        gainReporter = true;
        derived = deriveOffsetFromGain (*channel);
    }

    // At most one of the two results is set, since they come from different branches of the
    // derivation.
    if (derived.offsetChanged)
        callListeners (&Listener::calibrationOffsetChanged, position);
    if (derived.micCleared)
        callListeners (&Listener::micNameChanged, position);
}

float SourceRecord::getReportedGain (const juce::String& channelName) const
{
    const juce::ScopedLock sl (lock);
    const auto* channel = findChannel (channelName);
    // 0 stands for an unknown channel and an unreported gain as well as for a real 0 dB;
    // isChannelGainReported tells the last two apart.
    return channel != nullptr && channel->gainReported ? channel->gain : 0.0f;
}

bool SourceRecord::isChannelGainReported (int position) const
{
    const juce::ScopedLock sl (lock);
    const auto* channel = channelAt (position);
    return channel != nullptr && channel->gainReported;
}

float SourceRecord::getChannelSensitivity (const juce::String& channelName) const
{
    const juce::ScopedLock sl (lock);
    const auto* channel = findChannel (channelName);
    return channel != nullptr ? channel->sensitivity : 0.0f;
}

void SourceRecord::setChannelSensitivities (const juce::Array<float>& values)
{
    const juce::ScopedLock sl (lock);
    // Stores the values by position without deriving offsets or calling listeners. Values past the
    // last channel are dropped.
    for (int i = 0; i < values.size(); ++i)
        if (auto* channel = channelAt (i))
            channel->sensitivity = values[i];
}

void SourceRecord::setChannelCalculatedSensitivities (const juce::Array<float>& values)
{
    const juce::ScopedLock sl (lock);
    // Nothing is recomputed here either; a stored value takes effect when the next gain report
    // finds the channel without a microphone name.
    for (int i = 0; i < values.size(); ++i)
        if (auto* channel = channelAt (i))
            channel->calculatedSensitivity = values[i];
}

//==============================================================================
void SourceRecord::setChannelIgnored (const juce::String& channelName, bool shouldBeIgnored)
{
    const juce::ScopedLock sl (lock);
    // An unknown name gives position -1, for which channelAt returns null, so nothing happens.
    if (auto* channel = channelAt (findChannelPosition (channelName)))
        channel->ignored = shouldBeIgnored;
}

bool SourceRecord::isChannelIgnored (const juce::String& channelName) const
{
    const juce::ScopedLock sl (lock);
    const auto* channel = findChannel (channelName);
    return channel != nullptr && channel->ignored;
}

void SourceRecord::setChannelIgnoredFlags (const juce::Array<bool>& flags)
{
    const juce::ScopedLock sl (lock);
    for (int i = 0; i < flags.size(); ++i)
        if (auto* channel = channelAt (i))
            channel->ignored = flags[i];
}

bool SourceRecord::isChannelInverted (int position) const
{
    const juce::ScopedLock sl (lock);
    const auto* channel = channelAt (position);
    return channel != nullptr && channel->invertPolarity;
}

void SourceRecord::setChannelInverted (int position, bool inverted)
{
    {
        const juce::ScopedLock sl (lock);
        auto* channel = channelAt (position);
        // Setting the polarity it already has is not reported.
        if (channel == nullptr || channel->invertPolarity == inverted)
            return;
        channel->invertPolarity = inverted;
    }
    callListeners (&Listener::polarityChanged, position);
}

//==============================================================================
template <typename Value, typename Field>
juce::Array<Value> SourceRecord::collect (Field field) const
{
    // One lock hold covers the whole walk, so the array matches a single state of the list and its
    // index is the channel position.
    const juce::ScopedLock sl (lock);
    juce::Array<Value> values;
    for (const auto& channel : channels)
        values.add (channel.*field);
    return values;
}

juce::StringArray SourceRecord::getChannelNames() const
{
    return juce::StringArray (collect<juce::String> (&SourceChannel::name));
}

// These getters lock separately, so two arrays fetched one after the other can differ in length if
// the channels are rebuilt in between.
juce::Array<int> SourceRecord::getDeviceChannelIndices() const           { return collect<int> (&SourceChannel::deviceChannelIndex); }
juce::Array<float> SourceRecord::getChannelCalibrationOffsets() const    { return collect<float> (&SourceChannel::calibrationOffset); }
juce::Array<float> SourceRecord::getChannelSensitivities() const         { return collect<float> (&SourceChannel::sensitivity); }
juce::Array<float> SourceRecord::getChannelCalculatedSensitivities() const { return collect<float> (&SourceChannel::calculatedSensitivity); }
juce::Array<juce::int64> SourceRecord::getChannelCalibrationTimes() const { return collect<juce::int64> (&SourceChannel::calibrationTime); }
juce::Array<bool> SourceRecord::getChannelInvertFlags() const            { return collect<bool> (&SourceChannel::invertPolarity); }

juce::StringArray SourceRecord::getChannelCurveNames() const
{
    return juce::StringArray (collect<juce::String> (&SourceChannel::curveName));
}

juce::StringArray SourceRecord::getChannelMicNames() const
{
    return juce::StringArray (collect<juce::String> (&SourceChannel::micName));
}

void SourceRecord::callListeners (void (Listener::*operation) (SourceRecord&, int), int position)
{
    // Passes on whichever listener method the caller names, with this record and the position. It
    // must be called after the inner lock scope has ended, as the callers here do.
    notifyListeners ([this, operation, position] (Listener& listener) { (listener.*operation) (*this, position); });
}
