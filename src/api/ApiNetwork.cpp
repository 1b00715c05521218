/*
 * Classifies IPv4 address text by its numeric value: loopback by the first octet, attached by
 * comparing network parts with the machine's interfaces. Text that inet_pton rejects, host names
 * included, counts as neither.
 */
#include "ApiNetwork.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

namespace ApiNetwork
{
namespace
{
bool parseAddress (const juce::String& text, in_addr& out)
{
    return ::inet_pton (AF_INET, text.toRawUTF8(), &out) == 1;
}
}

bool isLoopbackAddress (const juce::String& address)
{
    in_addr parsed {};
    return parseAddress (address, parsed) && (ntohl (parsed.s_addr) >> 24) == 127;
}

bool isOnAttachedSubnet (const juce::String& address)
{
    in_addr peer {};
    if (! parseAddress (address, peer))
        return false;
    if (isLoopbackAddress (address))
        return true;

    ifaddrs* interfaces = nullptr;
    if (::getifaddrs (&interfaces) != 0)
        return false;

    bool attached = false;
    for (auto* entry = interfaces; entry != nullptr && ! attached; entry = entry->ifa_next)
    {
        if (entry->ifa_addr == nullptr || entry->ifa_netmask == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        const auto own = reinterpret_cast<const sockaddr_in*> (entry->ifa_addr)->sin_addr.s_addr;
        const auto mask = reinterpret_cast<const sockaddr_in*> (entry->ifa_netmask)->sin_addr.s_addr;
        // Both sides are in network byte order, so they compare without conversion. With a 24-bit
        // mask, hosts 7 and 200 of one network match; a zero mask would match every peer.
        attached = mask != 0 && (own & mask) == (peer.s_addr & mask);
    }
    ::freeifaddrs (interfaces);
    return attached;
}
}
