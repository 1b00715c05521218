/*
 * Stores a measurement's settings and keeps its traces in step with them. Setters for values that
 * traces use store the value first and then push it into the attached traces, while addTrace gives
 * a newcomer the stored state before it joins the list. The inverted flag, dB offset and preferred
 * plot also travel back, read from the first trace by refreshFromFirstTrace. That helper and
 * forEachTrace take no lock themselves, so their callers must already hold it.
 */
#include "data/CMeasurement.h"

#include "data/SettingCopies.h"
#include "traces/CTraceResponse.h"
#include "traces/CTraceSpectrum.h"

namespace
{
CColorF toColorF (juce::Colour colour)
{
    CColorF result;
    result.setFromColour (colour);
    return result;
}
}

CMeasurement::CMeasurement (const juce::String& measurementId, const juce::String& measurementName, int measurementKind)
    : id (measurementId), name (measurementName), kind (measurementKind)
{
}

float CMeasurement::getCalibrationOffset() const          { const juce::ScopedLock sl (lock); return calibrationOffset; }
void CMeasurement::setPeakHoldOptions (int, int, bool)    {}

juce::String CMeasurement::getId() const                  { const juce::ScopedLock sl (lock); return id; }
void CMeasurement::setId (const juce::String& newId)      { const juce::ScopedLock sl (lock); id = newId; }
juce::String CMeasurement::getName() const                { const juce::ScopedLock sl (lock); return name; }
void CMeasurement::setName (const juce::String& newName)
{
    const juce::ScopedLock sl (lock);
    name = newName;
    // A trace carries the name twice, as its own and as its measurement's, so both change
    // together.
    forEachTrace ([&newName] (ITrace& t) { t.setName (newName); t.setMeasurementName (newName); });
}
juce::String CMeasurement::getDescription() const         { const juce::ScopedLock sl (lock); return description; }
void CMeasurement::setDescription (const juce::String& t) { const juce::ScopedLock sl (lock); description = t; }
// Needs no lock because kind is const from construction on.
int CMeasurement::getKind() const                         { return kind; }

juce::Colour CMeasurement::getColour() const              { const juce::ScopedLock sl (lock); return colour; }
void CMeasurement::setColour (juce::Colour newColour)
{
    const juce::ScopedLock sl (lock);
    colour = newColour;
    forEachTrace ([newColour] (ITrace& t) { t.setColour (toColorF (newColour)); });
}
// Asks the first trace before answering, since a trace may have been flipped without going through
// setInverted; without traces the stored flag stands.
bool CMeasurement::isInverted() const                     { const juce::ScopedLock sl (lock); refreshFromFirstTrace(); return inverted; }

void CMeasurement::setInverted (bool shouldInvert)
{
    const juce::ScopedLock sl (lock);
    inverted = shouldInvert;
    forEachTrace ([shouldInvert] (ITrace& t) { t.setInverted (shouldInvert); });
}

float CMeasurement::getDbOffset() const                   { const juce::ScopedLock sl (lock); return dbOffset; }
int CMeasurement::getPreferredPlot() const                { const juce::ScopedLock sl (lock); refreshFromFirstTrace(); return preferredPlot; }

// The stored value may be 0, but a trace holds at least 1. After setPreferredPlot (0) with a trace
// attached, getPreferredPlot therefore reads 1 back from that trace.
void CMeasurement::setPreferredPlot (int plot)
{
    const juce::ScopedLock sl (lock);
    preferredPlot = plot;
    forEachTrace ([plot] (ITrace& t) { t.setPreferredPlot (plot); });   // a trace keeps at least 1
}

void CMeasurement::setCalibrationOffset (float offsetDb)
{
    const juce::ScopedLock sl (lock);
    // Kinds other than spectrum are left untouched, and an unchanged value returns early so that
    // the traces are not set again.
    if (kind != spectrum || offsetDb == calibrationOffset)
        return;
    calibrationOffset = offsetDb;
    forEachTrace ([offsetDb] (ITrace& t) { t.setCalibrationOffset (offsetDb); });
}

