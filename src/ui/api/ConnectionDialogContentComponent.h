#pragma once

#include "api/client/IApiConnection.h"
#include "ui/widgets/InputPrompt.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <memory>
#include <vector>

/** The content of the connect dialog (450 by 150): the servers found by discovery in the
    address list, or an address and port typed in, "Connect", and a red line saying what went
    wrong. Connect checks the server's API version and asks for its password when it wants
    one; on success the dialog closes with result 1 and the connection can be taken.

    It owns the dialog's connection until then, and deletes it (which stops discovery) with
    itself. While discovering it broadcasts every 2 s; answers come on the discovery thread
    and are queued for the message thread, so answers close together are all kept. Message
    thread only, but for serverFound. */
class ConnectionDialogContentComponent : public juce::Component,
                                         public IApiConnection::Listener,
                                         private juce::ComboBox::Listener,
                                         private juce::Button::Listener,
                                         private InputPrompt::Listener,
                                         private juce::MultiTimer,
                                         private juce::AsyncUpdater
{
public:
    /** One discovery answer. */
    struct ServerInfo
    {
        juce::String address, name;
        int port = 0;
    };

    ConnectionDialogContentComponent();
    ~ConnectionDialogContentComponent() override;

    /** Takes the connection to use (a connection held before is deleted). */
    void setConnection (std::unique_ptr<IApiConnection> connection);
    /** Hands the connection over; the content no longer has one. */
    std::unique_ptr<IApiConnection> takeConnection();
    /** The password the server accepted; empty when none was asked. */
    juce::String getPassword() const { return acceptedPassword; }

    /** Listens for answers and broadcasts now and every 2 s. */
    void startDiscovery();
    /** Stops broadcasting and listening. */
    void stopDiscovery();

    /** Lists a found server unless one with that address and port is listed already. */
    void addServer (const ServerInfo& info);
    const std::vector<ServerInfo>& getServers() const { return servers; }

    void serverFound (const juce::String& address, const juce::String& serverName, int port) override;

    static constexpr int broadcastIntervalMs = 2000;

private:
    void resized() override {}
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void promptFinished (InputPrompt& prompt) override;
    void timerCallback (int timerId) override;
    void handleAsyncUpdate() override;

    void connect();
    void askPassword();
    void showError (const juce::String& text);
    void close (int result);

    juce::Label addressLabel { "addressLabel", "Server IP Address:" };
    juce::ComboBox addressComboBox { "addressComboBox" };
    juce::Label portLabel { "portLabel", "Port Number:" };
    juce::TextEditor portTextEditor { "portTextEditor" };
    juce::Label errorLabel { "errorLabel", "unknown error" };
    juce::TextButton connectButton { "Connect" };

    juce::String acceptedPassword;
    std::vector<ServerInfo> servers;
    std::unique_ptr<IApiConnection> connection;

    enum TimerIds { broadcastTimer = 1, focusTimer };

    juce::CriticalSection pendingLock;
    std::deque<ServerInfo> pending;

    JUCE_DECLARE_NON_COPYABLE (ConnectionDialogContentComponent)
};
