#pragma once

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"

#include <initializer_list>
#include <utility>

namespace vantor::test
{
/** Writes the "SignalGenerator" section the engine's loadFromSettings reads: the given keys
    and values, and the output device (stored as the hash of its full name). */
inline void storeGeneratorSettings (std::initializer_list<std::pair<const char*, const char*>> keysAndValues,
                                    const juce::String& outputDevice = "JACK: system")
{
    namespace Keys = ConfigKeys::SignalGenerator;
    const ConfigStore::Path section { Keys::section };
    auto& store = *ConfigStore::getInstance();
    for (const auto& [key, value] : keysAndValues)
        store.setValue (section, key, value);
    store.setValue (section, Keys::device, juce::String (outputDevice.hashCode()));
}

/** Random pink noise (kind 5) at -10 dB on the output device. */
inline void storePinkNoiseSettings (const juce::String& outputDevice = "JACK: system")
{
    namespace Keys = ConfigKeys::SignalGenerator;
    storeGeneratorSettings ({ { Keys::type, "5" }, { Keys::random, "1" }, { Keys::level, "-10" } }, outputDevice);
}
}
