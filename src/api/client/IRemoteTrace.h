#pragma once

class IApiConnection;

/** A trace fed by a remote peer (a remote spectrum or transfer function): the connection
    through which a capture of it is named and filed on the peer too. */
class IRemoteTrace
{
public:
    virtual ~IRemoteTrace() = default;
    /** The peer's connection, or null once it is gone. */
    virtual IApiConnection* getConnection() = 0;
};
