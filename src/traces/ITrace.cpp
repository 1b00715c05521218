/*
 * Holds the settings common to all traces and serves their plot values as floats. The accessors of
 * stored settings take one lock per call, so each value is read or written whole, but two calls in
 * a row are not one atomic step. getDisplayData() fetches doubles from getPlotData() and keeps a
 * converted copy for each pair of kind and raw flag, refreshed according to getPlotStamp().
 * copyCommonFrom() transfers the settings between traces under both locks.
 */
#include "traces/ITrace.h"

#include <algorithm>
#include <atomic>
#include <iterator>

// Milliseconds since 1970. setCreationTime() or copyCommonFrom() can replace it later.
ITrace::ITrace() : creationTime (juce::Time::currentTimeMillis()) {}

juce::int64 ITrace::getDataTime (int)   { return 0; }
// 0 stands for "no stamp": getDisplayData() then converts the values again on each call.
juce::uint64 ITrace::getPlotStamp()     { return 0; }

// Shared by all traces. Incrementing before returning makes the first stamp 1, which keeps 0 free
// for "no stamp", and the atomic gives concurrent callers different numbers.
juce::uint64 ITrace::newPlotStamp()
{
    static std::atomic<juce::uint64> last { 0 };
    return ++last;
}

// Returns the values as floats, or nullptr with count 0 when there are none. The buffer belongs to
// the trace, and a later call with the same kind and raw flag may refill or resize it, so the
// caller must not keep the pointer beyond that.
const float* ITrace::getDisplayData (int kind, int& count, bool raw)
{
    // Held through fetching and converting, so the values and the cached copy stay consistent with
    // each other. A JUCE CriticalSection is re-entrant, so code called from here may use the
    // locking accessors on the same thread.
    const juce::ScopedLock sl (lock);
    const double* values = getPlotData (kind, count, raw);
    if (values == nullptr || count <= 0)
    {
        // getPlotData() may have left another count behind; callers can rely on 0 whenever the
        // result is nullptr.
        count = 0;
        return nullptr;
    }
    // Raw and processed values of one kind are cached apart, so alternating between them does not
    // force a conversion each time.
    auto copy = std::find_if (displayCopies.begin(), displayCopies.end(),
                              [kind, raw] (const DisplayCopy& c) { return c.kind == kind && c.raw == raw; });
    if (copy == displayCopies.end())
    {
        // The null source cannot equal values, which is non-null here, so a new entry is always
        // filled below.
        displayCopies.push_back ({ kind, raw, 0, nullptr, {} });
        copy = std::prev (displayCopies.end());
    }
    const auto stamp = getPlotStamp();
    // The copy is reused only if the stamp is non-zero and stamp, source address and count all
    // match. With stamp 7 and 512 values from the same address, a second call skips the
    // conversion; stamp 8, a moved buffer or 1024 values triggers it.
    if (stamp == 0 || copy->stamp != stamp || copy->source != values || (int) copy->values.size() != count)
    {
        copy->values.resize ((size_t) count);
        std::transform (values, values + count, copy->values.begin(), [] (double v) { return (float) v; });
        // Stored together with the source, since both describe the values just converted and are
        // compared on the next call.
        copy->stamp = stamp;
        copy->source = values;
    }
    return copy->values.data();
}

// This and the next three return constants and touch no field, so they need no lock.
double ITrace::getDelay()              { return 0.0; }
bool ITrace::isRemote()                { return false; }
bool ITrace::getFlag()                 { return true; }
juce::String ITrace::getExtraText()    { return {}; }
int ITrace::getAveragingForm()         { const juce::ScopedLock sl (lock); return averagingForm; }
void ITrace::setAveragingForm (int f)  { const juce::ScopedLock sl (lock); averagingForm = f; }

bool ITrace::isShown() const { const juce::ScopedLock sl (lock); return shown; }
void ITrace::setShown (bool v) { const juce::ScopedLock sl (lock); shown = v; }
bool ITrace::isInverted() const { const juce::ScopedLock sl (lock); return inverted; }
void ITrace::setInverted (bool v) { const juce::ScopedLock sl (lock); inverted = v; }
float ITrace::getDbOffset() const { const juce::ScopedLock sl (lock); return dbOffset; }
void ITrace::setDbOffset (float v) { const juce::ScopedLock sl (lock); dbOffset = v; }
float ITrace::getCalibrationOffset() const { const juce::ScopedLock sl (lock); return calibrationOffset; }
void ITrace::setCalibrationOffset (float v) { const juce::ScopedLock sl (lock); calibrationOffset = v; }
// The colour has several components; under the lock a reader gets either the old colour or the new
// one, not a mixture.
CColorF ITrace::getColour() const { const juce::ScopedLock sl (lock); return colour; }
void ITrace::setColour (const CColorF& v) { const juce::ScopedLock sl (lock); colour = v; }
int ITrace::getKind() const { const juce::ScopedLock sl (lock); return kind; }
void ITrace::setKind (int v) { const juce::ScopedLock sl (lock); kind = v; }
int ITrace::getOrigin() const { const juce::ScopedLock sl (lock); return origin; }
void ITrace::setOrigin (int v) { const juce::ScopedLock sl (lock); origin = v; }
// Strings are returned by value and copied before the lock is released, so the caller's string is
// unaffected by a later set.
juce::String ITrace::getFilePath() const { const juce::ScopedLock sl (lock); return filePath; }
void ITrace::setFilePath (const juce::String& v) { const juce::ScopedLock sl (lock); filePath = v; }
juce::String ITrace::getName() const { const juce::ScopedLock sl (lock); return name; }
// Takes no lock itself because getName() does.
juce::String ITrace::getCurveSourceName() const { return getName(); }

