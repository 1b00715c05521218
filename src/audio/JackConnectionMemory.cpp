/*
 * Maps each port name to a list of peer names, merges live connections into that map and converts
 * it to and from XML. What createXml writes, restoreFrom reads back through the same tags. An
 * entry with an empty list differs from no entry: knows tells them apart, getPeers does not.
 */
#include "audio/JackConnectionMemory.h"

namespace
{
const juce::String portTag { "Port" };
const juce::String peerTag { "Peer" };
const juce::String nameAttribute { "name" };
}

bool JackConnectionMemory::knows (const juce::String& port) const
{
    return peersByPort.count (port) != 0;
}

juce::StringArray JackConnectionMemory::getPeers (const juce::String& port) const
{
    const auto found = peersByPort.find (port);
    return found != peersByPort.end() ? found->second : juce::StringArray();
}

bool JackConnectionMemory::update (const juce::String& port, const juce::StringArray& connectedPeers,
                                   const std::function<bool (const juce::String&)>& peerExists)
{
    // With A and B remembered and only A connected, B is kept if peerExists denies it and dropped
    // otherwise.
    auto peers = connectedPeers;
    for (const auto& remembered : getPeers (port))
        if (! peers.contains (remembered) && ! peerExists (remembered))
            peers.add (remembered);

    // A first update without peers still stores an entry and returns true. The comparison is
    // order-sensitive, so reordered peers count as a change.
    const auto found = peersByPort.find (port);
    if (found != peersByPort.end() && found->second == peers)
        return false;
    peersByPort[port] = peers;
    return true;
}

std::unique_ptr<juce::XmlElement> JackConnectionMemory::createXml() const
{
    auto section = std::make_unique<juce::XmlElement> (sectionTag);
    for (const auto& [port, peers] : peersByPort)
    {
        auto* portElement = section->createNewChildElement (portTag);
        portElement->setAttribute (nameAttribute, port);
        for (const auto& peer : peers)
            portElement->createNewChildElement (peerTag)->addTextElement (peer);
    }
    return section;
}

void JackConnectionMemory::restoreFrom (const juce::XmlElement* section)
{
    peersByPort.clear();
    if (section == nullptr)
        return;

    for (auto* portElement : section->getChildWithTagNameIterator (portTag))
    {
        const auto port = portElement->getStringAttribute (nameAttribute);
        if (port.isEmpty())
            continue;
        // Creates the entry before any peer is read, so a port without peers stays known.
        auto& peers = peersByPort[port];
        for (auto* peerElement : portElement->getChildWithTagNameIterator (peerTag))
            if (const auto peer = peerElement->getAllSubText().trim(); peer.isNotEmpty())
                peers.addIfNotAlreadyThere (peer);
    }
}
