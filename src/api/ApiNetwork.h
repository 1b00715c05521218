#pragma once

#include <juce_core/juce_core.h>

/** Which peers the API server lets in and answers, by their IPv4 address text. */
namespace ApiNetwork
{
/** True for 127.0.0.0/8. */
bool isLoopbackAddress (const juce::String& address);

/** True when the address lies in the subnet of one of this machine's IPv4 interfaces (the
    loopback included): a peer reachable without a router. */
bool isOnAttachedSubnet (const juce::String& address);
}
