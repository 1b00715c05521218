#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>

/** What the user wired to each of our JACK ports, kept across re-opens and runs.

    Ports are known by their short names ("in_1", "out_2"), so that the memory does not depend
    on the name the server gives our client. A peer is kept by its full name ("system:capture_1");
    a peer that is one of our own ports is kept as ":in_2", since our client's full name may
    differ in the next run. A port with an entry and no peers was unwired by the user and stays
    unwired; a port without an entry was never wired and gets the default wiring.

    Not thread-safe: the JACK session uses it on the message thread only. */
class JackConnectionMemory
{
public:
    /** The section of the configuration that holds the memory. */
    static inline const juce::String sectionTag { "JackConnections" };

    bool knows (const juce::String& port) const;

    /** The remembered peers of the port; empty when it has no entry or no peers. */
    juce::StringArray getPeers (const juce::String& port) const;

    /** Takes the port's connections as they are now. A remembered peer that is not a port at
        the moment (a client that has not started yet) stays remembered: only a peer that
        exists and is not connected was disconnected by the user. True when the entry changed. */
    bool update (const juce::String& port, const juce::StringArray& connectedPeers,
                 const std::function<bool (const juce::String&)>& peerExists);

    std::unique_ptr<juce::XmlElement> createXml() const;
    /** Replaces the memory with the section's entries; a missing section leaves it empty. */
    void restoreFrom (const juce::XmlElement* section);

private:
    std::map<juce::String, juce::StringArray> peersByPort;
};
