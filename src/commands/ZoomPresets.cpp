/*
 * Keeps three tables of zoom ranges in memory, backed by the configuration store. The first access
 * loads them, drops unusable entries, fills short tables with defaults and writes the result back.
 * The functions that read, store or save presets take the lock and load first, so callers need no
 * set-up call. Unloading makes the next access read the configuration again.
 */
#include "commands/ZoomPresets.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"

#include <array>
#include <vector>

namespace
{
struct Store
{
    // Relies on juce::CriticalSection being re-entrant: the public functions hold it while calling
    // loadZoomPresets, which takes it again.
    juce::CriticalSection lock;
    std::array<std::vector<ZoomPreset>, 3> tables;
    bool loaded = false;
};

Store& store()
{
    static Store instance;
    return instance;
}

// A type that is neither of the two time types lands in the first table, so an unknown stored type
// still has a place.
std::vector<ZoomPreset>& tableOf (int type)
{
    auto& tables = store().tables;
    return type == ZoomPreset::absoluteTime ? tables[1] : type == ZoomPreset::relativeTime ? tables[2] : tables[0];
}

constexpr float defaults[3][4][2] {
    { { 20.0f, 20000.0f }, { 10.0f, 100.0f }, { 100.0f, 1000.0f }, { 1000.0f, 20000.0f } },
    { { 0.0f, 10.0f }, { 0.0f, 100.0f }, { 0.0f, 341.0f }, { 0.0f, 1000.0f } },
    { { -10.0f, 10.0f }, { -20.0f, 20.0f }, { -40.0f, 40.0f }, { -100.0f, 100.0f } },
};

/** A table holding n < 4 presets gets the first 4 - n defaults of its type. */
void addDefaultZoomPresets()
{
    for (int type = 0; type < 3; ++type)
    {
        auto& table = tableOf (type);
        // A table of 3 gets one default; a table of 5 gives -1, and the loop does not run.
        const auto missing = 4 - (int) table.size();
        for (int i = 0; i < missing; ++i)
            table.push_back ({ type, defaults[type][i][0], defaults[type][i][1] });
    }
}

// The caller must hold the lock. The old section is removed first, so entries from a longer
// earlier list cannot remain; numbering starts at 1 and runs on across the tables.
void saveLocked()
{
    namespace Keys = ConfigKeys::Zooms;
    auto* config = ConfigStore::getInstance();
    config->removePath ({ Keys::section });
    int number = 0;
    for (const auto& table : store().tables)
        for (const auto& preset : table)
        {
            const ConfigStore::Path path { Keys::section, ConfigKeys::listEntry (Keys::entry, ++number) };
            if (! config->createPath (path))
                continue;
            config->setValue (path, Keys::type, juce::String (preset.type));
            config->setFloat (path, Keys::start, preset.start);
            config->setFloat (path, Keys::stop, preset.stop);
        }
}
}

void loadZoomPresets()
{
    namespace Keys = ConfigKeys::Zooms;
    const juce::ScopedLock sl (store().lock);
    if (store().loaded)
        return;
    store().loaded = true;

    auto* config = ConfigStore::getInstance();
    juce::StringArray names;
    config->getChildNames ({ Keys::section }, names);
    for (const auto& name : names)
    {
        const ConfigStore::Path path { Keys::section, name };
        ZoomPreset preset;
        config->getInt (path, Keys::type, preset.type, 0);
        config->getFloat (path, Keys::start, preset.start, 0.0f);
        config->getFloat (path, Keys::stop, preset.stop, 0.0f);
        // A reversed range such as 100 to 20 becomes 20 to 100.
        if (preset.start > preset.stop)
            std::swap (preset.start, preset.stop);
        // Drops empty ranges, including an entry with neither limit stored, which reads as 0 to 0.
        if (preset.stop > preset.start)
            tableOf (preset.type).push_back (preset);
    }
    addDefaultZoomPresets();
    saveLocked();
}

void saveZoomPresets()
{
    const juce::ScopedLock sl (store().lock);
    // Without this, saving before the first load would replace the stored presets with empty
    // tables.
    loadZoomPresets();
    saveLocked();
}

int getZoomPresetCount (int type)
{
    const juce::ScopedLock sl (store().lock);
    loadZoomPresets();
    return (int) tableOf (type).size();
}

bool getZoomPreset (int type, ZoomPreset& preset, int index)
{
    const juce::ScopedLock sl (store().lock);
    loadZoomPresets();
    const auto& table = tableOf (type);
    // On failure the caller's preset is left untouched.
    if (! juce::isPositiveAndBelow (index, (int) table.size()))
        return false;
    preset = table[(size_t) index];
    return true;
}

void storeZoomPreset (const ZoomPreset& preset, int index)
{
    const juce::ScopedLock sl (store().lock);
    loadZoomPresets();
    if (index < 0)
        return;
    auto& table = tableOf (preset.type);
    // An index past the end appends without leaving a gap: index 9 in a table of 4 becomes entry
    // 4.
    if (index < (int) table.size())
        table[(size_t) index] = preset;
    else
        table.push_back (preset);
    saveLocked();
}

void unloadZoomPresets()
{
    // Clears memory only and saves nothing.
    const juce::ScopedLock sl (store().lock);
    for (auto& table : store().tables)
        table.clear();
    store().loaded = false;
}
