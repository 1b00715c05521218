#pragma once

#include <juce_core/juce_core.h>

/** What a trace file's header says about its trace, read for display without loading the data
    (the trace trees, the averaging dialog and the trace information panel read it). The trace
    file reader fills it; a legacy reference file that gives no value leaves "Unknown".

    A plain record: texts start empty, numbers at 0, the colour at 0 (transparent black). */
class CTraceInfo
{
public:
    virtual ~CTraceInfo() = default;

    int traceKind = 0;                  // 1 spectrum, 2 transfer function, 4 / 8 their live averages
    juce::String traceName;
    juce::String groupName;
    juce::String measurementName;
    juce::String comment;
    juce::int64 captureTime = 0;        // ms since 1970
    juce::String versionText;           // "%d.%d.%d.%d" of the writer, "%d.%d" or "1.0" for legacy files
    juce::String measurementSourceName;
    juce::String referenceSourceName;
    juce::String deviceName;            // of the measurement input
    juce::String referenceDeviceName;
    juce::String measurementChannel;
    juce::String referenceChannel;
    juce::String fftText;               // "16k", "MTW", "FPPO16", "FPPO24"
    juce::String averageText;
    juce::String windowText;
    int bitDepth = 0;
    int sampleRate = 0;
    float delay = 0.0f;                 // ms
    float magnitudeThreshold = 0.0f;    // dB
    float calibrationOffset = 0.0f;     // dB
    juce::String averageForm;           // transfer functions: "Polar" or "Complex"
    juce::String peakHoldType;
    int peakHoldMilliseconds = 0;
    bool peakHoldAveraged = false;
    juce::String lirText;               // the live impulse response's description
    juce::String lirAverageText;
    juce::uint32 colour = 0;            // ARGB
};