// Reports that there are no curve points. Both vectors are emptied first, so a caller that reuses
// them does not keep points from another trace.
bool ITrace::getCurvePoints (std::vector<float>& frequencies, std::vector<double>& valuesDb)
{
    frequencies.clear();
    valuesDb.clear();
    return false;
}
void ITrace::setName (const juce::String& v) { const juce::ScopedLock sl (lock); name = v; }
juce::String ITrace::getGroupName() const { const juce::ScopedLock sl (lock); return groupName; }
void ITrace::setGroupName (const juce::String& v) { const juce::ScopedLock sl (lock); groupName = v; }
juce::String ITrace::getMeasurementName() const { const juce::ScopedLock sl (lock); return measurementName; }
void ITrace::setMeasurementName (const juce::String& v) { const juce::ScopedLock sl (lock); measurementName = v; }
juce::String ITrace::getComment() const { const juce::ScopedLock sl (lock); return comment; }
void ITrace::setComment (const juce::String& v) { const juce::ScopedLock sl (lock); comment = v; }
// The id is the one string setting here that copyCommonFrom() leaves alone.
juce::String ITrace::getId() const { const juce::ScopedLock sl (lock); return id; }
void ITrace::setId (const juce::String& v) { const juce::ScopedLock sl (lock); id = v; }
juce::String ITrace::getGroupReference() const { const juce::ScopedLock sl (lock); return groupReference; }
void ITrace::setGroupReference (const juce::String& v) { const juce::ScopedLock sl (lock); groupReference = v; }
juce::String ITrace::getMeasurementSourceName() const { const juce::ScopedLock sl (lock); return measurementSource; }
void ITrace::setMeasurementSourceName (const juce::String& v) { const juce::ScopedLock sl (lock); measurementSource = v; }
juce::String ITrace::getReferenceSourceName() const { const juce::ScopedLock sl (lock); return referenceSource; }
void ITrace::setReferenceSourceName (const juce::String& v) { const juce::ScopedLock sl (lock); referenceSource = v; }
juce::String ITrace::getMeasurementDeviceName() const { const juce::ScopedLock sl (lock); return measurementDevice; }
void ITrace::setMeasurementDeviceName (const juce::String& v) { const juce::ScopedLock sl (lock); measurementDevice = v; }
juce::String ITrace::getReferenceDeviceName() const { const juce::ScopedLock sl (lock); return referenceDevice; }
void ITrace::setReferenceDeviceName (const juce::String& v) { const juce::ScopedLock sl (lock); referenceDevice = v; }
juce::String ITrace::getMeasurementChannelName() const { const juce::ScopedLock sl (lock); return measurementChannel; }
void ITrace::setMeasurementChannelName (const juce::String& v) { const juce::ScopedLock sl (lock); measurementChannel = v; }
juce::String ITrace::getReferenceChannelName() const { const juce::ScopedLock sl (lock); return referenceChannel; }
void ITrace::setReferenceChannelName (const juce::String& v) { const juce::ScopedLock sl (lock); referenceChannel = v; }
float ITrace::getMagnitudeThreshold() const { const juce::ScopedLock sl (lock); return magnitudeThreshold; }
void ITrace::setMagnitudeThreshold (float v) { const juce::ScopedLock sl (lock); magnitudeThreshold = v; }
juce::int64 ITrace::getCreationTime() const { const juce::ScopedLock sl (lock); return creationTime; }
void ITrace::setCreationTime (juce::int64 v) { const juce::ScopedLock sl (lock); creationTime = v; }
bool ITrace::isLegacy() const { const juce::ScopedLock sl (lock); return legacy; }
void ITrace::setLegacy (bool v) { const juce::ScopedLock sl (lock); legacy = v; }

int ITrace::getPreferredPlot() const    { const juce::ScopedLock sl (lock); return preferredPlot; }
// Values below 1 are raised to 1: 0 and -3 are both stored as 1, while 4 stays 4.
void ITrace::setPreferredPlot (int plot) { const juce::ScopedLock sl (lock); preferredPlot = juce::jmax (1, plot); }

// Copies the settings but not the id, the plot values or the cached display copies. A setting
// added to the class must be added here too, or copies will silently lack it.
void ITrace::copyCommonFrom (const ITrace& other)
{
    // Nothing would change when copying a trace onto itself.
    if (&other == this)
        return;
    const juce::ScopedLock sl (lock);
    // Both locks are held to the end, so the copy is one consistent state of the source and no
    // reader of this trace sees it half updated.
    const juce::ScopedLock otherLock (other.lock);
    shown = other.shown;
    inverted = other.inverted;
    dbOffset = other.dbOffset;
    calibrationOffset = other.calibrationOffset;
    colour = other.colour;
    kind = other.kind;
    origin = other.origin;
    // The path goes along, so after the call both traces name the same file until setFilePath()
    // changes one.
    filePath = other.filePath;
    name = other.name;
    groupName = other.groupName;
    measurementName = other.measurementName;
    groupReference = other.groupReference;
    measurementSource = other.measurementSource;
    referenceSource = other.referenceSource;
    measurementDevice = other.measurementDevice;
    referenceDevice = other.referenceDevice;
    measurementChannel = other.measurementChannel;
    referenceChannel = other.referenceChannel;
    magnitudeThreshold = other.magnitudeThreshold;
    // Replaces the time set by the constructor: a copy carries the source's creation time, not the
    // moment of copying.
    creationTime = other.creationTime;
    legacy = other.legacy;
    averagingForm = other.averagingForm;
    // Assigned directly, without the lower limit that setPreferredPlot() applies.
    preferredPlot = other.preferredPlot;
}
