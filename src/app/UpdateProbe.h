#pragma once

#include <juce_core/juce_core.h>

/** Asks the update server which version it publishes, on a thread of its own ("Update Probe").

    The update-information file is "http://<address>/downloads/VantorUpdateInfo.xml", where
    the address (host, optionally ":port") is the Updater "ServerAddress" setting. The probe
    reads the published version, the Windows installer's URL with its announced hash and
    signature, and builds the release-notes text; then it compares the published version with
    the running one (8.2.2.1) and tells its listener the outcome.

    The comparison looks only at the fields before the last field of the shorter version, so
    against 8.2.2.1 a published 8.2.2.9 or 8.2.3 is not newer and 8.2.3.0 is.

    Use: start() on the message thread; the listener is called once on the probe thread,
    unless stop() was called meanwhile. Read the getters after the listener was called and
    before the next start(). One request at a time; the file is read up to maxInfoBytes. */
class UpdateProbe : public juce::Thread
{
public:
    /** Called on the probe thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void newVersionAvailable() = 0;
        virtual void upToDate() = 0;
        virtual void updateServerUnreachable() = 0;
    };

    explicit UpdateProbe (Listener& listenerToTell);
    /** Stops the probe, abandoning a request in progress. */
    ~UpdateProbe() override;

    /** Clears the published version, installer URL and notes and starts the thread. */
    void start();

    /** Asks the thread to stop, abandons a request in progress (a blocked read returns) and
        waits up to timeoutMs (-1: until it ends); true when the thread has ended. */
    bool stop (int timeoutMs);

    void run() override;

    /** Reads the update information below the document's root; true when the product
        element, the Windows payload and at least one released version were found. */
    bool parseUpdateInfo (const juce::XmlElement* root);

    /** The published version ("currentVersion"); empty when absent. */
    juce::String getCurrentVersion() const { return currentVersion; }
    juce::String getPayloadUrl() const { return payloadUrl; }
    /** The installer's announced SHA-256 and the publisher's signature; empty when absent. */
    juce::String getPayloadHash() const { return payloadHash; }
    juce::String getPayloadSignature() const { return payloadSignature; }
    /** The installer's announced length in bytes (the payload's "size"); -1 when absent or
        not a plain decimal count. */
    juce::int64 getPayloadSize() const { return payloadSize; }
    juce::String getReleaseNotes() const { return releaseNotes; }
    /** The running program's version, "8.2.2.1". */
    juce::String getOwnVersion() const { return ownVersion; }

    /** The address of the update-information file from the current setting. */
    static juce::URL getUpdateInfoUrl();

    static inline const juce::String productName { "Vantor v8" };
    static inline const juce::String infoPath { "/downloads/VantorUpdateInfo.xml" };
    static constexpr int maxInfoBytes = 1 << 20;

private:
    /** The file's bytes; empty when the request failed, was abandoned or was too long. */
    juce::MemoryBlock fetchInfo();
    bool isNewer() const;

    Listener& listener;
    juce::String currentVersion;
    juce::String payloadUrl;
    juce::String payloadHash;
    juce::String payloadSignature;
    juce::int64 payloadSize = -1;
    juce::String releaseNotes;
    const juce::String ownVersion;

    // The request in progress, so that stop() can abandon it from the message thread.
    juce::CriticalSection streamLock;
    juce::WebInputStream* activeStream = nullptr;

    JUCE_DECLARE_NON_COPYABLE (UpdateProbe)
};
