#pragma once

#include "api/ApiSocketConnection.h"

/** A client connection of the API server that can be given the server's password. */
class IApiClientDiscriminator : public ApiSocketConnection
{
public:
    using ApiSocketConnection::ApiSocketConnection;

    /** The server's password for this connection's request handlers; called once, before the
        connection's thread starts. */
    virtual void setPassword (const juce::String& password) = 0;
};
