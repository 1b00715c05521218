#pragma once

#include <juce_core/juce_core.h>

/** Which peers the API server lets in and answers, and which discovery answers are this
    program's own, by their IPv4 address text. */
namespace ApiNetwork
{
/** True for 127.0.0.0/8. */
bool isLoopbackAddress (const juce::String& address);

/** True when the address lies in the subnet of one of this machine's IPv4 interfaces (the
    loopback included): a peer reachable without a router. */
bool isOnAttachedSubnet (const juce::String& address);

/** True for the loopback and for every IPv4 address of this machine's interfaces. */
bool isOwnAddress (const juce::String& address);

/** The TCP port this program's API server listens on, 0 while it does not; set by the server,
    read by discovery to leave out the program's own answer. Any thread. */
void setOwnServerPort (int port);
int getOwnServerPort();
}
