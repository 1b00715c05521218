/*
 * Remembers display settings per tab: selectGroup picks the tab, and findInfo and the setters then
 * work on that tab's infos alone. An info is created by the first write to its path, not by a
 * lookup. toXml and fromXml turn the whole list into a section and back; after fromXml a tab must
 * be selected again before settings can be read or written.
 */
#include "app/GroupCapturedTraceCache.h"

#include "app/XmlChildWriter.h"

namespace
{
const juce::String groupsTag { "groupTraceInfos" };
const juce::String groupTag { "groupTraceInfo" };
const juce::String groupIdTag { "groupId" };
const juce::String infosTag { "capturedTraceInfos" };
}

const ICapturedTraceInfo* GroupCapturedTraceCache::findInfo (const juce::String& path) const
{
    // Before selectGroup, and again after fromXml, there is no tab to search, so the answer is the
    // same as for an unknown path.
    if (current == nullptr)
        return nullptr;

    for (auto& info : current->infos)
        if (info->getPath() == path)
            return info.get();
    return nullptr;
}

void GroupCapturedTraceCache::selectGroup (const juce::Uuid& groupId)
{
    for (auto& group : groups)
        if (group->id == groupId)
            return void (current = group.get());

    // Each Group has its own allocation, so current stays valid when the vector grows and moves
    // its pointers.
    groups.push_back (std::make_unique<Group>());
    current = groups.back().get();
    current->id = groupId;
}

CapturedTraceInfo* GroupCapturedTraceCache::findOrAddInfo (const juce::String& path)
{
    if (current == nullptr)
        return nullptr;

    for (auto& info : current->infos)
        if (info->getPath() == path)
            return info.get();

    current->infos.push_back (std::make_unique<CapturedTraceInfo> (path));
    return current->infos.back().get();
}

void GroupCapturedTraceCache::setInfo (const juce::String& path, int plotNumber, float offset,
                                       const juce::String& weightingName, bool inverted)
{
    // nullptr here means that no tab is selected, and the values are dropped.
    if (auto* info = findOrAddInfo (path))
    {
        info->setPlotNumber (plotNumber);
        info->setOffset (offset);
        info->setWeightingName (weightingName);
        info->setInverted (inverted);
    }
}

void GroupCapturedTraceCache::setInverted (const juce::String& path, bool inverted)
{
    if (auto* info = findOrAddInfo (path))
        info->setInverted (inverted);
}

void GroupCapturedTraceCache::setPlotNumber (const juce::String& path, int plotNumber)
{
    if (auto* info = findOrAddInfo (path))
        info->setPlotNumber (plotNumber);
}

void GroupCapturedTraceCache::setWeightingName (const juce::String& path, const juce::String& weightingName)
{
    if (auto* info = findOrAddInfo (path))
        info->setWeightingName (weightingName);
}

void GroupCapturedTraceCache::setOffset (const juce::String& path, float offset)
{
    if (auto* info = findOrAddInfo (path))
        info->setOffset (offset);
}

std::unique_ptr<juce::XmlElement> GroupCapturedTraceCache::toXml() const
{
    auto section = std::make_unique<juce::XmlElement> (typeName);
    if (groups.empty())
        return section;

    auto* groupsElement = section->createNewChildElement (groupsTag);
    for (auto& group : groups)
    {
        // Built apart from the section first, so that a tab with nothing to write leaves no
        // groupTraceInfo behind.
        auto infos = std::make_unique<juce::XmlElement> (infosTag);
        // An info whose toXml gives nullptr is left out; release hands the others to the parent
        // element, which deletes them.
        for (auto& info : group->infos)
            if (auto element = info->toXml())
                infos->addChildElement (element.release());

        if (infos->getNumChildElements() == 0)
            continue;

        auto* groupElement = groupsElement->createNewChildElement (groupTag);
        groupElement->addChildElement (createXmlTextElement (groupIdTag, group->id.toString()).release());
        groupElement->addChildElement (infos.release());
    }

    // With two tabs, one of them without written infos, the section holds one groupTraceInfo; with
    // both lacking them the result is nullptr, unlike the bare section returned above when there
    // are no tabs.
    if (groupsElement->getNumChildElements() == 0)
        return nullptr;
    return section;
}

void GroupCapturedTraceCache::fromXml (const juce::XmlElement* element)
{
    groups.clear();
    // current pointed at one of the groups just destroyed and would dangle.
    current = nullptr;

    const auto* section = findSelfOrChild (element, typeName);
    const auto* groupsElement = section != nullptr ? section->getChildByName (groupsTag) : nullptr;
    if (groupsElement == nullptr)
        return;

    for (const auto* child : groupsElement->getChildIterator())
    {
        const auto* groupElement = findSelfOrChild (child, groupTag);
        if (groupElement == nullptr)
            continue;

        auto group = std::make_unique<Group>();
        group->id = juce::Uuid (readXmlChildText (groupElement, groupIdTag));

        // A tab without readable infos is still kept, with an empty list.
        if (const auto* infos = findSelfOrChild (groupElement, infosTag))
            for (const auto* infoElement : infos->getChildIterator())
                if (auto info = CapturedTraceInfo::fromXml (*infoElement))
                    group->infos.push_back (std::move (info));

        groups.push_back (std::move (group));
    }
}
