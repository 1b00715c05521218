#pragma once

#include "api/ApiConnectionWorker.h"
#include "api/client/ApiSignalGeneratorModel.h"

#include <functional>
#include <memory>

/** What the client window shows of one connected server, for as long as the connection is
    the current one: a remote tab ("R:" names) in the window "Client Window" for each of the
    server's groups, a remote-fed measurement for each of their measurements, the server's
    generator as a model for the window's generator controls, and the worker that keeps them
    fresh. The server's current group is activated.

    Made on the message thread with a connected connection, which it shares with the client
    window bound to it (getSharedConnection); one at a time (end the one before first: the
    remote tabs are the session's). When the connection is lost, the lost callback gets its
    host text on the message thread (to find the server again). Deleting it removes the remote
    tabs and stops the worker. */
class ClientSession : private IApiConnection::Listener
{
public:
    static constexpr const char* clientWindowName = "Client Window";

    /** The global generator model is not owned and must outlive the session. */
    ClientSession (std::unique_ptr<IApiConnection> connection, ISignalGeneratorModel& globalGeneratorModel,
                   std::function<void (const juce::String& host)> onLost);
    ~ClientSession() override;

    IApiConnection& getConnection() { return *connection; }
    /** For the client window, which is bound to the server while it shows the session's tabs. */
    std::shared_ptr<IApiConnection> getSharedConnection() const { return connection; }
    ISignalGeneratorModel& getGeneratorModel() { return *generatorModel; }

    /** Deletes every remote tab of the data manager (those of an earlier session included). */
    static void removeRemoteTabs();

private:
    void connectionLost() override;

    std::shared_ptr<IApiConnection> connection;
    std::unique_ptr<ApiConnectionWorker> worker;
    std::unique_ptr<ApiSignalGeneratorModel> generatorModel;
    std::function<void (const juce::String&)> lostCallback;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (ClientSession)
};
