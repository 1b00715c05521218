#pragma once

#include "api/ApiLoginGuard.h"
#include "api/ApiSocketConnection.h"
#include "api/CAPIPing.h"
#include "api/IAPIMgr.h"

#include <functional>
#include <memory>
#include <vector>

class ApiClientDiscriminator;
class ApiPasswordStore;
class IWindowController;

/** The application's remote-control API server.

    It listens on its TCP port ("Port", 26000 by default) on every interface, serves each
    client on a connection of its own (ApiClientDiscriminator), and runs two discovery
    responders (API version 2 on UDP 25052, version 1 on 25000; both moved by the test offset,
    ApiWire::portOffset).

    Who may connect: while no password is set, only clients on this machine (the loopback);
    others are closed at once, before anything is read, and the responders answer only the
    loopback. With a password every address may connect and must log in; the password travels
    in clear text, as the protocol's peers speak it. At most 128 clients are served at once;
    clients that have gone are released by the listening thread, and so are clients that have
    not sent a whole frame (and, with a password, logged in) within 30 s of connecting. Logins
    are paced per peer address and over all of them (ApiLoginGuard).

    Settings, in the configuration section "API": "Port", "ApiPassword" (never in plain text,
    see ApiPasswordStore) and "Enabled" ("1"/"0"). */
class CAPIMgr : public IAPIMgr, private juce::Thread
{
public:
    static constexpr int maxConnections = 128;

    /** Nothing is read or started here; the window controller (not owned, may be null) is
        handed to every connection's request handlers. */
    explicit CAPIMgr (IWindowController* windowController);
    ~CAPIMgr() override;

    void shutdown() override;
    void loadSettingsAndStart() override;
    bool start() override;
    void stop() override;
    bool isEnabled() override { return enabled; }
    bool isRunning() override { return running; }
    int getPort() override { return port; }
    bool setPort (int newPort) override;
    void setPassword (const juce::String& newPassword) override;
    juce::String getPassword() override;
    int getNumConnections() override;

    /** port, password and enabled from the settings; nothing is started. */
    void loadSettings();
    /** Rewrites the "API" section from the members (keys it does not know are lost). */
    void saveSettings();

    /** Time limits of the connections made from now on (tests shorten them). */
    void setConnectionLimits (ApiSocketConnection::Limits limits);
    /** Pacing of the logins checked from now on (tests shorten it). */
    void setLoginLimits (ApiLoginGuard::Limits limits);
    /** How a peer address is recognised as this machine's own; tests use it to make a
        loopback client count as one from the network. */
    void setLoopbackTest (std::function<bool (const juce::String& address)> test);

private:
    void run() override;
    void acceptClient (std::unique_ptr<juce::StreamingSocket> client);
    void releaseFinishedConnections();
    void stopListening();
    void deleteConnections();
    void stopServing (bool keepEnabled);
    ApiPasswordStore& getPasswordStore();

    IWindowController* const windowController;
    int port = 26000;
    bool enabled = false;
    bool running = false;

    juce::CriticalSection lock;  // password, limits, loopback test and the connection list
    juce::String password;
    ApiSocketConnection::Limits limits;
    std::function<bool (const juce::String&)> isLoopback;
    // Shared with the connections' handlers, which may outlive a restart of the server.
    const std::shared_ptr<ApiLoginGuard> loginGuard = std::make_shared<ApiLoginGuard>();
    std::vector<std::unique_ptr<ApiClientDiscriminator>> connections;

    juce::StreamingSocket listener;
    CAPIPing version1Responder, version2Responder;
    std::unique_ptr<ApiPasswordStore> passwordStore;
};