void CMeasurement::setBanding (std::unique_ptr<IBanding> newBanding)
{
    {
        const juce::ScopedLock sl (lock);
        // The member is replaced before the loop, so the copies handed out come from the new
        // banding. Each trace gets an object of its own because the measurement stays the sole
        // owner of this one.
        banding = std::move (newBanding);
        forEachTrace ([this] (ITrace& t)
        {
            if (auto* spectrumTrace = dynamic_cast<CTraceSpectrum*> (&t))
                spectrumTrace->setBanding (copyOf (banding));
        });
    }
    // Called after the inner scope has released the lock, because this is a virtual call into a
    // derived class. It must follow the assignment so that the override finds the new banding in
    // place.
    reapplyWindow();   // a banded spectrum is analysed with the Hann window
}

void CMeasurement::setSmoothing (bool magnitude, std::unique_ptr<ISmoothing> smoothing)
{
    const juce::ScopedLock sl (lock);
    // A reference to the chosen member, not a copy: the assignment below replaces the
    // measurement's smoothing, and the lambda then copies from that same member for each response
    // trace.
    auto& own = magnitude ? magnitudeSmoothing : phaseSmoothing;
    own = std::move (smoothing);
    forEachTrace ([&own, magnitude] (ITrace& t)
    {
        if (auto* responseTrace = dynamic_cast<CTraceResponse*> (&t))
        {
            if (magnitude)
                responseTrace->setMagnitudeSmoothing (copyOf (own));
            else
                responseTrace->setPhaseSmoothing (copyOf (own));
        }
    });
}

void CMeasurement::setWeighting (std::unique_ptr<IWeighting> newWeighting)
{
    const juce::ScopedLock sl (lock);
    weighting = std::move (newWeighting);
    // Goes to every trace whatever its type, unlike banding and smoothing, which need a particular
    // trace class.
    forEachTrace ([this] (ITrace& t) { t.setWeighting (copyOf (weighting)); });
}

int CMeasurement::getBandingIndex() const
{
    const juce::ScopedLock sl (lock);
    return banding != nullptr ? banding->getMenuId() : 1;
}

int CMeasurement::getSmoothingMenuId (bool magnitude) const
{
    const juce::ScopedLock sl (lock);
    const auto& smoothing = magnitude ? magnitudeSmoothing : phaseSmoothing;
    return smoothing != nullptr ? smoothing->getMenuId() : 1;
}

juce::String CMeasurement::getWeightingName() const
{
    const juce::ScopedLock sl (lock);
    return weightingDisplayName (weighting.get());
}

juce::String CMeasurement::getFollowsGlobalText() const
{
    // getFollowsBits returns a copy taken under the lock, so the formatting runs outside it. Bits
    // 2, 3 and 4 give 4 + 8 + 16, hence "28"; with no bit set the text may be empty and becomes
    // "0".
    const auto text = getFollowsBits().toString (10);
    return text.isEmpty() ? juce::String ("0") : text;
}

bool CMeasurement::followsGlobal (int bit) const
{
    const juce::ScopedLock sl (lock);
    // A bit above the highest one set reads as false, so only negative numbers need the check.
    return bit >= 0 && followsBits[bit];
}

void CMeasurement::setFollowsGlobal (int bit, bool follows)
{
    const juce::ScopedLock sl (lock);
    if (bit >= 0)
        followsBits.setBit (bit, follows);
}

juce::BigInteger CMeasurement::getFollowsBits() const      { const juce::ScopedLock sl (lock); return followsBits; }
void CMeasurement::setFollowsBits (const juce::BigInteger& bits) { const juce::ScopedLock sl (lock); followsBits = bits; }

// Assigns the fields directly instead of calling the setters, so traces of the other measurement
// would not be told; it suits a fresh clone that has none. The follows bits are replaced as a
// whole, including those the clone's constructor set.
void CMeasurement::copyCommonInto (CMeasurement& other) const
{
    const juce::ScopedLock sl (lock);
    const juce::ScopedLock otherLock (other.lock);
    other.colour = colour;
    other.description = description;
    other.followsBits = followsBits;
    other.inverted = inverted;
    other.preferredPlot = preferredPlot;
    other.banding = copyOf (banding);
    other.magnitudeSmoothing = copyOf (magnitudeSmoothing);
    other.phaseSmoothing = copyOf (phaseSmoothing);
    other.weighting = copyOf (weighting);
}

