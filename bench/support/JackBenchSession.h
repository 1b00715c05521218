#pragma once

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/Localiser.h"
#include "audio/CDAMgr.h"
#include "audio/CVantorIOMgr.h"
#include "audio/SignalGeneratorEngine.h"
#include "data/CDataMgr.h"
#include "data/GeneratorDestinations.h"

#include <cstdlib>

/** What the benches on a JACK server share: the program's texts, the devices scanned, the data
    manager made and the generator set to pink noise on "JACK: system" (not yet on). The error
    when there is no server to run on (then nothing was made), else empty. */
inline juce::String openJackBenchSession()
{
    if (std::getenv ("JACK_DEFAULT_SERVER") == nullptr)
        return "needs a JACK server named in JACK_DEFAULT_SERVER (see the program's comment)";

    auto* localiser = new Localiser();
    localiser->loadFile (juce::File (VANTOR_RESOURCES_DIR).getChildFile (Localiser::fileName));
    Localiser::setInstance (localiser);
    CDAMgr::getInstance()->scanDevices();
    CDataMgr::getInstance()->init();

    namespace Keys = ConfigKeys::SignalGenerator;
    const ConfigStore::Path section { Keys::section };
    auto& store = *ConfigStore::getInstance();
    store.setValue (section, Keys::type, "5");   // random pink noise
    store.setValue (section, Keys::random, "1");
    store.setValue (section, Keys::level, "-10");
    store.setValue (section, Keys::device, juce::String (juce::String ("JACK: system").hashCode()));
    auto* engine = SignalGeneratorEngine::getInstance();
    engine->setDataManager (std::make_unique<GeneratorDestinations>());
    engine->loadFromSettings();
    return {};
}

/** Deletes what openJackBenchSession made, in the application's order. */
inline void closeJackBenchSession()
{
    CVantorIOMgr::shutdown();
    CDataMgr::getInstance()->stopAllMeasurements();
    CDataMgr::deleteInstance();
    CDAMgr::closeAll();
    SignalGeneratorEngine::deleteInstance();
    ConfigStore::deleteInstance();
    Localiser::setInstance (nullptr);
}
