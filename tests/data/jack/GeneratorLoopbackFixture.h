#pragma once

#include "GeneratorSettings.h"
#include "JackDataManagerFixture.h"

#include "data/GeneratorDestinations.h"

/** The data manager on the JACK dummy server with the signal generator set to pink noise on
    the server's device, connected to the data manager but not yet on; generatorSource and
    loopbackChannel name the generator's loopback input. */
class GeneratorLoopbackFixture : public JackDataManagerFixture
{
protected:
    void SetUp() override
    {
        JackDataManagerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;

        vantor::test::storePinkNoiseSettings();
        engine = SignalGeneratorEngine::getInstance();
        engine->setDataManager (std::make_unique<GeneratorDestinations>());
        engine->loadFromSettings();
        generatorSource = manager().getGeneratorSourceName();
        loopbackChannel = manager().getSourceChannelNames (generatorSource)[0];
    }

    SignalGeneratorEngine* engine = nullptr;
    juce::String generatorSource, loopbackChannel;
};
