#pragma once

#include "api/ApiLoginGuard.h"
#include "api/IAPIClient.h"

#include <memory>

/** The part of a request handler shared by both API versions: the password and this
    connection's login, and the requests served the same way by both (state, login, computer
    name, resetting averages, default averaging and smoothing).

    The password travels in clear text, as peers speak so; it is compared in constant time,
    and logins are paced by the server's ApiLoginGuard, over all connections from the peer's
    address: a wrong login is answered only after a pause, and once the address has used up
    its wrong logins the connection is closed. The password is never logged. */
class APIClient : public IAPIClient
{
public:
    APIClient();

    /** Stores the password trimmed (logins are compared with the trimmed "Data" value). */
    void setPassword (const juce::String& newPassword) override;
    void setLoginGuard (std::shared_ptr<ApiLoginGuard> guard, const juce::String& peerAddress) override;
    bool wantsConnectionClosed() const override { return refused; }
    bool awaitsLogin() const override { return hasPassword() && ! loggedIn; }

    /** Request 3: "State" "1" when the server has a password, "0" when not; result 0. */
    virtual int getState (juce::StringPairArray& reply);
    /** Request 4: logs this connection in when "Data" equals the password exactly (letter case
        counts); 0, else 103 after the guard's pause (at once, with the connection closing,
        when the address is refused). Without a password every login is 103. */
    virtual int getData (const juce::StringPairArray& request);

    bool isLoggedIn() const noexcept { return loggedIn; }
    bool hasPassword() const { return password.isNotEmpty(); }

protected:
    /** Request 10: "Name" = the computer's network name; result 0. */
    int getComputerName (juce::StringPairArray& reply);
    /** Request 301: resets the averages of every measurement; 0 when one was reset, else 103. */
    int resetAllAverages();
    /** Requests 302 / 303: "Avg" = the code of the default spectrum / transfer-function
        averaging; 1 when it has no code. */
    int getDefaultAveragingCode (bool spectrum, juce::StringPairArray& reply);
    /** Requests 320 / 321: "SmoothMag" / "SmoothPhs" = the code of the default magnitude /
        phase smoothing; 1 and no key when there is none. */
    int getDefaultSmoothingCode (bool magnitude, juce::StringPairArray& reply);

    /** Request 601: the stored trace "TraceId" takes the plain name "Name". With a file, the
        trace is written beside it under the name (name-1, name-2, ... when taken) and the old
        file deleted; 103, nothing changed, for a missing, equal or unusable name, an unknown
        trace or a failed write. */
    int renameStoredTrace (const juce::StringPairArray& request);
    /** Request 602: the stored trace's file moves into the plain-named sub-folder "Folder" of
        its folder (made when missing; a taken file name gets -1, -2, ...); 103, nothing
        changed, for a missing or unusable folder name, a trace without a file, a file already
        in a folder of that name, or a failed write. */
    int moveStoredTrace (const juce::StringPairArray& request);

private:
    juce::String password;
    bool loggedIn = false;
    bool refused = false;
    std::shared_ptr<ApiLoginGuard> loginGuard;
    juce::String address;
};
