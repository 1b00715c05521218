#pragma once

#include "audio/SignalGeneratorEngine.h"

/** The generator's view of the output destinations, made straight from the device manager's
    output devices, for as long as no measurement data manager is connected to the engine
    (SignalGeneratorEngine::setDataManager).

    Every device with outputs is one destination, none ignored: its id is the hash of its full
    name (as the data manager's destination ids), its name the full name without the type name
    and the colon ("JACK: system" gives " system"), every named output channel enabled. The
    sample rate and bit depth are the "Global" settings (48000 Hz and 24 bits by default).
    Nothing depends on the generator's running state here, so setGeneratorRunning does
    nothing. Each question asks the device manager anew (control threads). */
class DeviceDestinations : public SignalGeneratorEngine::DataManager
{
public:
    int getSampleRate() override;
    int getBitDepth() override;
    juce::StringArray getDestinationNames2() override;
    juce::StringArray getDestinationDeviceNames() override;
    bool findDestinationByDevice (int id, SignalGeneratorEngine::Destination& out) override;
    bool findDestinationByName2 (const juce::String& name, SignalGeneratorEngine::Destination& out) override;
    void setGeneratorRunning (bool) override {}

private:
    std::vector<SignalGeneratorEngine::Destination> makeDestinations();
};
