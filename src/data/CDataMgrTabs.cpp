// CDataMgr: the tabs (measurement groups) in tab order, and the operations on that list.

#include "data/CDataMgr.h"

#include "app/CChangeMsg.h"
#include "app/ChangeMessageHub.h"
#include "data/SettingCopies.h"

namespace
{
// makeCopyName both appends this text and searches for it, so after a change here, tabs already
// named with the old suffix would no longer be cut back to their base name.
const juce::String copySuffix { " - copy" };

/** {"Groups": event, "ChangeSource": source} and, when given, one more key. */
void sendGroupsMessage (const juce::String& event, const juce::String& source,
                        const juce::String& extraKey = {}, const juce::String& extraValue = {})
{
    CChangeMsg message (CChangeMsg::kindMeasurement);
    message.setValue (ChangeKeys::groups, event);
    message.setValue (ChangeKeys::changeSource, source);
    if (extraKey.isNotEmpty())
        message.setValue (extraKey, extraValue);
    ChangeMessageHub::getInstance()->sendChangeMessage (message);
}
}

//==============================================================================
juce::StringArray CDataMgr::getGroupNames() const
{
    const juce::ScopedLock sl (lock);
    juce::StringArray names;
    for (const auto& group : groups)
        names.add (group->getName());
    return names;
}

juce::Array<int> CDataMgr::getGroupNumbers() const
{
    const juce::ScopedLock sl (lock);
    juce::Array<int> numbers;
    for (const auto& group : groups)
        numbers.add (group->getRunningNumber());
    return numbers;
}

// Tabs set apart are left out, so a position in this list need not be the position in groups.
juce::StringArray CDataMgr::getVisibleGroupNames() const
{
    const juce::ScopedLock sl (lock);
    juce::StringArray names;
    for (const auto& group : groups)
        if (! group->isApart())
            names.add (group->getName());
    return names;
}

int CDataMgr::getVisibleGroupCount() const
{
    return getVisibleGroupNames().size();
}

// Matching ignores case, so "mic" finds "Mic". An empty name means the first tab, or null when
// there are no tabs; findGroup is the variant in which an empty name finds nothing. The tab stays
// owned by groups, so the pointer is good only until that tab is deleted.
MeasurementGroup* CDataMgr::findGroupByName (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);
    if (name.isEmpty())
        return groups.empty() ? nullptr : groups.front().get();
    for (const auto& group : groups)
        if (group->getName().equalsIgnoreCase (name))
            return group.get();
    return nullptr;
}

MeasurementGroup* CDataMgr::findGroup (const juce::String& name) const
{
    return name.isEmpty() ? nullptr : findGroupByName (name);
}

bool CDataMgr::hasGroup (const juce::String& name) const
{
    return findGroup (name) != nullptr;
}

// A name of nothing but blanks is refused, and so is one that differs from an existing tab's only
// in case, because hasGroup ignores case.
bool CDataMgr::isGroupNameFree (const juce::String& name) const
{
    return name.trim().isNotEmpty() && ! hasGroup (name);
}

MeasurementGroup* CDataMgr::findGroupByNumber (int runningNumber) const
{
    const juce::ScopedLock sl (lock);
    if (runningNumber == 0)
        return nullptr;
    // The search runs from the back, so the tab latest in tab order wins should two carry the same
    // number.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        if ((*it)->getRunningNumber() == runningNumber)
            return it->get();
    return nullptr;
}

MeasurementGroup* CDataMgr::findGroupByUuid (const juce::String& uuidText) const
{
    const juce::ScopedLock sl (lock);
    // Either text form (with or without dashes) names the same uuid; the null uuid none.
    const juce::Uuid wanted (uuidText);
    if (wanted.isNull())
        return nullptr;
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        if ((*it)->getUuidString() == wanted.toString())
            return it->get();
    return nullptr;
}

// A name not yet in the list comes back unchanged. With "Mic" taken the result is "Mic - copy";
// with that taken too it is "Mic - copy 1", then "Mic - copy 2".
juce::String CDataMgr::makeCopyName (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);
    const auto names = getGroupNames();
    const auto taken = [&names] (const juce::String& candidate) { return names.contains (candidate, false); };
    if (! taken (name))
        return name;

    // Cutting at the suffix keeps it from piling up: copying "Mic - copy 1" starts again from
    // "Mic" and does not give "Mic - copy 1 - copy". A name that begins with the suffix is kept
    // whole, since cutting it would leave an empty base.
    auto base = name;
    if (const auto at = name.indexOf (copySuffix); at > 0)
        base = name.substring (0, at);

    auto candidate = base + copySuffix;
    for (int counter = 1; taken (candidate); ++counter)
        candidate = base + copySuffix + " " + juce::String (counter);
    return candidate;
}

