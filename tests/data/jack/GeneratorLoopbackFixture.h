#pragma once

#include "GeneratorSettings.h"
#include "TestSupport.h"

#include "app/ConfigStore.h"
#include "app/Localiser.h"
#include "audio/CDAMgr.h"
#include "audio/SignalGeneratorEngine.h"
#include "data/CDataMgr.h"
#include "data/GeneratorDestinations.h"

#include <gtest/gtest.h>

#include <cstdlib>

/** The real device types scanned, a data manager with the default sources (the generator's
    loopback among them) and the tab "Tab", and the signal generator set to pink noise on the
    JACK dummy server, connected to the data manager but not yet on. */
class GeneratorLoopbackFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("JACK_DEFAULT_SERVER") == nullptr)
            GTEST_SKIP() << "needs the JACK server that scripts/test.sh starts";

        auto* localiser = new Localiser();
        localiser->loadFile (juce::File (VANTOR_RESOURCES_DIR).getChildFile (Localiser::fileName));
        Localiser::setInstance (localiser);
        vantor::test::storePinkNoiseSettings();

        CDAMgr::getInstance()->scanDevices();
        manager().init();
        group = manager().createGroup ("Vantor", "Tab", {});
        ASSERT_NE (group, nullptr);
        engine = SignalGeneratorEngine::getInstance();
        engine->setDataManager (std::make_unique<GeneratorDestinations>());
        engine->loadFromSettings();
        generatorSource = manager().getGeneratorSourceName();
        loopbackChannel = manager().getSourceChannelNames (generatorSource)[0];
    }

    void TearDown() override
    {
        shutDown();
    }

    /** Everything goes, in the application's order; a second call does nothing more. */
    static void shutDown()
    {
        SignalGeneratorEngine::deleteInstance();
        CDataMgr::deleteInstance();
        CDAMgr::closeAll();
        ConfigStore::deleteInstance();
        Localiser::setInstance (nullptr);
    }

    static CDataMgr& manager() { return *CDataMgr::getInstance(); }

    vantor::test::ScopedFreshHome home;
    MeasurementGroup* group = nullptr;
    SignalGeneratorEngine* engine = nullptr;
    juce::String generatorSource, loopbackChannel;
};
