#pragma once

#include "api/client/CapturedTraceFile.h"
#include "api/client/RemoteTraceData.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

/** A client's connection to one remote-control API server: another instance of this program
    (kind 0) or the sibling edition's server (kind 1). Made unconnected by createApiConnection.

    Every request runs on the caller's thread under the connection's re-entrant lock and waits
    at most 3 s for its whole reply; a failed request reports its failure value (false, empty
    text, -1 or 0 as each operation says) and nothing is thrown. When a reply does not come,
    the connection is lost for good: registered listeners hear connectionLost and every later
    request is refused (the holder replaces the connection).

    Group and pair names may be given with or without the remote prefix "R:"; names that come
    from the server carry it. Measurement names are sent as they are. */
class IApiConnection
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A server answered our discovery broadcast (its address, the name it gives, its API
            port; the name is empty when it could not be asked). On the discovery thread. */
        virtual void serverFound (const juce::String& address, const juce::String& serverName, int port) {}
        /** A reply did not come: the connection refuses every request from now on. On the
            thread whose request failed, with the connection's lock held: never wait here for
            another thread that uses the same connection. */
        virtual void connectionLost() {}
    };

    /** Adds a listener (not owned) unless it is already registered. */
    virtual void addListener (Listener* listener) = 0;
    /** Removes every occurrence of the listener. */
    virtual void removeListener (Listener* listener) = 0;
    /** The API version word of every request; 1 and 2 also choose the discovery magic and port. */
    virtual void setApiVersion (int version) = 0;
    /** Sends one discovery datagram; answers within 5 s go to the first registered listener
        (serverFound). False when the datagram could not be sent. */
    virtual bool broadcastDiscovery() = 0;
    /** Stops listening for discovery answers and waits for the discovery thread to end. */
    virtual void stopDiscovery() = 0;

    /** Connects (an open connection is closed first), waiting at most 3 s. */
    virtual bool connect (const juce::String& host, int port) = 0;
    virtual bool isConnected() = 0;
    virtual void disconnect() = 0;
    /** The host text of the current or last connection. */
    virtual juce::String getHostName() = 0;

    virtual juce::String getServerName() = 0;
    virtual juce::Array<int> getApiVersions() = 0;
    /** Whether the server offers this connection's API version. */
    virtual bool supportsApiVersion() = 0;
    virtual bool isPasswordRequired() = 0;
    virtual bool login (const juce::String& password) = 0;
    /** The liveness request: true when the server answered it within 3 s. Never marks the
        connection lost. */
    virtual bool ping() = 0;

    /** Averaging and smoothing kinds of the measurement engine; -1 on failure. */
    virtual int getDefaultSpectrumAveraging() = 0;
    virtual int getDefaultResponseAveraging() = 0;
    virtual int getMagnitudeSmoothing() = 0;
    virtual int getPhaseSmoothing() = 0;

    /** "R:" and the server's active group (pair); empty when none. */
    virtual juce::String getCurrentGroup() = 0;
    virtual bool selectGroup (const juce::String& group) = 0;
    /** The server's groups (pairs), each with "R:" in front. */
    virtual juce::StringArray getGroups() = 0;
    virtual juce::StringArray getMeasurements (const juce::String& group) = 0;
    /** Banding kind of the group (pair); 0 on failure. */
    virtual int getGroupBanding (const juce::String& group) = 0;
    virtual juce::StringArray getWindows() = 0;
    virtual juce::String getWindow() = 0;
    virtual bool setWindow (const juce::String& window) = 0;

    virtual bool isGeneratorOn() = 0;
    virtual bool turnGeneratorOn() = 0;
    virtual bool turnGeneratorOff() = 0;
    virtual juce::String getGeneratorNoise() = 0;
    virtual float getGeneratorGain() = 0;
    virtual bool setGeneratorGain (float gain) = 0;

    /** Measurement kind: 0 spectrum, 1 transfer function, 2 averaged spectrum, 3 averaged
        transfer function; -1 when unknown. */
    virtual int getMeasurementKind (const juce::String& group, const juce::String& measurement) = 0;
    virtual juce::Colour getMeasurementColour (const juce::String& group, const juce::String& measurement) = 0;
    virtual float getCalibrationOffset (const juce::String& group, const juce::String& measurement) = 0;
    virtual int getAveraging (const juce::String& group, const juce::String& measurement) = 0;
    virtual bool isInverted (const juce::String& group, const juce::String& measurement) = 0;
    virtual bool isRunning (const juce::String& group, const juce::String& measurement) = 0;
    /** False only when the server answers that the measurement does not need the generator. */
    virtual bool requiresSignalGenerator (const juce::String& group, const juce::String& measurement) = 0;
    /** 1 started; 2 not sent; 3 the server's generator is off (result 106); 0 other failures. */
    virtual int startMeasurement (const juce::String& group, const juce::String& measurement) = 0;
    virtual bool stopMeasurement (const juce::String& group, const juce::String& measurement) = 0;
    virtual bool setDelayTracking (const juce::String& group, const juce::String& measurement, bool on) = 0;
    virtual bool isDelayTracking (const juce::String& group, const juce::String& measurement) = 0;
    /** Asks the server to find the measurement's delay now. */
    virtual bool findDelay (const juce::String& group, const juce::String& measurement) = 0;
    virtual float getDelay (const juce::String& group, const juce::String& measurement) = 0;
    virtual bool setDelay (const juce::String& group, const juce::String& measurement, float delay) = 0;
    virtual int getBitDepth (const juce::String& group, const juce::String& measurement) = 0;
    virtual int getSampleRate (const juce::String& group, const juce::String& measurement) = 0;
    virtual int getFftSize (const juce::String& group, const juce::String& measurement) = 0;
    virtual juce::String getInputDevice (const juce::String& group, const juce::String& measurement) = 0;
    virtual juce::String getMeasurementChannel (const juce::String& group, const juce::String& measurement) = 0;
    virtual juce::String getReferenceChannel (const juce::String& group, const juce::String& measurement) = 0;
    virtual int getMeasurementChannelIndex (const juce::String& group, const juce::String& measurement) = 0;
    virtual int getReferenceChannelIndex (const juce::String& group, const juce::String& measurement) = 0;
    virtual bool setSpectrumAveraging (int averagingKind) = 0;
    virtual bool setResponseAveraging (int averagingKind) = 0;
    virtual bool resetAverages (const juce::String& group, const juce::String& measurement) = 0;

    /** Lines for getData's fields (no request): each one complete line ending in "\n". */
    virtual juce::String magnitudeSmoothingField (int smoothingKind) = 0;
    virtual juce::String phaseSmoothingField (int smoothingKind) = 0;
    virtual juce::String bandingField (int bandingKind) = 0;

    /** Asks the server to capture the measurement as a stored trace (under the name when it is
        not empty) and takes the trace file's bytes and the server's trace id. */
    virtual bool captureTrace (const juce::String& group, const juce::String& measurement, const juce::String& name,
                               CapturedTraceFile& out) = 0;
    virtual bool renameTrace (const juce::String& traceId, const juce::String& name) = 0;
    virtual bool moveTrace (const juce::String& traceId, const juce::String& folder) = 0;
    /** The measurement's current data: arrays is a mask of the blocks wanted (bit 0
        frequencies, 1 levels, 2 phases, 3 coherences); fields is appended to the request. */
    virtual bool getData (const juce::String& group, const juce::String& measurement, const juce::String& fields,
                          int arrays, RemoteTraceData& out) = 0;

    virtual ~IApiConnection() = default;
};

/** A new unconnected connection the caller owns: kind 0 for a server of this program, 1 for the
    sibling edition's; null for any other kind. */
IApiConnection* createApiConnection (int kind);
