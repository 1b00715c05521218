#include "APIClient.h"

#include "api/ApiKindCodes.h"
#include "api/ApiRequestValues.h"
#include "api/wire/ApiWire.h"
#include "data/CDataMgr.h"

namespace
{
/** Equal bytes, in a time that depends only on the lengths, not on where they first differ. */
bool equalInConstantTime (const juce::String& a, const juce::String& b)
{
    const auto* x = a.toRawUTF8();
    const auto* y = b.toRawUTF8();
    const auto lengthX = a.getNumBytesAsUTF8();
    const auto lengthY = b.getNumBytesAsUTF8();
    const auto longest = std::max (lengthX, lengthY);

    unsigned difference = lengthX == lengthY ? 0u : 1u;
    for (size_t i = 0; i < longest; ++i)
    {
        const auto cx = i < lengthX ? (juce::uint8) x[i] : 0u;
        const auto cy = i < lengthY ? (juce::uint8) y[i] : 0u;
        difference |= cx ^ cy;
    }
    return difference == 0;
}
}

// A handler on its own (no server) paces its own logins.
APIClient::APIClient() : loginGuard (std::make_shared<ApiLoginGuard>())
{
}

void APIClient::setPassword (const juce::String& newPassword)
{
    password = newPassword.trim();
}

void APIClient::setLoginGuard (std::shared_ptr<ApiLoginGuard> guard, const juce::String& peerAddress)
{
    if (guard != nullptr)
        loginGuard = std::move (guard);
    address = peerAddress;
}

int APIClient::getState (juce::StringPairArray& reply)
{
    reply.set ("State", password.isNotEmpty() ? "1" : "0");
    return ApiWire::success;
}

int APIClient::getData (const juce::StringPairArray& request)
{
    juce::String offered;
    const bool hasOffer = getRequestValue (request, "Data", offered);
    if (loginGuard->tryLogin (address, [&] { return hasOffer && password.isNotEmpty() && equalInConstantTime (offered, password); }))
    {
        loggedIn = true;
        return ApiWire::success;
    }
    refused = loginGuard->isRefused (address);
    return ApiWire::badRequest;
}

int APIClient::getComputerName (juce::StringPairArray& reply)
{
    reply.set ("Name", juce::SystemStats::getComputerName());
    return ApiWire::success;
}

int APIClient::resetAllAverages()
{
    return CDataMgr::getInstance()->resetAverages ("AllSessions") ? ApiWire::success : ApiWire::badRequest;
}

int APIClient::getDefaultAveragingCode (bool spectrum, juce::StringPairArray& reply)
{
    const auto kind = CDataMgr::getInstance()->getDefaultAveraging (spectrum);
    if (kind > 18)
        return ApiWire::notServed;
    reply.set ("Avg", juce::String (averagingKindCode (kind)));
    return ApiWire::success;
}

int APIClient::getDefaultSmoothingCode (bool magnitude, juce::StringPairArray& reply)
{
    const auto code = smoothingKindCode (CDataMgr::getInstance()->getDefaultSmoothing (magnitude));
    if (code < 0)
        return ApiWire::notServed;
    reply.set (magnitude ? "SmoothMag" : "SmoothPhs", juce::String (code));
    return ApiWire::success;
}
