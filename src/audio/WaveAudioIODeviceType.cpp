/*
 * Lists the wave inputs and outputs by name and makes an MMEAudioIODevice from the chosen names.
 * scanForDevices has to come first, since the index lookups and createDevice check against the
 * names it stored. createDevice then fetches the device's current record by name, lets WaveStream
 * test the candidate rates, and passes the accepted ones to the new device.
 */
#include "audio/WaveAudioIODeviceType.h"

#include "audio/MMEAudioIODevice.h"
#include "audio/WaveDeviceNames.h"
#include "audio/WaveStream.h"

const juce::Array<int>& WaveAudioIODeviceType::getCandidateRates()
{
    static const juce::Array<int> rates { 4000, 8000, 9600, 11025, 12000, 16000, 22050, 24000,
                                          32000, 44100, 48000, 88200, 96000 };
    return rates;
}

WaveAudioIODeviceType::WaveAudioIODeviceType()
    : juce::AudioIODeviceType ("Wave")
{
}

void WaveAudioIODeviceType::scanForDevices()
{
    scanned = true;
    inputNames = WaveDeviceNames::list (WaveDirection::input);
    outputNames = WaveDeviceNames::list (WaveDirection::output);
}

juce::StringArray WaveAudioIODeviceType::getDeviceNames (bool wantInputNames) const
{
    jassert (scanned);   // scanForDevices comes first
    return wantInputNames ? inputNames : outputNames;
}

int WaveAudioIODeviceType::getDefaultDeviceIndex (bool) const
{
    // The wave layer lists card devices before other PCMs, so the first entry is normally a sound
    // card if there is one.
    return 0;
}

int WaveAudioIODeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    // The cast gives null for a null pointer as well as for another type's device; both end in -1.
    const auto* wave = dynamic_cast<MMEAudioIODevice*> (device);

    if (wave == nullptr)
        return -1;

    return asInput ? inputNames.indexOf (wave->getInputDeviceName())
                   : outputNames.indexOf (wave->getOutputDeviceName());
}

bool WaveAudioIODeviceType::hasSeparateInputsAndOutputs() const
{
    return true;
}

juce::AudioIODevice* WaveAudioIODeviceType::createDevice (const juce::String& outputDeviceName,
                                                          const juce::String& inputDeviceName)
{
    // An unlisted name becomes empty, so one good name out of two still makes a device for that
    // direction.
    const auto inputName = inputNames.contains (inputDeviceName) ? inputDeviceName : juce::String();
    const auto outputName = outputNames.contains (outputDeviceName) ? outputDeviceName : juce::String();

    if (inputName.isEmpty() && outputName.isEmpty())
        return nullptr;

    const auto direction = inputName.isNotEmpty() ? WaveDirection::input : WaveDirection::output;
    juce::Array<int> rates;
    WaveCaps caps;

    // If the device has gone since the scan, the rates stay empty but the device is still made.
    if (WaveDeviceNames::find (direction, inputName.isNotEmpty() ? inputName : outputName, caps))
    {
        const std::vector<int> candidates (getCandidateRates().begin(), getCandidateRates().end());

        // The format is two channels of 16 bits; its rate of 0 is not used, as the candidates
        // supply the rates.
        for (const int rate : WaveStream::queryRates (direction, caps, { 2, 0, 16 }, candidates))
            rates.add (rate);
    }

    return new MMEAudioIODevice (outputName.isNotEmpty() ? outputName : inputName,
                                 inputName, outputName, rates, closeDeviceOnChange);
}
