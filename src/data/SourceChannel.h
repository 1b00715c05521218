#pragma once

#include <juce_core/juce_core.h>

/** One input channel of a source as the user configured it: which device channel it is,
    its name, and its calibration, microphone and correction-curve settings.

    A plain record owned by its SourceRecord, which guards it with its lock; read copies
    through SourceRecord::getChannel. */
struct SourceChannel
{
    int deviceChannelIndex = -1;        // the input channel on the device ("Index")
    juce::String name;
    juce::String curveName;             // microphone-correction curve ("CalFile")
    juce::String micName;               // entry of the microphone list ("MicName")
    float calibrationOffset = 0.0f;     // dB
    float gain = 0.0f;                  // dB, as a gain-reporting device reported it
    float sensitivity = 0.0f;           // for a gain-reporting device its full scale, mV
    float calculatedSensitivity = 0.0f; // mV/Pa, derived from gain, sensitivity and offset
    juce::int64 calibrationTime = 0;    // milliseconds since 1970
    bool gainReported = false;
    bool ignored = false;
    bool invertPolarity = false;
};
