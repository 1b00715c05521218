#pragma once

#include "api/client/IApiConnection.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** What both server kinds' connections share: the socket and its framing, one request and its
    reply at a time under a re-entrant lock, the lost flag, the liveness request, discovery, and
    the requests both kinds answer alike. ApiConnectionVantor and ApiConnectionVeyl add the
    requests that differ.

    Every exchange waits at most 3 s for the whole reply (replies up to 64 MiB). A reply that
    does not come, or a stream that cannot be read on, marks the connection lost when a listener
    is registered (listeners hear connectionLost, and no request is sent again); with no
    listener the socket is closed instead, so that a late reply is never taken as the answer
    to the next request. */
class ApiConnection : public IApiConnection
{
public:
    class BroadcastListener;

    ~ApiConnection() override;

    void addListener (Listener* listener) override;
    void removeListener (Listener* listener) override;
    void setApiVersion (int version) override;
    bool broadcastDiscovery() override;
    void stopDiscovery() override;

    bool connect (const juce::String& host, int port) override;
    bool isConnected() override;
    void disconnect() override;
    juce::String getHostName() override;

    juce::String getServerName() override;
    juce::Array<int> getApiVersions() override;
    bool supportsApiVersion() override;
    bool isPasswordRequired() override;
    bool login (const juce::String& password) override;
    bool ping() override;

    int getDefaultSpectrumAveraging() override;
    int getDefaultResponseAveraging() override;
    int getMagnitudeSmoothing() override;
    int getPhaseSmoothing() override;

    juce::StringArray getWindows() override;
    juce::String getWindow() override;
    bool setWindow (const juce::String& window) override;

    bool isGeneratorOn() override;
    bool turnGeneratorOn() override;
    bool turnGeneratorOff() override;
    juce::String getGeneratorNoise() override;
    float getGeneratorGain() override;
    bool setGeneratorGain (float gain) override;

    bool requiresSignalGenerator (const juce::String& group, const juce::String& measurement) override;
    bool resetAverages (const juce::String& group, const juce::String& measurement) override;
    bool setDelay (const juce::String& group, const juce::String& measurement, float delay) override;
    bool findDelay (const juce::String& group, const juce::String& measurement) override;
    bool setDelayTracking (const juce::String& group, const juce::String& measurement, bool on) override;
    juce::Colour getMeasurementColour (const juce::String& group, const juce::String& measurement) override;
    float getCalibrationOffset (const juce::String& group, const juce::String& measurement) override;
    bool isInverted (const juce::String& group, const juce::String& measurement) override;
    bool isRunning (const juce::String& group, const juce::String& measurement) override;
    bool isDelayTracking (const juce::String& group, const juce::String& measurement) override;
    float getDelay (const juce::String& group, const juce::String& measurement) override;
    juce::String getInputDevice (const juce::String& group, const juce::String& measurement) override;
    int getBitDepth (const juce::String& group, const juce::String& measurement) override;
    int getSampleRate (const juce::String& group, const juce::String& measurement) override;
    int getFftSize (const juce::String& group, const juce::String& measurement) override;
    bool renameTrace (const juce::String& traceId, const juce::String& name) override;
    bool moveTrace (const juce::String& traceId, const juce::String& folder) override;

    juce::String magnitudeSmoothingField (int smoothingKind) override;
    juce::String phaseSmoothingField (int smoothingKind) override;
    juce::String bandingField (int bandingKind) override;

    /** Whether a reply did not come: the connection then refuses every request. */
    bool isLost() const { return lost; }

    /** The clock (milliseconds, monotonic) that times the 5 s in which discovery answers are
        taken; tests move it. */
    void setDiscoveryClock (std::function<juce::uint32()> clock);

    /** One leading "R:" removed; other names unchanged. */
    static juce::String stripRemotePrefix (const juce::String& name);

protected:
    /** The kind's constants: the factory kind, the frame magic and the discovery magics of API
        versions 2 (the default) and 1. */
    ApiConnection (int kind, juce::uint32 frameMagic, juce::uint32 discoveryMagicVersion2, juce::uint32 discoveryMagicVersion1);

    /** A request's outcome: whether it was sent, the reply's result code (1 when unreadable)
        and its pairs. */
    struct Reply
    {
        bool sent = false;
        int result = 1;
        juce::StringPairArray pairs { true };

        bool succeeded() const { return sent && result == 0; }
        juce::String operator[] (const char* key) const { return pairs[key]; }
    };

    /** Sends the request and reads its reply (with its float blocks into data when given),
        holding the lock throughout. */
    Reply request (int code, const juce::String& payload, RemoteTraceData* data = nullptr);
    /** As request, for a capture reply: the file's bytes and the trace id into out. */
    Reply requestWithFile (int code, const juce::String& payload, CapturedTraceFile& out);

    /** Request 202 for a measurement of a group, by the own kind's keys. */
    Reply queryMeasurement (const juce::String& group, const juce::String& measurement);
    /** The kind's request 202 for one measurement's settings: queryMeasurement for the own
        kind; the sibling kind asks by pair member. */
    virtual Reply queryMember (const juce::String& group, const juce::String& measurement);

    /** One frame of the request; false (nothing written) when not connected or lost. */
    bool sendRequest (int code, const juce::String& payload);
    /** The reply's result code; 1 when it could not be read. */
    int readReply (juce::StringPairArray* pairs, RemoteTraceData* data);
    bool readReplyWithFile (juce::StringPairArray* pairs, CapturedTraceFile& out);

    /** The items of a list value that are not empty, each with the remote prefix "R:". */
    static juce::StringArray remoteNames (const juce::String& listValue);
    /** Payload lines joined by line feeds. */
    static juce::String lines (std::initializer_list<juce::String> payloadLines);
    /** "Group:" and "Meas:" lines. */
    static juce::String groupAndMeasurement (const juce::String& group, const juce::String& measurement);
    /** A float as the wire writes it: general notation, six significant digits, a dot. */
    static juce::String formatFloat (float value);
    static int readInt (const juce::String& value);
    static float readFloat (const juce::String& value);

    /** Request 300 with the kind's "Type" word for a spectrum or a transfer function. */
    bool setAveraging (int typeWord, int averagingKind);
    /** startMeasurement's answer: 1 started, 2 not sent, 3 the server's generator is off (106),
        0 any other failure. */
    static int startOutcome (const Reply& reply);
    /** The request's "Data:" line with the mask's low four bits, then the caller's fields. */
    static juce::String dataLines (int arrays, const juce::String& fields);
    /** A "Name:" line when the name is not empty, else nothing. */
    static juce::String nameLine (const juce::String& name);

    juce::CriticalSection lock;  // re-entrant: one exchange at a time, member queries nest

private:
    /** One integer key of queryMeasurement's reply; 0 on failure. */
    int queryMeasurementInt (const juce::String& group, const juce::String& measurement, const char* key);
    /** A reply that did not come or a stream out of step: lost with listeners, else closed. */
    void exchangeFailed();
    std::vector<Listener*> getListeners() const;
    bool sendFrame (const juce::MemoryBlock& frame);

    const int kind;
    const juce::uint32 frameMagic;
    const juce::uint32 discoveryMagics[2];  // API version 1, version 2

    juce::CriticalSection listenerLock;
    std::vector<Listener*> listeners;

    int apiVersion = 2;
    juce::uint32 discoveryMagic;
    int discoveryPort;

    std::unique_ptr<BroadcastListener> broadcastListener;
    std::function<juce::uint32()> discoveryClock;

    juce::StreamingSocket socket;
    juce::String hostName;
    std::atomic<bool> lost { false };
};
