/*
 * Converts tab names between the data manager's form and the lists' form: for a remote tab "R:Mix"
 * becomes "Mix" and back again. Without a data manager a tab counts as local.
 */
#include "ui/controlbar/panels/TabListNames.h"

#include "data/CDataMgr.h"

namespace TabListNames
{
bool isRemoteTab (const juce::Uuid& tabId)
{
    auto* manager = CDataMgr::getInstanceIfExists();
    if (manager == nullptr)
        return false;
    // Held until the return, because the group pointer is used after the lookup.
    const juce::ScopedLock sl (manager->getLock());
    auto* group = manager->findGroupByUuid (tabId.toString());
    return group != nullptr && group->isRemote();
}

juce::String shownName (const juce::Uuid& tabId, const juce::String& name)
{
    return name.startsWith (remotePrefix) && isRemoteTab (tabId) ? name.substring (remotePrefix.length()) : name;
}

juce::String managerName (const juce::Uuid& tabId, const juce::String& shown)
{
    return (isRemoteTab (tabId) ? remotePrefix : juce::String()) + shown;
}
}
