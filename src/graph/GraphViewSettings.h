#pragma once

#include <juce_core/juce_core.h>

/** The stored settings the view builders read, with their defaults and the rules that mend
    out-of-range values. Read from the configuration store each time a view is built; never
    written here (the options pages and the plot commands store them). */
namespace GraphViewSettings
{
/** "Global": readout options, cursor tracking, target curves and the sample rate. */
struct Readout
{
    bool noteId = false, wavelength = false, distance = false;
    bool freeCursor = false, freeLocked = true;
    bool targetCurves = false;
    int sampleRate = 48000;
};

/** "SettingsSpec": spectrum and spectrograph plots. */
struct Spectrum
{
    float rtaMin = -100.0f, rtaMax = 0.0f;
    int scrollStep = 3, zoomStep = 3, gridStep = 12;
    int frequencyScale = 3;
    juce::BigInteger options;
    float spectroMin = -66.0f, spectroMax = -30.0f;
    int sliceHeight = 4, history = 1000;
};

/** "SettingsResp": magnitude, phase and live impulse plots. */
struct Response
{
    float magMin = -18.0f, magMax = 18.0f;
    int frequencyScale = 3;
    juce::BigInteger options;
    int scrollStep = 3, zoomStep = 3, gridStep = 3;
    /** -360..360 (or the stored unwrapped range) with unwrapped phase, -30..30 with group
        delay, else -180..180. */
    float phaseMin = -180.0f, phaseMax = 180.0f;
    float liveImpulseFftSize = 8192.0f;
};

/** "IRAnalysis": the impulse plots. */
struct Impulse
{
    juce::BigInteger options;
    bool timeIntegration = false, t60Markers = false;
    int masterType = 0;
    float freqMin = -36.0f, freqMax = 18.0f;
    int spectroMin = -66, spectroMax = -30;
};

Readout readReadout();
Spectrum readSpectrum();
Response readResponse();
Impulse readImpulse();

/** The frequency scale of a stored "FreqScale": 1, 2, 3, 4 give 1, 0, 2, 3; anything else 3. */
int frequencyScaleOf (int stored);

/** A stored display-option set: decimal text of any length, bit n the plot option n; text
    that is not a number holds no bits. */
juce::BigInteger parseDisplayOptions (const juce::String& text);

/** The live impulse span in ms: the FFT size over the sample rate in kHz. */
float liveImpulseSpanMs (float fftSize, int sampleRate);
}
