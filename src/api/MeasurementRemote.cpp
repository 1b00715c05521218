/*
 * Mirrors a measurement that runs on a server. The shared Link holds the last State: the worker's
 * refresh() replaces it, the getters copy it, and commands travel the other way as jobs that
 * send() posts to the worker. A change to running, delay or delay tracking is announced on the
 * message thread, so that the getters are read again. Two locks are in play: the Link's own guards
 * its State, the inherited one the averaging name and the calibration offset.
 */
#include "MeasurementRemote.h"

#include "api/TraceResponseRemote.h"
#include "api/TraceSpectrumRemote.h"
#include "app/CChangeMsg.h"
#include "app/ChangeMessageHub.h"
#include "app/Localiser.h"
#include "dsp/IAverage.h"

#include <juce_events/juce_events.h>

/** The part of the measurement the worker touches: names and the last state, never the
    measurement itself, so that the measurement can go while a refresh is under way. */
class MeasurementRemote::Link : public ApiConnectionWorker::Refreshed
{
public:
    Link (juce::String groupName, juce::String measurementName, int measurementKind)
        : group (std::move (groupName)), name (std::move (measurementName)), kind (measurementKind) {}

    // On the worker.
    void refresh (IApiConnection& connection) override
    {
        // Filled without the lock, because these calls may wait for the server; a getter on the
        // message thread is then held up only for the comparison and the copy below.
        State fresh;
        fresh.running = connection.isRunning (group, name);
        fresh.measurementChannelIndex = connection.getMeasurementChannelIndex (group, name);
        fresh.referenceChannelIndex = connection.getReferenceChannelIndex (group, name);
        fresh.device = connection.getInputDevice (group, name);
        fresh.measurementChannel = connection.getMeasurementChannel (group, name);
        fresh.referenceChannel = connection.getReferenceChannel (group, name);
        fresh.delay = connection.getDelay (group, name);
        fresh.delayTracking = connection.isDelayTracking (group, name);
        fresh.averagingKind = connection.getAveraging (group, name);
        bool changed = false;
        {
            const juce::ScopedLock hold (lock);
            // Only these three lead to an announcement; new channels, device or averaging are
            // stored silently and show when something else has the getters read.
            changed = fresh.running != state.running || fresh.delayTracking != state.delayTracking || fresh.delay != state.delay;
            state = fresh;
        }
        if (changed)
            announceChange();
    }

    State get() const
    {
        const juce::ScopedLock hold (lock);
        return state;
    }

    void setRunning (bool running)
    {
        {
            const juce::ScopedLock hold (lock);
            // A state already as wanted sends no message. After a successful start, running turns
            // true here at once, and the next refresh that also reads true finds no change in it
            // to announce.
            if (state.running == running)
                return;
            state.running = running;
        }
        announceChange();
    }

    /** The rows that show the measurement read it again (on the message thread). */
    static void announceChange()
    {
        // Called from the worker too, so the message is handed over. The lambda captures nothing
        // and can run after the measurement is gone.
        juce::MessageManager::callAsync ([]
        {
            CChangeMsg message (CChangeMsg::kindMeasurement);
            message.setValue ("Meas", {});
            ChangeMessageHub::getInstance()->sendChangeMessage (message);
        });
    }

    const juce::String group, name;
    const int kind;

private:
    juce::CriticalSection lock;
    State state;
};

MeasurementRemote::MeasurementRemote (IApiConnection* connectionToUse, ApiConnectionWorker* workerToUse,
                                      const juce::String& groupName, int kind, const juce::String& name)
    : CMeasurementLive (kind, name, 0, -1),
      connection (connectionToUse),
      worker (workerToUse),
      group (groupName),
      link (std::make_shared<Link> (groupName, name, kind))
{
    remoteFed = true;
    // Its averaging is its server's: the tab's and the program's defaults do not reach it.
    setFollowsGlobal (followsAveraging, false);
    // Without both, nothing is asked or registered and the State keeps its defaults.
    if (connection == nullptr || worker == nullptr)
        return;
    setColour (connection->getMeasurementColour (group, name));
    {
        const juce::ScopedLock sl (lock);
        calibrationOffset = connection->getCalibrationOffset (group, name);
    }
    if (connection->isInverted (group, name))
        setInverted (true);
    worker->keepFresh (link);
}

MeasurementRemote::~MeasurementRemote() = default;

MeasurementRemote::State MeasurementRemote::getState() const
{
    return connection != nullptr ? link->get() : State();
}

void MeasurementRemote::send (std::function<void (IApiConnection&, Link&)> job) const
{
    if (worker == nullptr)
        return;
    // The job captures the Link as a shared pointer and never this, so it can still run after the
    // measurement has been deleted.
    worker->post ([job = std::move (job), target = link] (IApiConnection& peer) { job (peer, *target); });
}

