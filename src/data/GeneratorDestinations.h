#pragma once

#include "audio/SignalGeneratorEngine.h"

/** The signal generator's view of the measurement data manager: its output destinations
    (those not ignored, with the channels marked active), the global format, and the
    generator's on/off state, which stops the measurements on the generator source when it
    goes off.

    Use: SignalGeneratorEngine::getInstance()->setDataManager (std::make_unique<GeneratorDestinations>())
    once the data manager has loaded its destinations. Every question goes to the data
    manager anew, under its lock; control threads only. */
class GeneratorDestinations : public SignalGeneratorEngine::DataManager
{
public:
    int getSampleRate() override;
    int getBitDepth() override;
    juce::StringArray getDestinationNames2() override;
    juce::StringArray getDestinationDeviceNames() override;
    bool findDestinationByDevice (int id, SignalGeneratorEngine::Destination& out) override;
    bool findDestinationByName2 (const juce::String& name, SignalGeneratorEngine::Destination& out) override;
    void setGeneratorRunning (bool running) override;
};
