/*
 * Accepts API clients on a listening thread and keeps a list of their connections, with two
 * discovery responders running alongside. start() stops whatever runs, opens the port, saves the
 * settings and only then starts the thread and the responders. Stopping ends the listening thread
 * before the list is emptied, so no client can slip in afterwards. The list, the password, the
 * limits and the loopback test are shared between threads under one lock; connections are taken
 * off the list under it but destroyed outside it.
 */
#include "CAPIMgr.h"

#include "api/ApiClientDiscriminator.h"
#include "api/wire/ApiNetwork.h"
#include "api/ApiPasswordStore.h"
#include "api/wire/ApiWire.h"
#include "app/ConfigStore.h"

#include <fcntl.h>
#include <sys/socket.h>

namespace
{
const ConfigStore::Path sectionPath { "API" };

int portOrDefault (int port)
{
    return ApiWire::isValidPort (port) ? port : ApiWire::defaultServerPort;
}
}

CAPIMgr::CAPIMgr (IWindowController* controller)
    : juce::Thread ("API server"),
      windowController (controller),
      isLoopback (ApiNetwork::isLoopbackAddress)
{
}

CAPIMgr::~CAPIMgr()
{
    // The listening thread uses the members, so it must have ended before they are destroyed.
    shutdown();
}

ApiPasswordStore& CAPIMgr::getPasswordStore()
{
    // Made on first use, when a password is stored or read: the data folder need not exist
    // when the application is constructed, and an installation without a password has no keys.
    if (passwordStore == nullptr)
        passwordStore = std::make_unique<ApiPasswordStore> (ApiPasswordStore::getDefaultKeyFile());
    return *passwordStore;
}

void CAPIMgr::loadSettings()
{
    auto* store = ConfigStore::getInstance();
    int storedPort = ApiWire::defaultServerPort;
    store->getInt (sectionPath, "Port", storedPort, ApiWire::defaultServerPort);
    port = portOrDefault (storedPort);

    juce::String stored;
    store->getValue (sectionPath, "ApiPassword", stored, {});
    {
        const juce::ScopedLock sl (lock);
        password = stored.isEmpty() ? juce::String() : getPasswordStore().reveal (stored).trim();
    }

    store->getBool (sectionPath, "Enabled", enabled, false);
}

void CAPIMgr::saveSettings()
{
    // A port that isValidPort() refuses is replaced in the member too, so a save can change what
    // getPort() returns.
    port = portOrDefault (port);

    auto* store = ConfigStore::getInstance();
    // The section is rebuilt from nothing; if it cannot be created again, no setting is written.
    store->removePath (sectionPath);
    if (! store->createPath (sectionPath))
        return;

    store->setValue (sectionPath, "Port", juce::String (port));
    const auto current = getPassword();
    store->setValue (sectionPath, "ApiPassword", current.isEmpty() ? juce::String() : getPasswordStore().protect (current));
    store->setValue (sectionPath, "Enabled", enabled ? "1" : "0");
}

void CAPIMgr::loadSettingsAndStart()
{
    loadSettings();
    if (enabled)
        start();
}

bool CAPIMgr::start()
{
    // Also sets enabled to false and saves that; both are put right below.
    stop();

    if (ApiWire::isValidPort (port) && listener.createListener (port, {}))
    {
        // Non-blocking, so that a client that leaves between the wake-up and accept() cannot
        // keep the listening thread waiting.
        const int fd = listener.getRawSocketHandle();
        ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) | O_NONBLOCK);
        running = true;
    }

    // Set even when the port could not be opened, so the next loadSettingsAndStart() tries again.
    enabled = true;
    saveSettings();

    if (running)
    {
        ApiNetwork::setOwnServerPort (port);
        startThread();
        // The responders learn whether they may answer the network before they start, so their
        // first answer already follows the rule.
        const auto networkAllowed = getPassword().isNotEmpty();
        version2Responder.setNetworkAllowed (networkAllowed);
        version1Responder.setNetworkAllowed (networkAllowed);
        version2Responder.start (ApiWire::withPortOffset (ApiWire::discoveryPortVersion2), port, ApiWire::discoveryMagicVersion2);
        version1Responder.start (ApiWire::withPortOffset (ApiWire::discoveryPortVersion1), port, ApiWire::discoveryMagicVersion1);
    }
    return running;
}

void CAPIMgr::stop()
{
    // A deliberate stop is stored as disabled, whereas shutdown() keeps enabled and saves nothing,
    // so the server comes back at the next launch.
    stopServing (false);
    saveSettings();
}

void CAPIMgr::shutdown()
{
    stopServing (true);
}

void CAPIMgr::stopServing (bool keepEnabled)
{
    stopListening();
    if (! keepEnabled)
        enabled = false;
    if (running && ApiNetwork::getOwnServerPort() == port)
        ApiNetwork::setOwnServerPort (0);
    running = false;
    deleteConnections();
    version2Responder.stop();
    version1Responder.stop();
}

