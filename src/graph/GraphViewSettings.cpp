/*
 * Turns stored configuration values into settings structs that the view builders can use without
 * further checks on steps, level ranges or the sample rate. Each public reader starts from a
 * struct's defaults, fetches its section through the small typed helpers and mends what is out of
 * range, either by clamping or by going back to defaults. Nothing is cached, so each call sees the
 * store as it is at that moment. Display options come as one decimal number whose bits are tested
 * by index, and some of them decide which other keys are read.
 */
#include "graph/GraphViewSettings.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"

namespace GraphViewSettings
{
namespace
{
// The value starts as the default and the default is passed on as well, so the result is defined
// even if the store leaves the variable untouched.
bool readBool (const char* section, const char* key, bool defaultValue)
{
    bool value = defaultValue;
    ConfigStore::getInstance()->getBool ({ section }, key, value, defaultValue);
    return value;
}

int readInt (const char* section, const char* key, int defaultValue)
{
    int value = defaultValue;
    ConfigStore::getInstance()->getInt ({ section }, key, value, defaultValue);
    return value;
}

float readFloat (const char* section, const char* key, float defaultValue)
{
    float value = defaultValue;
    ConfigStore::getInstance()->getFloat ({ section }, key, value, defaultValue);
    return value;
}

// The fallback text is empty, which parses to a set with no bits.
juce::BigInteger readOptions (const char* section, const char* key)
{
    juce::String text;
    ConfigStore::getInstance()->getValue ({ section }, key, text, {});
    return parseDisplayOptions (text);
}

/** A stored step: 0 or less (or below 1) falls back to the default. */
int readStep (const char* section, const char* key, int defaultValue)
{
    const int value = readInt (section, key, defaultValue);
    return value > 0 ? value : defaultValue;
}

/** Both limits clamped to -200..200; a pair that is not increasing falls back to the defaults. */
void readLevelRange (const char* section, const char* lowKey, const char* highKey,
                     float defaultLow, float defaultHigh, float& low, float& high)
{
    low = juce::jlimit (-200.0f, 200.0f, readFloat (section, lowKey, defaultLow));
    high = juce::jlimit (-200.0f, 200.0f, readFloat (section, highKey, defaultHigh));
    // Written as a negation so that equal limits and NaN fail too. Clamping can make limits equal:
    // 250 and 300 both become 200, and the pair then falls back to its defaults.
    if (! (low < high))
    {
        low = defaultLow;
        high = defaultHigh;
    }
}
}

int frequencyScaleOf (int stored)
{
    switch (stored)
    {
        case 1: return 1;
        case 2: return 0;
        case 3: return 2;
        default: return 3;
    }
}

juce::BigInteger parseDisplayOptions (const juce::String& text)
{
    juce::BigInteger bits;
    const auto trimmed = text.trim();
    // A sign, a point or an inner space makes the whole text count as no options. "768" is 256 +
    // 512 and so sets bits 8 and 9.
    if (trimmed.isNotEmpty() && trimmed.containsOnly ("0123456789"))
        bits.parseString (trimmed, 10);
    return bits;
}

float liveImpulseSpanMs (float fftSize, int sampleRate)
{
    // 8192 samples at 48000 Hz give 8192 / 48 = about 170.7 ms. The float division keeps rates
    // such as 44.1 kHz exact enough. The rate must not be 0; readReadout() hands out positive ones
    // only.
    return fftSize / ((float) sampleRate / 1000.0f);
}

Readout readReadout()
{
    namespace Keys = ConfigKeys::Global;
    Readout r;
    r.noteId = readBool (Keys::section, Keys::noteId, false);
    r.wavelength = readBool (Keys::section, Keys::wavelength, false);
    // Note and wavelength readouts exclude each other; if both are stored as on, neither wins and
    // both go off.
    if (r.noteId && r.wavelength)
        r.noteId = r.wavelength = false;
    r.distance = readBool (Keys::section, Keys::distance, false);
    r.freeCursor = readBool (Keys::section, Keys::freeCursor, false);
    r.freeLocked = readBool (Keys::section, Keys::freeLocked, true);
    r.targetCurves = readBool (Keys::section, Keys::targetCurves, false);
    r.sampleRate = readInt (Keys::section, Keys::sampleRate, Keys::defaultSampleRate);
    if (r.sampleRate <= 0)
        r.sampleRate = Keys::defaultSampleRate;
    return r;
}

Spectrum readSpectrum()
{
    namespace Keys = ConfigKeys::SettingsSpec;
    Spectrum s;
    readLevelRange (Keys::section, Keys::rtaMin, Keys::rtaMax, -100.0f, 0.0f, s.rtaMin, s.rtaMax);
    s.scrollStep = readStep (Keys::section, Keys::dbScrollY, 3);
    s.zoomStep = readStep (Keys::section, Keys::dbScaleY, 3);
    s.gridStep = readStep (Keys::section, Keys::dbInterval, 12);
    s.frequencyScale = frequencyScaleOf (readInt (Keys::section, Keys::freqScale, 4));
    s.options = readOptions (Keys::section, Keys::specPlotProperties);
    s.spectroMin = readFloat (Keys::section, Keys::spectroMin, -66.0f);
    s.spectroMax = readFloat (Keys::section, Keys::spectroMax, -30.0f);
    // Clamped to the nearest limit, unlike the steps above: a stored height of 0 becomes 1, not
    // the default 4, and a history of 5000 becomes 2000.
    s.sliceHeight = juce::jlimit (1, 20, readInt (Keys::section, Keys::spectroSliceHeight, 4));
    s.history = juce::jlimit (400, 2000, readInt (Keys::section, Keys::spectroHistory, 1000));
    return s;
}

Response readResponse()
{
    namespace Keys = ConfigKeys::SettingsResp;
    Response r;
    readLevelRange (Keys::section, Keys::magMin, Keys::magMax, -18.0f, 18.0f, r.magMin, r.magMax);
    r.frequencyScale = frequencyScaleOf (readInt (Keys::section, Keys::freqScale, 4));
    r.options = readOptions (Keys::section, Keys::respPlotProperties);
    r.scrollStep = readStep (Keys::section, Keys::dbScrollY, 3);
    r.zoomStep = readStep (Keys::section, Keys::dbScaleY, 3);
    r.gridStep = readStep (Keys::section, Keys::dbInterval, 3);
    // Bit 8 (unwrapped phase) is tested first and so wins over bit 9 (group delay) when both are
    // set. With neither, the struct's own -180..180 stays.
    if (r.options[8])
    {
        r.phaseMin = (float) readInt (Keys::section, Keys::unwrappedPhaseMin, -360);
        r.phaseMax = (float) readInt (Keys::section, Keys::unwrappedPhaseMax, 360);
        // A reversed or empty range would leave the phase axis without a span, so both limits are
        // replaced together.
        if (! (r.phaseMin < r.phaseMax))
        {
            r.phaseMin = -360.0f;
            r.phaseMax = 360.0f;
        }
    }
    else if (r.options[9])
    {
        r.phaseMin = -30.0f;
        r.phaseMax = 30.0f;
    }
    r.liveImpulseFftSize = readFloat (Keys::section, Keys::lirFft, (float) Keys::defaultLirFft);
    if (r.liveImpulseFftSize <= 0.0f)
        r.liveImpulseFftSize = (float) Keys::defaultLirFft;
    return r;
}

Impulse readImpulse()
{
    namespace Keys = ConfigKeys::IRAnalysis;
    Impulse i;
    i.options = readOptions (Keys::section, Keys::properties);
    i.timeIntegration = readBool (Keys::section, Keys::timeIntegration, false);
    i.t60Markers = readBool (Keys::section, Keys::t60Markers, false);
    i.masterType = readInt (Keys::section, Keys::irMasterType, 0);
    if (i.masterType != 1 && i.masterType != 2)
        i.masterType = 0;
    readLevelRange (Keys::section, Keys::freqMin, Keys::freqMax, -36.0f, 18.0f, i.freqMin, i.freqMax);
    i.spectroMin = readInt (Keys::section, Keys::spectroMin, -66);
    i.spectroMax = readInt (Keys::section, Keys::spectroMax, -30);
    // Here a bad pair is replaced as a whole, not clamped: -250 and -30 give -66 and -30. Since
    // the first test ensures min <= max, checking min against -200 and max against 200 bounds
    // both. Equal limits pass.
    if (i.spectroMax < i.spectroMin || i.spectroMin < -200 || i.spectroMax > 200)
    {
        i.spectroMin = -66;
        i.spectroMax = -30;
    }
    return i;
}
}
