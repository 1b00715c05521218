#pragma once

#include "api/client/IApiConnection.h"

#include <memory>

/** Makes the application a client of a remote server: shows the connect dialog and, once a
    connection was lost, finds the same server again. Ready connections go to the listener.
    Message thread only. */
class IConnectionController
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A connected connection whose password (when one was asked) was accepted and whose
            window (after a selection) was set. The listener owns it from now on. On the
            message thread. */
        virtual void connectionEstablished (std::unique_ptr<IApiConnection> connection) = 0;
    };

    virtual ~IConnectionController() = default;
    /** Runs the connect dialog asynchronously; returns at once. */
    virtual void showConnectDialog() = 0;
    /** Looks for the server of that host text by discovery until it is back, then hands a
        new connection over, logged in and on the same window. */
    virtual void startReconnecting (const juce::String& host) = 0;
    /** Gives up looking, dropping an unfinished connection. */
    virtual void stopReconnecting() = 0;
};
