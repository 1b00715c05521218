#pragma once

#include <juce_core/juce_core.h>

/** How the panels' tab lists name a tab: a tab fed by a peer's server carries "R:" in the data
    manager and shows without it; a local tab the user named "R:x" stays "R:x". */
namespace TabListNames
{
inline const juce::String remotePrefix { "R:" };

/** Whether the data manager's tab of that id is fed by a peer's server. */
bool isRemoteTab (const juce::Uuid& tabId);

/** The name a list shows for the tab of that id and data-manager name. */
juce::String shownName (const juce::Uuid& tabId, const juce::String& name);

/** The data manager's name for the tab of that id shown under that name. */
juce::String managerName (const juce::Uuid& tabId, const juce::String& shown);
}
