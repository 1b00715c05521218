#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace vantor
{
/** The device types the device manager scans, in scanning order: the one place where a
    device type joins the program.

    Our JACK type takes the place of ASIO, with ASIO's rules (one device open at a time, see
    CDAMgr::isAsioDevice); sound cards come through our "Wave" type on ALSA; the
    10EaZy meters through the "USB" type when libftdi1 is installed. */
void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types);
}
