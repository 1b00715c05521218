#pragma once

#include "TestSupport.h"

#include "app/ConfigStore.h"
#include "app/Localiser.h"
#include "audio/CDAMgr.h"
#include "audio/SignalGeneratorEngine.h"
#include "data/CDataMgr.h"

#include <gtest/gtest.h>

#include <cstdlib>

/** The real device types scanned on the JACK dummy server that scripts/test.sh starts, the
    texts loaded, and a data manager with the default sources and destinations of the devices
    found (the JACK source is "system") and the tab "Tab". Skips without the server. */
class JackDataManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("JACK_DEFAULT_SERVER") == nullptr)
            GTEST_SKIP() << "needs the JACK server that scripts/test.sh starts";

        auto* localiser = new Localiser();
        localiser->loadFile (juce::File (VANTOR_RESOURCES_DIR).getChildFile (Localiser::fileName));
        Localiser::setInstance (localiser);
        CDAMgr::getInstance()->scanDevices();
        manager().init();
        group = manager().createGroup ("Vantor", "Tab", {});
        ASSERT_NE (group, nullptr);
    }

    void TearDown() override
    {
        shutDown();
    }

    /** Everything goes, in the application's order; a second call does nothing more. */
    static void shutDown()
    {
        CDataMgr::deleteInstance();
        CDAMgr::closeAll();
        // After the devices were closed: a device still open would render a deleted generator.
        SignalGeneratorEngine::deleteInstance();
        ConfigStore::deleteInstance();
        Localiser::setInstance (nullptr);
    }

    static CDataMgr& manager() { return *CDataMgr::getInstance(); }

    vantor::test::ScopedFreshHome home;
    MeasurementGroup* group = nullptr;
};
