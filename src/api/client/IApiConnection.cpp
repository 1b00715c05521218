/*
 * Picks the concrete connection class from a kind number, so callers need only the interface.
 */
#include "IApiConnection.h"

#include "api/client/ApiConnectionVantor.h"
#include "api/client/ApiConnectionVeyl.h"

IApiConnection* createApiConnection (int kind)
{
    switch (kind)
    {
        case 0:  return new ApiConnectionVantor();
        case 1:  return new ApiConnectionVeyl();
        default: return nullptr;
    }
}
