/*
 * Takes ownership of the connections an agent or controller hands over and stores them in arrival
 * order for tests to count and inspect.
 */
#pragma once

#include "ui/api/IConnectionController.h"

#include <memory>
#include <vector>

namespace vantor::test
{
/** Keeps every connection handed over to the application. */
class HandedConnections : public IConnectionController::Listener
{
public:
    void connectionEstablished (std::unique_ptr<IApiConnection> connection) override
    {
        connections.push_back (std::move (connection));
    }
    std::vector<std::unique_ptr<IApiConnection>> connections;
};
}
