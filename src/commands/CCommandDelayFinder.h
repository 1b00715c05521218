#pragma once

#include "engine/CDelayFinderDlg.h"
#include "commands/ICommand.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Finds the delay of a live transfer-function measurement: synchronously on the caller's
    thread (the remote API: the result is in foundDelay), or through the "Delay Finder"
    dialog shown for a parent component (a measurement row: "Insert" sets the measurement's
    delay). */
class CCommandDelayFinder : public ICommand
{
public:
    /** The dialog's listener: sets the delay it found on its measurement. */
    class DelayHandler : public CDelayFinderDlg::Listener
    {
    public:
        explicit DelayHandler (const juce::String& measurementId);
        void delayFound (float delayMs) override;

    private:
        const juce::String measurementId;
    };

    void reset();

    /** Takes the measurement's devices, channels, source format and current delay (nothing
        for an id that is not a live measurement), and the FFT size and number of averages of
        "DelaySettings" ("FFTSize" 65536 unless a power of two within 128..524288 is stored;
        "NumAverages" at least 1). */
    void setMeasurement (const juce::String& id, bool isSynchronous, juce::Component* parentComponent);

    /** False without a parent or the synchronous flag, or with an incomplete or out-of-range
        description. Synchronous: the finder's answer, the delay in foundDelay. Otherwise
        opens the dialog (message thread only) and answers true. */
    bool execute() override;

    juce::Component::SafePointer<juce::Component> parent;
    juce::String referenceDevice;
    juce::String measurementDevice;
    int referenceChannel = -1;
    int measurementChannel = -1;
    int fftSize = -1;
    int sampleRate = 0;     // Hz
    int bitDepth = 0;
    int numAverages = 0;
    float latency = 0.0f;   // ms: the measurement's delay when the search began
    float foundDelay = 0.0f;   // ms (result)
    juce::String measurementId;
    bool synchronous = false;
};