void CAPIMgr::stopListening()
{
    // The flag goes first, then the socket is shut down to wake the thread; failing that, the loop
    // sees the flag after its wait of at most 100 ms. The listener is closed only after the join,
    // because run() still uses it.
    signalThreadShouldExit();
    const int fd = listener.getRawSocketHandle();
    if (fd >= 0)
        ::shutdown (fd, SHUT_RDWR);
    waitForThreadToExit (-1);
    listener.close();
}

void CAPIMgr::deleteConnections()
{
    std::vector<std::unique_ptr<ApiClientDiscriminator>> closing;
    {
        const juce::ScopedLock sl (lock);
        // Swapped out so that the joins below do not hold the lock.
        closing.swap (connections);
    }

    // Every socket is closed first, so that the threads end together; then each is joined.
    for (auto& connection : closing)
        connection->disconnect();
    while (! closing.empty())
        closing.pop_back();
}

bool CAPIMgr::setPort (int newPort)
{
    if (newPort < 0 || newPort > 65535)
        return false;
    if (newPort == port)
        return true;

    // While the server runs, a new port means a full restart that drops every connection, and
    // false means it could not be opened. Otherwise only the member changes, and the next save
    // stores it.
    port = newPort;
    return running ? start() : true;
}

void CAPIMgr::setPassword (const juce::String& newPassword)
{
    {
        const juce::ScopedLock sl (lock);
        // A password of nothing but spaces becomes empty, which limits the API to this machine.
        // Connections already accepted are not told of the change.
        password = newPassword.trim();
    }
    saveSettings();

    const auto networkAllowed = getPassword().isNotEmpty();
    version2Responder.setNetworkAllowed (networkAllowed);
    version1Responder.setNetworkAllowed (networkAllowed);
}

juce::String CAPIMgr::getPassword()
{
    const juce::ScopedLock sl (lock);
    return password;
}

int CAPIMgr::getNumConnections()
{
    const juce::ScopedLock sl (lock);
    // Connections that have ended but still await release are left out, so they take no place
    // under maxConnections.
    return (int) std::count_if (connections.begin(), connections.end(),
                                [] (const auto& connection) { return connection->isServing(); });
}

void CAPIMgr::setConnectionLimits (ApiSocketConnection::Limits newLimits)
{
    const juce::ScopedLock sl (lock);
    limits = newLimits;
}

void CAPIMgr::setLoginLimits (ApiLoginGuard::Limits newLimits)
{
    loginGuard->setLimits (newLimits);
}

void CAPIMgr::setLoopbackTest (std::function<bool (const juce::String&)> test)
{
    const juce::ScopedLock sl (lock);
    isLoopback = test != nullptr ? std::move (test) : ApiNetwork::isLoopbackAddress;
}

void CAPIMgr::run()
{
    while (! threadShouldExit())
    {
        releaseFinishedConnections();
        // Zero is a timeout and a negative result an error; both lead back to the exit test and
        // the release of finished connections.
        if (listener.waitUntilReady (true, 100) <= 0)
            continue;

        if (std::unique_ptr<juce::StreamingSocket> client { listener.waitForNextConnection() })
            acceptClient (std::move (client));
    }
}

void CAPIMgr::acceptClient (std::unique_ptr<juce::StreamingSocket> client)
{
    juce::String currentPassword;
    ApiSocketConnection::Limits currentLimits;
    {
        const juce::ScopedLock sl (lock);
        // Without a password the API is this machine's alone: anybody else is closed at once.
        if (password.isEmpty() && ! isLoopback (client->getHostName()))
            return;
        currentPassword = password;
        currentLimits = limits;
    }

    // Only the listening thread adds connections, so the count cannot grow between this test and
    // the push_back() below. Returning destroys the socket and so closes it.
    if (getNumConnections() >= maxConnections)
        return;

    auto connection = std::make_unique<ApiClientDiscriminator> (std::move (client), currentLimits);
    if (! connection->createHandlers (windowController))
        return;
    connection->setPassword (currentPassword);
    connection->setLoginGuard (loginGuard);
    // Comes last, because handlers, password and login guard must be in place before the client is
    // served.
    connection->startServing();

    const juce::ScopedLock sl (lock);
    connections.push_back (std::move (connection));
}

void CAPIMgr::releaseFinishedConnections()
{
    // Taken out under the lock, deleted outside it; their threads have ended already.
    std::vector<std::unique_ptr<ApiClientDiscriminator>> finished;
    {
        const juce::ScopedLock sl (lock);
        for (auto it = connections.begin(); it != connections.end();)
        {
            if (! (*it)->isServing())
            {
                finished.push_back (std::move (*it));
                // erase() returns the next element, so the iterator is advanced by hand only in
                // the other branch.
                it = connections.erase (it);
            }
            else
                ++it;
        }
    }
}
