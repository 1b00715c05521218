#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** The device type "Wave": the computer's sound cards through the wave layer (ALSA PCM),
    in place of the framework's own ALSA type. Every wave input and every wave output is
    listed under its trimmed product name; input and output are separate names, and
    createDevice makes a device of whichever of the two names it is given are listed
    (see MMEAudioIODevice).

    Register one with the device manager's framework registry after it has scanned:

        auto wave = std::make_unique<WaveAudioIODeviceType>();
        wave->scanForDevices();
        deviceManager.addAudioDeviceType (std::move (wave));

    The device manager passes its close-device-on-change setting through
    setCloseDeviceOnChange; devices take the flag when they are made. Scanning reads the
    ALSA configuration and the cards; createDevice opens the PCM once to learn its rates.
    Control threads only. */
class WaveAudioIODeviceType : public juce::AudioIODeviceType
{
public:
    /** The rates asked of a wave device when a device is made, in this order. */
    static const juce::Array<int>& getCandidateRates();

    WaveAudioIODeviceType();

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames = false) const override;
    /** Always 0. */
    int getDefaultDeviceIndex (bool forInput) const override;
    /** The index of the device's input (or output) wave device name in that list; -1 when absent. */
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    /** A device for the names that are listed (the output name among the outputs, the input
        name among the inputs), named with the output name when that is given, else with the
        input name; nullptr when neither is listed. Its sample rates are those that the
        input (else the output) wave device accepts for 16-bit stereo. */
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

    void setCloseDeviceOnChange (bool shouldClose) noexcept { closeDeviceOnChange = shouldClose; }
    bool getCloseDeviceOnChange() const noexcept { return closeDeviceOnChange; }

private:
    bool scanned = false;
    bool closeDeviceOnChange = false;
    juce::StringArray outputNames, inputNames;

    JUCE_DECLARE_NON_COPYABLE (WaveAudioIODeviceType)
};