//==============================================================================
MeasurementGroup* CDataMgr::createGroup (const juce::String& hostWindow, const juce::String& name, const juce::String& uuidText)
{
    const juce::ScopedLock sl (lock);
    if (! isGroupNameFree (name))
        return nullptr;

    auto group = std::make_unique<MeasurementGroup> (name, hostWindow, uuidText);
    // A new tab starts from the manager's current settings. Index 1 (true for smoothing:
    // magnitude) and index 0 (false: phase) must not be swapped: for FFT size, weighting and
    // averaging, 1 is the transfer-function side and 0 the spectrum side.
    group->setFFTSize (1, settings.responseFFTSize);
    group->setFFTSize (0, settings.spectrumFFTSize);
    group->setWeighting (1, copyOf (responseWeighting));
    group->setWeighting (0, copyOf (spectrumWeighting));
    group->setAveraging (1, copyOf (responseAveraging));
    group->setAveraging (0, copyOf (spectrumAveraging));
    group->setSmoothing (true, copyOf (magnitudeSmoothing));
    group->setSmoothing (false, copyOf (phaseSmoothing));
    group->setBanding (copyOf (spectrumBanding));
    // The list holds unique_ptrs, so this address stays good when the vector grows or tabs are
    // reordered.
    auto* created = groups.emplace_back (std::move (group)).get();

    sendGroupsMessage ("GroupCreated", name, ChangeKeys::changeDestination, hostWindow);
    return created;
}

bool CDataMgr::copyGroup (const juce::String& sourceName, const juce::String& newName)
{
    const juce::ScopedLock sl (lock);
    const auto* source = findGroup (sourceName);
    if (! isGroupNameFree (newName) || source == nullptr)
        return false;

    auto copy = std::make_unique<MeasurementGroup> (*source);
    copy->setName (newName);
    // Each copied member gets a fresh id before the tab joins the list, so that a look-up by
    // measurement id cannot confuse it with its original.
    auto& members = copy->getMeasurementList();
    for (int i = 0; auto* member = members.getMeasurement (i); ++i)
        member->setId (makeMeasurementId (member->getKind()));
    groups.push_back (std::move (copy));

    sendGroupsMessage ("GroupCopied", sourceName, ChangeKeys::changeDestination, newName);
    return true;
}

void CDataMgr::moveGroup (const juce::String& name, bool towardsStart)
{
    const juce::ScopedLock sl (lock);
    const auto* group = findGroup (name);
    const auto found = std::find_if (groups.begin(), groups.end(), [group] (const auto& g) { return g.get() == group; });
    if (group == nullptr || found == groups.end())
        return;

    const auto position = (size_t) std::distance (groups.begin(), found);
    // The first tab cannot go further towards the start nor the last one towards the end; neither
    // case changes the order, so no message is sent.
    if (towardsStart ? position == 0 : position + 1 == groups.size())
        return;

    std::swap (groups[position], groups[towardsStart ? position - 1 : position + 1]);
    sendGroupsMessage ("GroupMoved", name, ChangeKeys::moveDirection, towardsStart ? "-1" : "1");
}

bool CDataMgr::renameGroup (const juce::String& oldName, const juce::String& newName)
{
    bool renamed = false;
    {
        const juce::ScopedLock sl (lock);
        // Changing "mic" to "Mic" would fail the free-name test, because the tab's own old name
        // matches without regard to case. Such a change is let through here, while renaming to the
        // identical text returns false.
        const bool caseOnly = oldName.equalsIgnoreCase (newName) && oldName != newName;
        if (isGroupNameFree (newName) || caseOnly)
            if (auto* group = findGroup (oldName))
            {
                group->setName (newName);
                renamed = true;
            }
    }

    // The message goes out after the inner scope has ended, so this method no longer holds its own
    // lock while sending.
    if (renamed)
        sendGroupsMessage ("GroupRenamed", oldName, ChangeKeys::changeDestination, newName);
    return renamed;
}

// Only the members go; the tab itself stays in the list, which deleteGroup relies on when it looks
// the group up again afterwards.
void CDataMgr::clearGroup (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    auto* group = findGroup (name);
    if (group == nullptr)
        return;

    // Every member leaves its devices before it is deleted: a driver thread may otherwise
    // still call into its inputs.
    if (! group->isApart())
        for (const auto& id : group->getMeasurementIds())
            stopMeasurementById (id);

    group->getMeasurementList().clear();
    sendGroupMessage (ChangeKeys::group, name);
}

void CDataMgr::deleteGroup (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    const auto* group = findGroup (name);
    if (group == nullptr)
        return;   // no tab went, so none is announced as deleted

    // Clearing comes first so that the members have been dealt with before erase destroys the
    // group that owns them.
    clearGroup (name);
    groups.erase (std::find_if (groups.begin(), groups.end(), [group] (const auto& g) { return g.get() == group; }));
    sendGroupsMessage ("GroupDeleted", name);
    ensureDefaultGroup();
}

void CDataMgr::deleteAllGroups()
{
    const juce::ScopedLock sl (lock);
    // The names are taken beforehand because each deletion changes groups, and the tab recreated
    // at the end must not be deleted in turn.
    const auto names = getGroupNames();
    // The last one to go recreates "Default Tab", which stays.
    for (int i = names.size(); --i >= 0;)
        deleteGroup (names[i]);

    CChangeMsg message (CChangeMsg::kindMeasurement);
    message.setValue (ChangeKeys::groups, {});
    ChangeMessageHub::getInstance()->sendChangeMessage (message);
}

// No active tab is recorded here; the method checks that the tab exists and leaves the switch to
// whoever receives the message.
bool CDataMgr::activateGroup (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    if (! hasGroup (name))
        return false;

    sendGroupsMessage ("GroupActivated", name);
    return true;
}