bool MeasurementRemote::isRunning()                                { return getState().running; }
std::unique_ptr<CMeasurement> MeasurementRemote::clone() const     { return nullptr; }
// Each getter copies the State anew, so an index and a name read one after the other can come from
// different refreshes.
int MeasurementRemote::getMeasurementChannelIndex() const          { return getState().measurementChannelIndex; }
int MeasurementRemote::getReferenceChannelIndex() const            { return getState().referenceChannelIndex; }
juce::String MeasurementRemote::getMeasurementDeviceName() const   { return getState().device; }
juce::String MeasurementRemote::getMeasurementChannelName() const  { return getState().measurementChannel; }
juce::String MeasurementRemote::getReferenceChannelName() const    { return getState().referenceChannel; }
float MeasurementRemote::getDelay() const                          { return getState().delay; }
bool MeasurementRemote::isDelayTracking() const                    { return getState().delayTracking; }
int MeasurementRemote::getAveragingMenuId() const                  { return getState().averagingKind; }

// The name last set here, while getAveragingMenuId() gives the kind the server last reported.
juce::String MeasurementRemote::getAveragingName() const
{
    const juce::ScopedLock sl (lock);
    return averagingName;
}

void MeasurementRemote::setAveraging (std::unique_ptr<IAverage> averaging)
{
    {
        const juce::ScopedLock sl (lock);
        averagingName = averaging != nullptr ? averaging->getName() : juce::String();
    }
    // Read out now, since the averaging object is gone once this call has returned; the job takes
    // only the number.
    const auto averagingKind = averaging != nullptr ? averaging->getMenuId() : 1;
    send ([averagingKind] (IApiConnection& peer, Link& target)
    {
        // Neither call names the measurement: its kind only selects which of the server's two
        // defaults changes.
        if (target.kind == spectrum || target.kind == spectrumAverage)
            peer.setSpectrumAveraging (averagingKind);
        else
            peer.setResponseAveraging (averagingKind);
    });
}

void MeasurementRemote::setDelay (float delayMs)
{
    if (connection == nullptr)
        return;
    send ([delayMs] (IApiConnection& peer, Link& target) { peer.setDelay (target.group, target.name, delayMs); });
    // getDelay() does not see this local value. With 0 ms in the State and 5 set here, it answers
    // 0 until a refresh has read 5 back, which is then announced as a change.
    CMeasurementLive::setDelay (delayMs);
}

void MeasurementRemote::setDelayTracking (bool on)
{
    if (getKind() != transferFunction)
        return;
    send ([on] (IApiConnection& peer, Link& target) { peer.setDelayTracking (target.group, target.name, on); });
}

bool MeasurementRemote::startRemote()
{
    if (connection == nullptr)
        return false;
    send ([] (IApiConnection& peer, Link& target)
    {
        // Asked on the worker, as both questions may wait for the server; the generator is not
        // asked about when the measurement does not need it.
        if (peer.requiresSignalGenerator (target.group, target.name) && ! peer.isGeneratorOn())
        {
            juce::MessageManager::callAsync ([] { Localiser::getInstance()->showAlertAsync ("SignalGeneratorMustBeRunning"); });
            return;
        }
        // Any result but 1 leaves the State alone, and the next refresh settles it.
        if (peer.startMeasurement (target.group, target.name) == 1)
            target.setRunning (true);
    });
    return true;
}

bool MeasurementRemote::stopRemote()
{
    if (connection == nullptr)
        return false;
    send ([] (IApiConnection& peer, Link& target)
    {
        if (peer.stopMeasurement (target.group, target.name))
            target.setRunning (false);
    });
    return true;
}

bool MeasurementRemote::resetRemoteAverages()
{
    if (connection == nullptr)
        return false;
    send ([] (IApiConnection& peer, Link& target) { peer.resetAverages (target.group, target.name); });
    return true;
}

std::shared_ptr<ITrace> MeasurementRemote::makeRemoteTrace (const juce::String& traceId, const juce::String& label, int traceKind)
{
    if (connection == nullptr || worker == nullptr)
        return nullptr;
    const int kind = getKind();
    // Both kinds must fit: measurement kind 0 with trace kind 2 fails both tests and gives null.
    if ((kind == spectrum || kind == spectrumAverage) && ITrace::isSpectrumFamily (traceKind))
        return std::make_shared<TraceSpectrumRemote> (*connection, *worker, group, getName(), traceId, label);
    if ((kind == transferFunction || kind == transferFunctionAverage) && ITrace::isResponseFamily (traceKind))
        return std::make_shared<TraceResponseRemote> (*connection, *worker, group, getName(), traceId, label);
    return nullptr;
}

std::shared_ptr<ITrace> MeasurementRemote::captureRemote (ITrace& liveTrace, const juce::String& name, const CTraceFile::TraceIdMaker& makeTraceId)
{
    // The live trace's type decides, and the trace does the capture itself; one of neither remote
    // type gives null.
    if (auto* spectrumTrace = dynamic_cast<TraceSpectrumRemote*> (&liveTrace))
        return spectrumTrace->captureRemote (name, makeTraceId);
    if (auto* responseTrace = dynamic_cast<TraceResponseRemote*> (&liveTrace))
        return responseTrace->captureRemote (name, makeTraceId);
    return nullptr;
}