//==============================================================================
template <typename Action>
void CMeasurement::forEachTrace (Action&& action) const
{
    for (const auto& trace : traces)
        action (*trace);
}

// Const because the three fields are mutable caches of what the first trace holds. Further traces
// are not consulted, and with an empty list the last known values stay.
void CMeasurement::refreshFromFirstTrace() const
{
    if (traces.empty())
        return;
    const auto& first = *traces.front();
    dbOffset = first.getDbOffset();
    inverted = first.isInverted();
    preferredPlot = first.getPreferredPlot();
}

void CMeasurement::addTrace (std::shared_ptr<ITrace> trace)
{
    if (trace == nullptr)
        return;
    const juce::ScopedLock sl (lock);
    const int traceKind = trace->getKind();
    // The trace's own kind decides here, not the measurement's. The casts then pick the classes
    // that have these setters; a trace of another class in the family still gets the common
    // settings below.
    if (ITrace::isSpectrumFamily (traceKind))
    {
        if (auto* spectrumTrace = dynamic_cast<CTraceSpectrum*> (trace.get()))
            spectrumTrace->setBanding (copyOf (banding));
    }
    else if (ITrace::isResponseFamily (traceKind))
    {
        if (auto* responseTrace = dynamic_cast<CTraceResponse*> (trace.get()))
        {
            responseTrace->setMagnitudeSmoothing (copyOf (magnitudeSmoothing));
            responseTrace->setPhaseSmoothing (copyOf (phaseSmoothing));
        }
    }
    trace->setColour (toColorF (colour));
    trace->setInverted (inverted);
    trace->setDbOffset (dbOffset);
    trace->setCalibrationOffset (calibrationOffset);
    // A measurement whose plot was never chosen holds 0, which jmax raises to 1 for the trace; the
    // stored value itself is not changed here.
    trace->setPreferredPlot (juce::jmax (1, preferredPlot));
    trace->setWeighting (copyOf (weighting));
    // Comes last, so that the pointer is still valid for the calls above and the trace is fully
    // set up before it can be found through the list.
    traces.push_back (std::move (trace));
}

// The returned pointer shares ownership, so the trace stays alive for the caller even if
// clearTraces runs once the lock is released.
std::shared_ptr<ITrace> CMeasurement::findTrace (const juce::String& traceId) const
{
    if (traceId.isEmpty())
        return nullptr;
    const juce::ScopedLock sl (lock);
    for (const auto& trace : traces)
        if (trace->getId().equalsIgnoreCase (traceId))
            return trace;
    return nullptr;
}

std::shared_ptr<ITrace> CMeasurement::getFirstTrace() const
{
    const juce::ScopedLock sl (lock);
    return traces.empty() ? nullptr : traces.front();
}

juce::StringArray CMeasurement::getTraceIds() const
{
    const juce::ScopedLock sl (lock);
    juce::StringArray ids;
    forEachTrace ([&ids] (ITrace& t) { ids.add (t.getId()); });
    return ids;
}

juce::String CMeasurement::getTraceId() const
{
    const juce::ScopedLock sl (lock);
    return traces.empty() ? juce::String() : traces.front()->getId();
}

void CMeasurement::clearTraces()
{
    const juce::ScopedLock sl (lock);
    // Must precede the clear: afterwards there is no trace to read from, and a dragged offset
    // would be lost. The values kept here are what addTrace gives the next trace.
    refreshFromFirstTrace();
    traces.clear();
}

juce::String CMeasurement::getSmoothingName (const juce::String& traceId, bool magnitude) const
{
    if (! isTransferFunctionFamily (kind))
        return {};
    const auto trace = findTrace (traceId);
    // A cast of null yields null, so an unknown id and a trace that is not a response both end in
    // the empty text.
    auto* responseTrace = dynamic_cast<CTraceResponse*> (trace.get());
    return responseTrace != nullptr ? responseTrace->getSmoothingName (magnitude) : juce::String();
}

bool CMeasurement::isTraceShown (const juce::String& traceId) const
{
    const auto trace = findTrace (traceId);
    return trace == nullptr || trace->isShown();
}
