#pragma once

#include "api/ApiConnectionWorker.h"
#include "data/CMeasurementLive.h"
#include "data/IRemoteMeasurement.h"

#include <memory>

/** A measurement of a client window's tab that runs on the connected server: its state,
    channels, delay and averaging are the server's measurement's. Nothing runs locally.

    The window never waits for the server: the getters answer from the last state the
    connection's worker fetched (every 250 ms), and start, stop and settings are sent on the
    worker. Made on the message thread when a connection is established (the colour, inversion
    and calibration offset are asked then, once). Without a connection every remote operation
    answers its default (not running, channel -1, delay 0, averaging 0) and sends nothing. */
class MeasurementRemote : public CMeasurementLive,
                          public IRemoteMeasurement
{
public:
    /** Group names carry the remote prefix "R:". Neither the connection nor the worker (of that
        connection) is owned; both outlive the measurement, or are both null. */
    MeasurementRemote (IApiConnection* connection, ApiConnectionWorker* worker, const juce::String& group, int kind,
                       const juce::String& name);
    ~MeasurementRemote() override;

    bool isRunning() override;
    /** No copy is made of a remote measurement: null. */
    std::unique_ptr<CMeasurement> clone() const override;

    int getMeasurementChannelIndex() const override;
    int getReferenceChannelIndex() const override;
    juce::String getMeasurementDeviceName() const override;
    juce::String getMeasurementChannelName() const override;
    juce::String getReferenceChannelName() const override;
    float getDelay() const override;
    bool isDelayTracking() const override;
    int getAveragingMenuId() const override;
    juce::String getAveragingName() const override;
    /** Keeps the averaging's name and sends its kind (1 for none) as the server's default. */
    void setAveraging (std::unique_ptr<IAverage> averaging) override;
    /** Sends the delay and keeps it locally. */
    void setDelay (float delayMs) override;
    /** Transfer functions only. */
    void setDelayTracking (bool on) override;

    /** Starting asks first whether the server's measurement needs the server's generator and
        whether it runs: when it needs it and it is off, nothing is started and the user is
        told "SignalGeneratorMustBeRunning"; otherwise it is started there. True when the
        request was taken. */
    bool startRemote() override;
    bool stopRemote() override;
    /** Sent on the worker; true when there is a server to send it to. */
    bool resetRemoteAverages() override;
    /** A TraceSpectrumRemote (measurement kinds 0 and 2, trace kinds 1 and 4) or a
        TraceResponseRemote (kinds 1 and 3, trace kinds 2 and 8) fed through the worker; null
        without a connection or for another kind. */
    std::shared_ptr<ITrace> makeRemoteTrace (const juce::String& traceId, const juce::String& label, int traceKind) override;
    /** The capture of the server through the remote trace. */
    std::shared_ptr<ITrace> captureRemote (ITrace& liveTrace, const juce::String& name, const CTraceFile::TraceIdMaker& makeTraceId) override;

    juce::String getGroupName() const { return group; }

    /** What the worker last read of the server's measurement. */
    struct State
    {
        bool running = false, delayTracking = false;
        int measurementChannelIndex = -1, referenceChannelIndex = -1, averagingKind = 0;
        float delay = 0.0f;
        juce::String device, measurementChannel, referenceChannel;
    };

private:
    class Link;
    State getState() const;
    /** Runs the job on the worker with this measurement's link; nothing without a connection. */
    void send (std::function<void (IApiConnection&, Link&)> job) const;

    IApiConnection* const connection;
    ApiConnectionWorker* const worker;
    const juce::String group;
    juce::String averagingName;
    std::shared_ptr<Link> link;
};
