#include "audio/AudioDeviceTypes.h"

#include "audio/JackAudioIODeviceType.h"
#include "audio/TenEaZyAudioIODeviceType.h"
#include "audio/WaveAudioIODeviceType.h"

namespace vantor
{
void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    types.add (new JackAudioIODeviceType());

    types.add (new WaveAudioIODeviceType());

    // Only when libftdi1 can be loaded: without it there is no meter to find.
    if (auto meters = TenEaZyAudioIODeviceType::createWithSystemDriver())
        types.add (meters.release());
}
}
