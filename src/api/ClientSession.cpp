#include "ClientSession.h"

#include "api/MeasurementRemote.h"
#include "data/CDataMgr.h"
#include "data/MeasurementGroup.h"

#include <juce_events/juce_events.h>

ClientSession::ClientSession (std::unique_ptr<IApiConnection> connectionToOwn, ISignalGeneratorModel& globalGeneratorModel,
                              std::function<void (const juce::String&)> onLost)
    : connection (std::move (connectionToOwn)),
      worker (std::make_unique<ApiConnectionWorker> (*connection)),
      generatorModel (ApiSignalGeneratorModel::create (*connection, globalGeneratorModel)),
      lostCallback (std::move (onLost))
{
    // Listened to from the first request: one that goes unanswered while the tabs are made
    // (a server still starting) reports the loss, so that the server is looked for again,
    // instead of leaving a session without tabs on a closed connection.
    connection->addListener (this);
    removeRemoteTabs();
    auto* manager = CDataMgr::getInstance();
    for (const auto& group : connection->getGroups())
    {
        auto* tab = manager->createGroup (clientWindowName, group, {});
        if (tab == nullptr)
            continue;
        tab->setRemote (true);
        for (const auto& name : connection->getMeasurements (group))
            manager->createRemoteMeasurement (group, std::make_unique<MeasurementRemote> (
                connection.get(), worker.get(), group, connection->getMeasurementKind (group, name), name));
    }
    const auto current = connection->getCurrentGroup();
    if (current.isNotEmpty())
        manager->activateGroup (current);
}

ClientSession::~ClientSession()
{
    *alive = false;
    connection->removeListener (this);
    removeRemoteTabs();
    generatorModel.reset();
    worker.reset();
}

void ClientSession::removeRemoteTabs()
{
    auto* manager = CDataMgr::getInstanceIfExists();
    if (manager == nullptr)
        return;
    juce::StringArray remote;
    for (const auto& name : manager->getGroupNames())
        if (const auto* group = manager->findGroupByName (name); group != nullptr && group->isRemote())
            remote.add (name);
    for (int i = remote.size(); --i >= 0;)
        manager->deleteGroup (remote[i]);
}

// On the thread whose request failed (the worker's, mostly), with the connection's lock held.
void ClientSession::connectionLost()
{
    const auto host = connection->getHostName();
    juce::MessageManager::callAsync ([this, host, stillAlive = alive]
    {
        if (*stillAlive && lostCallback)
            lostCallback (host);
    });
}
