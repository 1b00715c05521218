/*
 * Answers questions about a peer from its IPv4 text and keeps the server's port in an atomic
 * shared between threads. Text that is not a dotted IPv4 address, a host name included, fails the
 * parse and gets false. Beyond the loopback, the tests read the system's interface list afresh on
 * each call.
 */
#include "ApiNetwork.h"

#include <arpa/inet.h>
#include <atomic>
#include <ifaddrs.h>
#include <netinet/in.h>

namespace ApiNetwork
{
namespace
{
std::atomic<int> ownServerPort { 0 };

bool parseAddress (const juce::String& text, in_addr& out)
{
    return ::inet_pton (AF_INET, text.toRawUTF8(), &out) == 1;
}

/** True when one of this machine's IPv4 interfaces passes the test (its address, its mask). */
template <typename Test>
bool anyInterface (Test&& test)
{
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs (&interfaces) != 0)
        return false;

    bool found = false;
    for (auto* entry = interfaces; entry != nullptr && ! found; entry = entry->ifa_next)
    {
        // An interface can be listed without an address, so the null tests must come before the
        // family is read.
        if (entry->ifa_addr == nullptr || entry->ifa_netmask == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        found = test (reinterpret_cast<const sockaddr_in*> (entry->ifa_addr)->sin_addr.s_addr,
                      reinterpret_cast<const sockaddr_in*> (entry->ifa_netmask)->sin_addr.s_addr);
    }
    ::freeifaddrs (interfaces);
    return found;
}
}

bool isLoopbackAddress (const juce::String& address)
{
    in_addr parsed {};
    // The first octet is the top byte only in host order, hence ntohl before the shift.
    return parseAddress (address, parsed) && (ntohl (parsed.s_addr) >> 24) == 127;
}

bool isOnAttachedSubnet (const juce::String& address)
{
    in_addr peer {};
    if (! parseAddress (address, peer))
        return false;
    if (isLoopbackAddress (address))
        return true;
    return anyInterface ([&peer] (in_addr_t own, in_addr_t mask)
                         { return mask != 0 && (own & mask) == (peer.s_addr & mask); });
}

bool isOwnAddress (const juce::String& address)
{
    in_addr peer {};
    if (! parseAddress (address, peer))
        return false;
    return isLoopbackAddress (address)
        || anyInterface ([&peer] (in_addr_t own, in_addr_t) { return own == peer.s_addr; });
}

void setOwnServerPort (int port)
{
    ownServerPort = port;
}

int getOwnServerPort()
{
    return ownServerPort;
}
}
