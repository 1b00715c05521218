#include "ui/main/TabViewCache.h"

#include "ui/main/ViewAdjuster.h"

TabViewCache::TabViewCache (ViewAdjuster& windowAdjuster) : adjuster (windowAdjuster) {}

TabViewCache::~TabViewCache() = default;

TabViewCache::Record* TabViewCache::find (const juce::String& name) const
{
    for (const auto& record : records)
        if (record->name == name)
            return record.get();
    return nullptr;
}

juce::String TabViewCache::getCurrentTabName() const
{
    return current != nullptr ? current->name : juce::String();
}

juce::StringArray TabViewCache::getTabNames() const
{
    juce::StringArray names;
    for (const auto& record : records)
        names.add (record->name);
    return names;
}

void TabViewCache::selectTab (const juce::String& name)
{
    auto* record = find (name);
    if (record == nullptr)
    {
        records.push_back (std::make_unique<Record>());
        record = records.back().get();
        record->name = name;
    }

    // The window's mode carries over to the tab being entered.
    if (auto* previous = std::exchange (current, nullptr); previous != nullptr)
        record->mode = previous->mode;

    adjuster.setDataBarVisible (record->dataBarVisible);
    adjuster.setDataBarWidth (record->dataBarWidth);
    adjuster.setDataBarState (record->dataBarState);
    adjuster.setUserBarVisible (record->userBarVisible);
    current = record;
}

void TabViewCache::addRecord (const juce::String& name)
{
    if (find (name) != nullptr)
        return;
    records.push_back (std::make_unique<Record>());
    records.back()->name = name;
}

void TabViewCache::copyRecord (const juce::String& sourceName, const juce::String& newName)
{
    if (auto* source = find (sourceName))
    {
        records.push_back (std::make_unique<Record> (*source));
        records.back()->name = newName;
    }
}

void TabViewCache::renameRecord (const juce::String& oldName, const juce::String& newName)
{
    if (auto* record = find (oldName))
        record->name = newName;
}

void TabViewCache::removeRecord (const juce::String& name)
{
    auto* record = find (name);
    if (record == nullptr)
        return;
    if (record == current)
        current = nullptr;
    records.erase (std::find_if (records.begin(), records.end(), [record] (const auto& r) { return r.get() == record; }));
}

void TabViewCache::clear()
{
    current = nullptr;
    records.clear();
}

std::unique_ptr<TabViewCache::Record> TabViewCache::takeRecord (const juce::String& name)
{
    auto* record = find (name);
    if (record == nullptr)
        return nullptr;
    if (record == current)
        current = nullptr;
    const auto found = std::find_if (records.begin(), records.end(), [record] (const auto& r) { return r.get() == record; });
    auto taken = std::move (*found);
    records.erase (found);
    return taken;
}

void TabViewCache::adoptRecord (std::unique_ptr<Record> record)
{
    if (record == nullptr)
        return;
    // Every window notes each new tab: the fresh record made here would hide the one adopted.
    removeRecord (record->name);
    records.push_back (std::move (record));
}

int TabViewCache::getMode() const              { return current != nullptr ? current->mode : liveMode; }
bool TabViewCache::isDataBarVisible() const    { return current != nullptr && current->dataBarVisible; }
bool TabViewCache::isControlBarVisible() const { return current != nullptr && current->controlBarVisible; }
bool TabViewCache::isSplMeterVisible() const   { return current != nullptr && current->splMeterVisible; }
bool TabViewCache::isLiveIRVisible() const     { return current == nullptr || current->liveIRVisible; }
int TabViewCache::getLiveIRType() const        { return current != nullptr ? current->liveIRType : defaultLiveIRType; }

void TabViewCache::setMode (int mode)
{
    if (current != nullptr)
        current->mode = mode;
}

void TabViewCache::setControlBarVisible (bool show)
{
    if (current != nullptr)
        current->controlBarVisible = show;
}

void TabViewCache::setSplMeterVisible (bool show)
{
    if (current != nullptr)
        current->splMeterVisible = show;
}

void TabViewCache::setUserBarVisible (bool show)
{
    if (current != nullptr)
        current->userBarVisible = show;
}

void TabViewCache::setLiveIRVisible (bool show)
{
    if (current != nullptr)
        current->liveIRVisible = show;
}

void TabViewCache::captureDataBar()
{
    if (current == nullptr)
        return;
    current->dataBarVisible = adjuster.isDataBarVisible();
    current->dataBarWidth = adjuster.getDataBarWidth();
    current->dataBarState = adjuster.getDataBarState();
}
